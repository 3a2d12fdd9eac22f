// Readings kept at a caller's request (see kept_readings.h).
#include "platform/sqlite/kept_readings.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace {

constexpr std::size_t kReadingsKept = 64;
// The values (rows times columns) a connection keeps across its readings: a larger reading is run every time,
// so that a connection never holds a second copy of a large answer for as long as it lives.
constexpr std::size_t kValuesKept = std::size_t{1} << 18;

// Whether `a` and `b` bind as the same value: of one type and one value, a zero of either sign and a
// decimal of either scale told apart, which equality by value takes as one.
bool SameValue(const vb::Variant& a, const vb::Variant& b) {
    if (!(a == b)) return false;
    switch (a.Type()) {
        case vb::VarType::Double:
        case vb::VarType::Date:
            return std::bit_cast<std::uint64_t>(a.Double()) == std::bit_cast<std::uint64_t>(b.Double());
        case vb::VarType::Single:
            return std::bit_cast<std::uint32_t>(a.Single()) == std::bit_cast<std::uint32_t>(b.Single());
        case vb::VarType::Decimal: return a.Dec().units == b.Dec().units && a.Dec().scale == b.Dec().scale;
        default: return true;
    }
}

bool SameValues(const std::vector<vb::Variant>& a, const std::vector<vb::Variant>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameValue);
}

// The attached database whose schema is `schema`, tempdb left out; nothing for any other schema.
std::optional<std::string> FileDatabase(const SqliteConnection& connection, const std::string& schema) {
    for (const std::string& database : connection.Databases())
        if (database != tsql::names::kTempDatabase && SqliteConnection::SchemaOf(database) == schema) return database;
    return std::nullopt;
}

// What a reading of `reads` is checked by now: the objects stamp of the files and names read (each file's data
// version and this connection's changes of an object of those names) and this connection's writes of the
// tables read. Nothing when a file read is not an attached database file or this connection has a write open
// on it: a rollback could take back rows the reading saw.
std::optional<std::string> CheckOf(SqliteConnection& connection, const StatementReads& reads) {
    std::vector<std::string> databases;
    for (const std::string& schema : reads.schemas) {
        std::optional<std::string> database = FileDatabase(connection, schema);
        if (!database || sqlite3_txn_state(connection.Handle(), schema.c_str()) == SQLITE_TXN_WRITE)
            return std::nullopt;
        databases.push_back(std::move(*database));
    }
    return connection.ObjectsStamp(databases, reads.tables) + "," +
           std::to_string(connection.LastTableWrite(reads.tables));
}

}  // namespace

std::optional<ado::ResultSet> KeptReadings::Find(SqliteConnection& connection, const std::string& sql,
                                                 const std::vector<vb::Variant>& params,
                                                 const std::vector<ado::ColumnInfo>& columns) {
    const auto found = readings_.find(sql);
    if (found == readings_.end()) return std::nullopt;
    const Reading& reading = found->second;
    if (!SameValues(reading.params, params) || reading.columns != columns) return std::nullopt;
    if (CheckOf(connection, reading.reads) != reading.check) return std::nullopt;
    return reading.result;
}

std::optional<std::string> KeptReadings::CheckBefore(SqliteConnection& connection, StatementUse& use) {
    if (!sqlite3_stmt_readonly(use.Statement())) return std::nullopt;
    const StatementReads& reads = use.Reads();
    if (reads.schemas.empty() || reads.varies) return std::nullopt;
    return CheckOf(connection, reads);
}

void KeptReadings::Keep(const std::string& sql, const std::vector<vb::Variant>& params,
                        const std::vector<ado::ColumnInfo>& columns, const StatementUse& use, std::string check,
                        const ado::ResultSet& result) {
    const PreparedStatement& prepared = use.Prepared();
    // What SQLite compiled again may read other tables than those the check was taken of.
    if (sqlite3_stmt_status(prepared.statement, SQLITE_STMTSTATUS_REPREPARE, 0) != prepared.reads_compilation) return;
    const std::size_t values = result.rows.size() * result.columns.size();
    if (values > kValuesKept) return;
    if (const auto replaced = readings_.find(sql); replaced != readings_.end()) {
        values_kept_ -= replaced->second.values;
        readings_.erase(replaced);
    }
    if (readings_.size() >= kReadingsKept || values_kept_ + values > kValuesKept) {
        readings_.clear();
        values_kept_ = 0;
    }
    values_kept_ += values;
    readings_.emplace(sql, Reading{params, columns, prepared.reads, std::move(check), result, values});
}

}  // namespace qv::sqlite
