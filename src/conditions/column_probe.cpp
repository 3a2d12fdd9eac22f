// The zero-row column probe of an advanced query.
#include "conditions/column_probe.h"

#include <vector>

#include "catalogue/catalogue_state.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/latest_period_value.h"
#include "foundation/query_runner.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

// ADO's type of a Unicode text column.
constexpr int kUnicodeText = 202;

// Text columns that identify a row rather than hold data: they take no place among the ordinals.
bool IsKeyColumn(const std::string& name) {
    static const char* const kKeys[] = {"股票代號", "代號", "股票名稱", "英文名稱", "名稱",
                                        "日期",     "年月", "年季",     "年度"};
    for (const char* key : kKeys)
        if (name == key) return true;
    return false;
}

}  // namespace

std::string ZeroRowProbeSql(const std::string& statement) {
    const long at = vb::InStr(statement, "SELECT TOP 100 PERCENT ", vb::CompareMode::Text);
    if (at == 0) return statement;
    return vb::Left(statement, at - 1) + "SELECT TOP 0 " + vb::Mid(statement, at + vb::Len("SELECT TOP 100 PERCENT "));
}

void Sub_RecordResultColumns(ado::Recordset& recordset) {
    std::vector<std::string> ordinals;
    std::vector<std::string> names;
    long counter = 0;
    const long count = recordset.Fields().Count();
    for (long i = 0; i < count; ++i) {
        const ado::Field field = recordset.Fields(i);
        const std::string& name = field.Name();
        if (field.Type() == kUnicodeText) {
            if (i != 0 && !IsKeyColumn(name)) ordinals.emplace_back();
        } else {
            ordinals.push_back(std::to_string(counter++));
        }
        names.push_back(name);
    }
    ConditionSqlState& state = ConditionSql();
    state.ResultColumnOrdinals = vb::Join(ordinals, "|");
    state.ResultColumnNames = vb::Join(names, "|");
}

std::string GFunStr_ConditionColumnsSql(ConditionDef& condition, const std::string& column_mode,
                                        const std::string& sample_code) {
    const std::string latest = FunStr_LatestValueNotAfter("日期", catalogue::Catalogue().DailyQuoteView, "");
    if (!foundation::QueryRunner().QueryOk || latest.empty()) return {};
    ConditionBuildRequest request;
    request.from_date = latest;
    request.mode_word = column_mode;
    request.caller_sample = sample_code;
    bool transposed = false;
    const std::string statement = GFunStr_BuildConditionSql(request, transposed, condition);
    if (statement.empty()) return {};
    auto recordset = foundation::FunRs_Execute(ZeroRowProbeSql(statement), "錯誤'134'：");
    if (!foundation::QueryRunner().QueryOk || !recordset) return statement;
    Sub_RecordResultColumns(*recordset);
    foundation::Sub_CloseRecordset(recordset);
    return statement;
}

}  // namespace qv::conditions
