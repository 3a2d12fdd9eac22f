// The kept catalogue load. Caller's thread.
#include "catalogue/kept_catalogue.h"

#include <optional>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "catalogue/table_catalogue_load.h"
#include "catalogue/table_permissions.h"
#include "catalogue/user_group_tables.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/system/thread_state.h"

namespace qv::catalogue {
namespace {

// What a load built, with what it was built from.
struct KeptCatalogue {
    bool kept = false;
    std::string inputs;             // every per-call input the load reads, joined
    bool with_permissions = false;  // the load built the permission list too
    std::string stamp;              // the database's change stamp taken before the rows were read
    CatalogueState state;
    WellKnownViews views;
};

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
// that `views` come from exist (a load makes the missing ones).
std::optional<std::string> ChangeStamp(const WellKnownViews& views) {
    const ado::ConnectionPtr& conn = foundation::QueryRunner().Conn;
    if (!conn) return std::nullopt;
    return conn->ChangeStamp(std::vector<std::string>(std::begin(kCatalogueTables), std::end(kCatalogueTables)),
                             UserGroupObjectNames(views));
}

void Restore(const KeptCatalogue& kept, bool with_permissions) {
    CatalogueState& state = Catalogue();
    state.TableDefinitions = kept.state.TableDefinitions;
    state.SampleViews = kept.state.SampleViews;
    state.DailyQuoteView = kept.state.DailyQuoteView;
    state.DailyQuoteAdjView = kept.state.DailyQuoteAdjView;
    state.SampleMemberCache.assign(state.SampleViews.size(), std::vector<StockListEntry>(1));
    if (with_permissions) state.TablePermissions = kept.state.TablePermissions;
    Views() = kept.views;
}

}  // namespace

void Sub_LoadCallCatalogue(bool& lazyFieldLists, std::string& callerName, bool withPermissions) {
    KeptCatalogue& kept = Kept();
    const std::string inputs = LoadInputs(lazyFieldLists, callerName);
    // The stock-group names come from the catalogue rows: the kept load's, or the last load's.
    const WellKnownViews stamped_views = kept.kept ? kept.views : Views();
    const std::optional<std::string> stamp = ChangeStamp(stamped_views);
    // A load with the permission list serves a call that wants none as well.
    if (kept.kept && stamp && kept.stamp == *stamp && kept.inputs == inputs &&
        (kept.with_permissions || !withPermissions)) {
        Restore(kept, withPermissions);
        return;
    }
    kept.kept = false;
    CatalogueRows rows = FunRs_ReadCatalogueRows();
    Sub_LoadTableDefinitions(lazyFieldLists, callerName, rows);
    if (withPermissions) Catalogue().TablePermissions = GFun_LoadTablePermissions(rows);
    const bool loaded =
        rows.read && rows.rows && rows.rows->State() == ado::adStateOpen && rows.rows->RecordCount() > 0;
    foundation::Sub_CloseRecordset(rows.rows);
    // A stamp taken for other stock-group names than this load's tells nothing of its tables.
    if (!loaded || !stamp || UserGroupObjectNames(Views()) != UserGroupObjectNames(stamped_views)) return;
    kept.kept = true;
    kept.inputs = inputs;
    kept.with_permissions = withPermissions;
    kept.stamp = *stamp;
    kept.state = Catalogue();
    kept.views = Views();
}

}  // namespace qv::catalogue
