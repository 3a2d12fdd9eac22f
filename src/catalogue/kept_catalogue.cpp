// The kept catalogue load. Caller's thread.
#include "catalogue/kept_catalogue.h"

#include <optional>
#include <vector>

#include "catalogue/catalogue_state.h"
#include "catalogue/table_catalogue_load.h"
#include "catalogue/table_permissions.h"
#include "catalogue/well_known_views.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/system/thread_state.h"

namespace qv::catalogue {
namespace {

// What a load built, with what it was built from.
struct KeptCatalogue {
    bool kept = false;
    std::string inputs;  // every per-call input the load reads, joined
    std::string stamp;   // the connection's change stamp taken before the rows were read
    CatalogueState state;
    WellKnownViews views;
};

KeptCatalogue& Kept() {
    return ThreadState<KeptCatalogue>();
}

// The per-call inputs of a load: the user's names, the MainTable list, the access mode, the
// delayed-quote options and the load's own arguments, joined with a separator no input holds.
std::string LoadInputs(bool lazy_field_lists, const std::string& caller_name, bool with_permissions) {
    const auto& context = foundation::Context();
    const CatalogueState& state = Catalogue();
    std::string inputs;
    for (const std::string& part :
         {context.AdminName, context.ComputerName, context.MainTable, context.AccessMode,
          std::to_string(state.DelayedDailyClose), std::to_string(state.DelayedIndicators),
          std::string(lazy_field_lists ? "1" : "0"), caller_name, std::string(with_permissions ? "1" : "0")})
        inputs += part + '\0';
    return inputs;
}

std::optional<std::string> ChangeStamp() {
    const ado::ConnectionPtr& conn = foundation::QueryRunner().Conn;
    if (!conn) return std::nullopt;
    return conn->ChangeStamp(std::vector<std::string>(std::begin(kCatalogueTables), std::end(kCatalogueTables)));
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
    const std::string inputs = LoadInputs(lazyFieldLists, callerName, withPermissions);
    const std::optional<std::string> stamp = ChangeStamp();
    if (kept.kept && stamp && kept.stamp == *stamp && kept.inputs == inputs) {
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
    if (!loaded || !stamp) return;
    kept.kept = true;
    kept.inputs = inputs;
    kept.stamp = *stamp;
    kept.state = Catalogue();
    kept.views = Views();
}

}  // namespace qv::catalogue
