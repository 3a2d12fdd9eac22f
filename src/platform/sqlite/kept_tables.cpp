// Tables kept for reuse (see kept_tables.h). The connection's thread.
#include "platform/sqlite/kept_tables.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/plain_names.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

// Tables kept per file at most.
constexpr std::size_t kTablesKept = 16;

// The texts of the first column of every row of `sql`, with `text` bound to ?1 when given.
std::vector<std::string> Texts(SqliteConnection& connection, const std::string& sql,
                               const std::string* text = nullptr) {
    const StatementUse use(connection, sql);
    if (text) sqlite3_bind_text(use.Statement(), 1, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    std::vector<std::string> texts;
    for (;;) {
        const int rc = sqlite3_step(use.Statement());
        if (rc == SQLITE_DONE) return texts;
        if (rc != SQLITE_ROW) throw ado::ProviderError(connection.LastError());
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(use.Statement(), 0));
        texts.emplace_back(value ? value : "");
    }
}

// The kept tables of `schema`: its tables of the engine's names (kEmptiedTablePrefix and kRowsTablePrefix, spelt
// for LIKE) that no catalogue row stores a table in.
std::string KeptTablesSql(const std::string& schema) {
    const std::string s = QuoteIdentifier(schema);
    return fmt::format(
        "SELECT m.name FROM {0}.sqlite_master AS m WHERE m.type = 'table' AND (m.name LIKE 'tsql\\_table.%' "
        "ESCAPE '\\' OR m.name LIKE 'tsql\\_rows.%' ESCAPE '\\') AND NOT EXISTS (SELECT 1 FROM {0}.{1} AS o WHERE "
        "o.xtype = 'U' AND o.emitted = m.name)",
        s, names::kObjectsTable);
}

// A name for a kept table that no other table of a file holds, of the tables that may hold rows: connections
// that take a kept table over as empty pass it by.
std::string NewKeptName() {
    std::uint64_t number = 0;
    sqlite3_randomness(sizeof number, &number);
    return fmt::format("{}{:016x}", kRowsTablePrefix, number);
}

// Renames `table` of `schema` to `name`, leaving the texts of other tables' triggers and of views as they are.
void Rename(SqliteConnection& connection, const std::string& schema, const std::string& table,
            const std::string& name) {
    int legacy = 0;
    sqlite3_db_config(connection.Handle(), SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, -1, &legacy);
    sqlite3_db_config(connection.Handle(), SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, 1, nullptr);
    try {
        connection.Exec(fmt::format("ALTER TABLE {}.{} RENAME TO {}", QuoteIdentifier(schema), QuoteIdentifier(table),
                                    QuoteIdentifier(name)));
    } catch (...) {
        sqlite3_db_config(connection.Handle(), SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, legacy, nullptr);
        throw;
    }
    sqlite3_db_config(connection.Handle(), SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, legacy, nullptr);
}

// Moves the emptied table `table` of `schema` under `name`. A table whose declaration names it as the engine
// spells names is made anew under `name` with the same declared columns and the old one dropped, so that SQLite
// reads only that one declaration; a rename would make it read every table, view and trigger of the file again,
// and the file's whole schema after it. Any other table is renamed.
void MoveEmptied(SqliteConnection& connection, const std::string& schema, const std::string& table,
                 const std::string& name) {
    const std::string s = QuoteIdentifier(schema);
    const std::vector<std::string> declared = Texts(
        connection, fmt::format("SELECT sql FROM {}.sqlite_master WHERE type = 'table' AND name = ?1", s), &table);
    const std::string head = "CREATE TABLE " + QuoteIdentifier(table);
    if (declared.size() != 1 || !declared.front().starts_with(head) || declared.front().size() == head.size() ||
        (declared.front()[head.size()] != ' ' && declared.front()[head.size()] != '(')) {
        Rename(connection, schema, table, name);
        return;
    }
    connection.Exec(
        fmt::format("CREATE TABLE {}.{}{}", s, QuoteIdentifier(name), declared.front().substr(head.size())));
    connection.Exec(fmt::format("DROP TABLE {}.{}", s, QuoteIdentifier(table)));
}

// The emitted SELECT of every view of `database`, read from its catalogue.
std::vector<std::string> ViewTexts(SqliteConnection& connection, const std::string& database) {
    std::vector<std::string> texts;
    const StatementUse use(connection,
                           fmt::format("SELECT emitted FROM {}.{} WHERE xtype = 'V'",
                                       QuoteIdentifier(SqliteConnection::SchemaOf(database)), names::kObjectsTable));
    for (;;) {
        const int rc = sqlite3_step(use.Statement());
        if (rc == SQLITE_DONE) return texts;
        if (rc != SQLITE_ROW) throw ado::ProviderError(connection.LastError());
        const auto* text = static_cast<const char*>(sqlite3_column_blob(use.Statement(), 0));
        texts.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(use.Statement(), 0)));
    }
}

}  // namespace

