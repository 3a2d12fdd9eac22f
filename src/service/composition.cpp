// The composition point (see composition.h).
#include "service/composition.h"

#include <mutex>

#include "catalogue/condition_sources.h"
#include "catalogue/saved_command_sources.h"
#include "conditions/condition_lists.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/index_refresh.h"
#include "conditions/latest_period_value.h"
#include "conditions/main_table_sql.h"
#include "conditions/market_analysis.h"
#include "conditions/saved_query_columns.h"
#include "foundation/scratch_tables.h"
#include "indexes/index_compilation.h"
#include "platform/odbc/odbc_provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/tsql/scratch_names.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "screening/list_view_builder.h"
#include "screening/ranking_builders.h"
#include "service/custom_report_command.h"
#include "service/saved_commands.h"
#include "service/usage_records.h"
#include "wizard/usage_record_hook.h"

namespace qv::service {

void ComposeSystem() {
    static std::once_flag composed;
    std::call_once(composed, [] {
        sqlite::RegisterEmbeddedProvider();
        odbc::RegisterOdbcProvider();
        tsql::SetScratchNameTest(&foundation::IsCallScratchTableName);
        conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::List, &screening::ListViewSqlBuilder);
        catalogue::SetSavedCommandSources({&FunStr_CustomReportSql, &FunStr_Kind3Branch, &FunStr_Kind9Branch});
        catalogue::SetConditionSources({&conditions::FunStr_LatestValueNotAfter, &conditions::FunStr_ConditionListSql,
                                        &conditions::FunRec_SavedQueryColumns});
        screening::SetFaceBuilders(screening::FunRec_RankingFaceBuilders(screening::FunRec_FieldFaceBuilders()));
        conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::MainTable, &conditions::BuildMainTableView);
        conditions::SetConditionSqlBuilder(conditions::ConditionBuilder::MarketAnalysis,
                                           &conditions::BuildMarketAnalysisView);
        conditions::SetIndexTablesRefresh(&indexes::GSub_ComputeIndexTables);
        wizard::SetUsageRecordWriter(&Sub_WriteUsageRecord);
    });
}

}  // namespace qv::service
