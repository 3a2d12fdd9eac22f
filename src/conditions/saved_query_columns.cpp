// The column pass of a saved advanced query (see saved_query_columns.h).
#include "conditions/saved_query_columns.h"

#include "conditions/column_probe.h"
#include "conditions/condition_def_load.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"

namespace qv::conditions {

std::optional<catalogue::SavedQueryColumns> FunRec_SavedQueryColumns(const std::string& number) {
    const std::string mode = "前後關係";
    ConditionDef query = GFunRec_LoadCondition(number, "", mode, "", "NULL");
    if (query == ConditionDef{}) return std::nullopt;
    ConditionSqlState& state = ConditionSql();
    // The probe leaves the lists of an earlier pass in place when it cannot run; they must not answer.
    state.ResultColumnNames.clear();
    std::string sample = WizardStart().CurrentSampleCode;
    const std::string statement = GFunStr_ConditionColumnsSql(query, mode, sample);
    if (statement.empty() || !foundation::QueryRunner().QueryOk || state.ResultColumnNames.empty()) return std::nullopt;
    return catalogue::SavedQueryColumns{state.ResultColumnSources, state.ResultColumnNames, state.ResultTableMenuIds};
}

}  // namespace qv::conditions