bool StoredTables::Stores(SqliteConnection& connection, const std::string& database, const std::string& schema,
                          const std::string& stored, bool own, std::uint64_t clock) {
    const std::int64_t version = connection.FileDataVersion(database);
    if (const auto kept = files_.find(database);
        own && kept != files_.end() && kept->second.data_version == version && kept->second.clock == clock)
        return kept->second.stored.contains(stored);
    // The catalogue is read row by row (no index on the stored name): once for every name it holds.
    FileNames file{version, clock, {}, {}};
    {
        const StatementUse use(connection,
                               fmt::format("SELECT name, CASE WHEN xtype = 'U' THEN emitted END FROM {}.{} WHERE {}",
                                           QuoteIdentifier(schema), names::kObjectsTable, IsObjectRow()));
        for (;;) {
            const int rc = sqlite3_step(use.Statement());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw ado::ProviderError(connection.LastError());
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(use.Statement(), 0));
            file.Add(std::string_view(name ? name : "", std::size_t(sqlite3_column_bytes(use.Statement(), 0))));
            const auto* in = reinterpret_cast<const char*>(sqlite3_column_text(use.Statement(), 1));
            if (in && *in) file.stored.insert(in);
        }
    }
    const bool stores = file.stored.contains(stored);
    if (own)
        files_.insert_or_assign(database, std::move(file));
    else
        files_.erase(database);
    return stores;
}

bool StoredTables::MayList(SqliteConnection& connection, const std::string& database, std::string_view name,
                           std::uint64_t clock) {
    // tempdb is emptied without its objects' changes being counted; a name with a NUL in it is left to the
    // catalogue's own comparison.
    if (database == names::kTempDatabase || name.find('\0') != std::string_view::npos) return true;
    const auto kept = files_.find(database);
    if (kept == files_.end() || kept->second.clock != clock) return true;
    if (kept->second.data_version != connection.FileDataVersion(database)) return true;
    return kept->second.objects.contains(vb::ascii::Lower(name));
}

bool StoredTables::MayListEqual(SqliteConnection& connection, const std::string& database, std::string_view name,
                                std::uint64_t clock) {
    if (MayList(connection, database, name, clock)) return true;
    return !ComparedAsPlainName(name) || files_.at(database).unplain != 0;
}

void StoredTables::FileNames::Add(std::string_view name) {
    if (objects.insert(vb::ascii::Lower(name)).second && !ComparedAsPlainName(name)) ++unplain;
}

bool StoredTables::Current(SqliteConnection& connection, const std::string& database, std::uint64_t clock_before) {
    const auto kept = files_.find(database);
    return kept != files_.end() && kept->second.clock == clock_before &&
           kept->second.data_version == connection.FileDataVersion(database);
}

void StoredTables::Changed(SqliteConnection& connection, const std::string& database, bool current, const Entry& added,
                           const Entry& removed) {
    const auto kept = files_.find(database);
    if (kept == files_.end()) return;
    if (!current) {
        files_.erase(kept);
        return;
    }
    FileNames& file = kept->second;
    if (!removed.name.empty() && file.objects.erase(vb::ascii::Lower(removed.name)) != 0 &&
        !ComparedAsPlainName(removed.name))
        --file.unplain;
    if (!removed.stored.empty()) file.stored.erase(removed.stored);
    if (!added.name.empty()) file.Add(added.name);
    if (!added.stored.empty()) file.stored.insert(added.stored);
    file.clock = connection.ObjectClock();
}

std::optional<std::string> KeptTableOfColumns(SqliteConnection& connection, SchemaListing& listing,
                                              StoredTables& stored, const std::string& database,
                                              const std::string& schema, const std::string& columns, bool own,
                                              std::uint64_t clock, const std::function<int(const std::string&)>& rank) {
    // The candidates highest ranked first, each in the listing's order.
    std::vector<std::pair<int, std::string>> ranked;
    for (std::string& kept : listing.KeptTablesDeclaredAs(connection, schema, columns))
        ranked.emplace_back(rank ? rank(kept) : 0, std::move(kept));
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [kept_rank, kept] : ranked)
        if (!stored.Stores(connection, database, schema, kept, own, clock)) return kept;
    return std::nullopt;
}

bool MayHoldRows(const std::string& stored) {
    return stored.starts_with(kRowsTablePrefix);
}

