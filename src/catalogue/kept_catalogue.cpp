// The kept catalogue load. Caller's thread.
#include "catalogue/kept_catalogue.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "catalogue/kept_catalogue_file.h"
#include "catalogue/table_catalogue_load.h"
#include "catalogue/table_permissions.h"
#include "catalogue/user_group_tables.h"
#include "catalogue/well_known_views.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/system/thread_state.h"

namespace qv::catalogue {
namespace {

KeptCatalogue& Kept() {
    return ThreadState<KeptCatalogue>();
}

// The per-call inputs of a load: the user's names, the MainTable list, the access mode, the
// delayed-quote options and the load's own arguments but the permission list's, joined with a separator no
// input holds.
std::string LoadInputs(bool lazy_field_lists, const std::string& caller_name) {
    const auto& context = foundation::Context();
    const CatalogueState& state = Catalogue();
    std::string inputs;
    for (const std::string& part : {context.AdminName, context.ComputerName, context.MainTable, context.AccessMode,
                                    std::to_string(state.DelayedDailyClose), std::to_string(state.DelayedIndicators),
                                    std::string(lazy_field_lists ? "1" : "0"), caller_name})
        inputs += part + '\0';
    return inputs;
}

// The stamp of the catalogue tables' rows and of whether the stock-group tables and views of the load
// that `views` come from exist (a load makes the missing ones); of the rows alone without `views`.
std::optional<std::string> ChangeStamp(const WellKnownViews* views) {
    const ado::ConnectionPtr& conn = foundation::QueryRunner().Conn;
    if (!conn) return std::nullopt;
    static const std::vector<std::string> tables(std::begin(kCatalogueTables), std::end(kCatalogueTables));
    if (!views) return conn->ChangeStamp(tables);
    // The names follow from the group views' names and the computer's name alone, the same call after call.
    const std::array<std::string, 3> inputs{views->View_A020, views->View_A021, foundation::Context().ComputerName};
    return conn->ChangeStamp(tables, LastMadeFor(inputs, [views](const std::array<std::string, 3>&) {
                                 return UserGroupObjectNames(*views);
                             }));
}

void Restore(const KeptCatalogue& kept, bool with_permissions) {
    CatalogueState& state = Catalogue();
    // The entries mostly hold what the last call left, which is the kept list again: only those handed out
    // for change since they last matched it are compared.
    state.TableDefinitions.RestoreFrom(kept.state.TableDefinitions);
    state.SampleViews = kept.state.SampleViews;
    state.DailyQuoteView = kept.state.DailyQuoteView;
    state.DailyQuoteAdjView = kept.state.DailyQuoteAdjView;
    state.SampleMemberCache.assign(state.SampleViews.size(), std::vector<StockListEntry>(1));
    if (with_permissions) state.TablePermissions.RestoreFrom(kept.state.TablePermissions);
    Views() = kept.views;
}

// Notes the versions of the call's entries and permission list, now those of `kept`; no versions when the
// permission list was not restored or built with them.
void NoteCallCatalogue(KeptCatalogue& kept, bool with_permissions) {
    const CatalogueState& state = Catalogue();
    kept.entries_version = with_permissions ? state.TableDefinitions.Version() : 0;
    kept.permissions_version = with_permissions ? state.TablePermissions.Version() : 0;
}

}  // namespace

void Sub_LoadCallCatalogue(bool& lazyFieldLists, std::string& callerName, bool withPermissions) {
    KeptCatalogue& kept = Kept();
    const std::string inputs = LoadInputs(lazyFieldLists, callerName);
    // A thread's first load starts from the one an earlier process (or thread) kept on disk.
    if (!kept.kept || kept.inputs != inputs)
        if (std::optional<KeptCatalogue> from_file = ReadKeptCatalogue(inputs)) kept = std::move(*from_file);
    // The stock-group names come from the catalogue rows: the kept load's, or the last load's (read in place:
    // neither changes before the stamp is taken).
    const WellKnownViews& stamped_views = kept.kept ? kept.views : Views();
    const std::optional<std::string> stamp = ChangeStamp(&stamped_views);
    // A load with the permission list serves a call that wants none as well.
    if (kept.kept && stamp && kept.stamp == *stamp && kept.inputs == inputs &&
        (kept.with_permissions || !withPermissions)) {
        Restore(kept, withPermissions);
        NoteCallCatalogue(kept, withPermissions);
        return;
    }
    kept.kept = false;
    kept.formula_names.clear();
    kept.fills.clear();
    kept.translations.clear();
    // The stamp of the catalogue rows alone, taken before they are read.
    const std::optional<std::string> rows_read_at = ChangeStamp(nullptr);
    CatalogueRows rows = FunRs_ReadCatalogueRows();
    Sub_LoadTableDefinitions(lazyFieldLists, callerName, rows);
    if (withPermissions) Catalogue().TablePermissions = GFun_LoadTablePermissions(rows);
    const bool loaded =
        rows.read && rows.rows && rows.rows->State() == ado::adStateOpen && rows.rows->RecordCount() > 0;
    foundation::Sub_CloseRecordset(rows.rows);
    if (!loaded || !rows_read_at) return;
    // The load is kept with the stamp of the database as the load left it, under the stock-group names it
    // found: taken now, it holds the stock-group tables and views the load made. It serves when the
    // catalogue rows did not move since they were read (their own stamp is the same after it) and those
    // tables and views stand (making them once more changes nothing). A stamp taken before the load could
    // name them missing, and a restore while they are missing again would not make them.
    const std::optional<std::string> loaded_at = ChangeStamp(&Views());
    if (!loaded_at || ChangeStamp(nullptr) != rows_read_at) return;
    Sub_EnsureCallUserGroupTables();
    if (ChangeStamp(&Views()) != loaded_at) return;
    kept.kept = true;
    kept.inputs = inputs;
    kept.with_permissions = withPermissions;
    kept.stamp = *loaded_at;
    kept.state = Catalogue();
    Catalogue().TableDefinitions.NoteMatch(kept.state.TableDefinitions);
    Catalogue().TablePermissions.NoteMatch(kept.state.TablePermissions);
    kept.views = Views();
    NoteCallCatalogue(kept, withPermissions);
    WriteKeptCatalogue(kept);
}

std::optional<std::vector<std::string>> KeptFormulaNames(const std::string& key) {
    const KeptCatalogue& kept = Kept();
    if (!kept.kept) return std::nullopt;
    const auto found = kept.formula_names.find(key);
    if (found == kept.formula_names.end()) return std::nullopt;
    return found->second;
}

void Sub_KeepFormulaNames(const std::string& key, const std::vector<std::string>& names) {
    KeptCatalogue& kept = Kept();
    if (!kept.kept) return;
    kept.formula_names.insert_or_assign(key, names);
    WriteKeptCatalogue(kept);
}

void Sub_ForgetKeptFormulaNames() {
    KeptCatalogue& kept = Kept();
    kept.formula_names.clear();
    kept.fills.clear();
    kept.translations.clear();
    ++kept.forgotten;
}

KeptCatalogue* CallCatalogueAsKept() {
    KeptCatalogue& kept = Kept();
    const CatalogueState& state = Catalogue();
    const bool untouched = kept.kept && kept.entries_version != 0 &&
                           state.TableDefinitions.Version() == kept.entries_version &&
                           state.TablePermissions.Version() == kept.permissions_version;
    return untouched ? &kept : nullptr;
}

void Sub_FillKeptEntry(std::size_t index, const std::string& reads, const std::function<void()>& fill) {
    KeptCatalogue& kept = Kept();
    TableDefinitionList& entries = Catalogue().TableDefinitions;
    const TableDefinitionList& kept_entries = kept.state.TableDefinitions;
    const bool as_loaded = kept.kept && index < kept_entries.size() && index < entries.size() &&
                           std::as_const(entries)[index] == kept_entries[index];
    if (as_loaded) {
        const auto found = kept.fills.find(index);
        if (found != kept.fills.end() && found->second.reads == reads) {
            entries[index] = found->second.entry;
            const foundation::LogLinesTogether together;
            for (const foundation::LoggedLine& line : found->second.lines)
                foundation::Sub_Log(line.message, line.log_folder, line.level);
            return;
        }
    }
    std::vector<foundation::LoggedLine> lines;
    foundation::LogState& logs = foundation::Logs();
    std::vector<foundation::LoggedLine>* const outer = std::exchange(logs.NotedLines, &lines);
    const std::uint64_t failures = foundation::QueryRunner().Failures;
    const std::uint64_t forgotten = kept.forgotten;
    try {
        fill();
    } catch (...) {
        logs.NotedLines = outer;
        throw;
    }
    logs.NotedLines = outer;
    if (outer) outer->insert(outer->end(), lines.begin(), lines.end());
    if (!as_loaded || foundation::QueryRunner().Failures != failures || kept.forgotten != forgotten || !kept.kept)
        return;
    kept.fills.insert_or_assign(
        index, KeptFill{reads, std::as_const(Catalogue().TableDefinitions).at(index), std::move(lines)});
}

}  // namespace qv::catalogue