void EmptyKeptTable(SqliteConnection& connection, const std::string& schema, const std::string& stored) {
    const std::string table = QuoteIdentifier(schema) + "." + QuoteIdentifier(stored);
    if (!Texts(connection, "SELECT 1 FROM " + table + " LIMIT 1").empty()) connection.Step("DELETE FROM " + table);
}

void ViewReadings::Start(bool own, std::uint64_t views_changed) {
    keeping_ = own;
    if (!own || views_changed == views_changed_) return;
    views_changed_ = views_changed;
    files_.clear();
}

const std::vector<std::string>& ViewReadings::TextsOf(SqliteConnection& connection, const std::string& database) {
    FileViews& file = files_[database];
    // tempdb is the connection's own: its views are counted in the count of views made or dropped.
    const std::optional<std::int64_t> version = !keeping_ || database == names::kTempDatabase
                                                    ? std::nullopt
                                                    : std::optional(connection.FileDataVersion(database));
    if (!keeping_ || !file.kept || file.data_version != version) {
        file.texts = ViewTexts(connection, database);
        file.data_version = version;
        file.kept = keeping_;
    }
    return file.texts;
}

bool ViewReadings::Reads(SqliteConnection& connection, const std::string& schema, const std::string& stored) {
    // Views are stored as their emitted SELECT, which names a table by its schema and stored name. Their
    // texts are searched here rather than by SQLite's instr, which steps through a text character by
    // character; by a search that skips ahead by the name's length, since their texts quote every name.
    const std::string named = QuoteIdentifier(schema) + "." + QuoteIdentifier(stored);
    const std::boyer_moore_horspool_searcher search(named.begin(), named.end());
    for (const std::string& database : connection.Databases()) {
        const std::vector<std::string>& texts = TextsOf(connection, database);
        if (std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
                return std::search(text.begin(), text.end(), search) != text.end();
            }))
            return true;
    }
    return false;
}

std::optional<std::string> KeepEmptiedTable(SqliteConnection& connection, SchemaListing& listing, ViewReadings& views,
                                            const std::string& schema, const std::string& stored, bool keep_rows) {
    const std::string s = QuoteIdentifier(schema);
    if (listing.HasIndexOrTrigger(connection, schema, stored) || views.Reads(connection, schema, stored))
        return std::nullopt;
    if (!keep_rows) connection.Step(fmt::format("DELETE FROM {}.{}", s, QuoteIdentifier(stored)));
    // A table kept before goes back among the kept ones under its name, unless it leaves rows under a name
    // that connections which take an emptied table over as it is look for: it moves to a name they pass by.
    // A table kept anew is kept under such a name from the start, so that it need not move again.
    if (MayHoldRows(stored) || (!keep_rows && stored.starts_with(kEmptiedTablePrefix))) return stored;
    const std::string kept = NewKeptName();
    if (keep_rows)
        Rename(connection, schema, stored, kept);
    else
        MoveEmptied(connection, schema, stored, kept);
    // Only a table new among the kept ones can make them too many.
    if (stored.starts_with(kEmptiedTablePrefix)) return kept;
    const std::vector<std::string> all = Texts(connection, KeptTablesSql(schema));
    std::size_t surplus = all.size() > kTablesKept ? all.size() - kTablesKept : 0;
    for (const std::string& other : all) {
        if (surplus == 0) break;
        if (other == kept) continue;
        connection.Exec(fmt::format("DROP TABLE {}.{}", s, QuoteIdentifier(other)));
        ForgetKeptRow(connection, schema, other);
        --surplus;
    }
    return kept;
}

std::string IsObjectRow(std::string_view row) {
    return fmt::format("{}{}xtype <> '{}'", row, row.empty() ? "" : ".", names::kKeptRowType);
}

void ForgetKeptRow(SqliteConnection& connection, const std::string& schema, const std::string& kept) {
    const std::string s = QuoteIdentifier(schema);
    const std::string row = fmt::format("SELECT id FROM {}.{} WHERE name = ?1 AND xtype = '{}'", s,
                                        names::kObjectsTable, names::kKeptRowType);
    for (const std::string& sql :
         {fmt::format("DELETE FROM {}.{} WHERE object_id IN ({})", s, names::kColumnsTable, row),
          fmt::format("DELETE FROM {}.{} WHERE id IN ({})", s, names::kObjectsTable, row)}) {
        const StatementUse use(connection, sql);
        sqlite3_bind_text(use.Statement(), 1, kept.data(), static_cast<int>(kept.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(use.Statement()) != SQLITE_DONE) throw ado::ProviderError(connection.LastError());
    }
}

}  // namespace qv::sqlite
