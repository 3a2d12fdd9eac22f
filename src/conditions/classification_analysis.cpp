// Classification analysis: the aggregate table, the analysis column and their column texts.
#include "conditions/classification_analysis.h"

#include <algorithm>
#include <string_view>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/table_description.h"
#include "catalogue/well_known_views.h"
#include "conditions/scratch_table_save.h"
#include "foundation/sql_text.h"
#include "platform/system/thread_state.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

using foundation::SqlTextValue;
using vb::CompareMode;

// The integer, floating, decimal and numeric ADO type numbers.
bool IsNumericType(std::string_view type) {
    static constexpr std::string_view kNumeric[] = {"2",  "3", "16", "17", "18",  "19", "20",
                                                    "21", "4", "5",  "14", "131", "139"};
    return std::find(std::begin(kNumeric), std::end(kNumeric), type) != std::end(kNumeric);
}

std::string EntryOf(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::string();
}

std::string PeriodColumnOf(std::string_view letter) {
    if (letter == "D") return "日期";
    if (letter == "M") return "年月";
    if (letter == "Q") return "年季";
    if (letter == "Y") return "年度";
    return {};
}

// One aggregate of field `f`: `body` is the aggregate over the bracketed field, already combined with
// its operator; all-members form unless `plain`.
std::string AggregateExpression(const std::string& body, const std::string& f, bool plain,
                                const std::string& variable) {
    if (plain) return " " + body + " AS [" + f + "]";
    return " CASE WHEN " + variable + "=COUNT([" + f + "]) THEN " + body + " ELSE NULL END AS [" + f + "]";
}

}  // namespace

std::vector<AggregateColumnDef>& AggregateColumnDefs() {
    return ThreadState<std::vector<AggregateColumnDef>>();
}

std::array<std::string, 2> GFunStr_BuildTotalColumns(const std::string& data_fields, std::int16_t period_count,
                                                     const std::string& variable, const std::string& zero_for_missing,
                                                     std::int16_t keep, const std::string& table_fields,
                                                     const std::string& field_types) {
    const std::string zero_list =
        keep != 0 ? zero_for_missing : vb::Replace(zero_for_missing, "False", "True", 1, -1, CompareMode::Text);
    const std::vector<std::string> zero = vb::Split(zero_list, ",");
    const std::vector<std::string> fields = vb::Split(table_fields, ",");
    const std::vector<std::string> types = vb::Split(field_types, ",");
    const std::string p = std::to_string(period_count);
    std::string expressions;
    std::string names;
    for (std::size_t j = 0; j < fields.size(); ++j) {
        const std::string& f = fields[j];
        if (vb::InStr(data_fields, "[" + f + "]", CompareMode::Text) == 0 || !IsNumericType(EntryOf(types, j)))
            continue;
        const std::string bracketed = "[" + f + "]";
        const auto& records = AggregateColumnDefs();
        const auto record = std::find_if(records.begin(), records.end(), [&](const AggregateColumnDef& r) {
            return !r.FieldPattern.empty() && vb::InStr(bracketed, r.FieldPattern, CompareMode::Text) > 0;
        });
        const std::string zero_entry = j < zero.size() ? zero[j] : "True";
        const bool plain = vb::TextEqual(zero_entry, "True");
        const std::string sum = "SUM(cast(" + bracketed + " as float))";
        const std::string average = "AVG(" + bracketed + ")";
        std::string body;
        std::string name;
        if (record == records.end()) {
            body = period_count < 2 ? "ROUND(" + sum + ", 2)" : "ROUND((" + sum + ")/" + p + ", 2)";
            name = period_count < 2 ? " [總計:" + f + "]" : " [平均合計:" + f + "]";
        } else if (record->AggregateKind == "S") {
            const std::string& op = record->AggregateOperator;
            body = op.empty() ? "ROUND(" + sum + ", 2)" : "ROUND((" + sum + ")" + op + p + ", 2)";
            name = op == "/" && period_count >= 2 ? " [平均合計:" + f + "]" : " [總計:" + f + "]";
        } else if (record->AggregateKind == "A") {
            const std::string& op = record->AggregateOperator;
            body = op.empty() ? "ROUND((" + average + "), 2)" : "ROUND((" + average + ")" + op + p + ", 2)";
            name = op == "*" && period_count >= 2 ? " [累計平均:" + f + "]" : " [平均:" + f + "]";
        }
        if (!body.empty()) {
            expressions += AggregateExpression(body, f, plain, variable);
            names += name;
        }
        expressions += ",";
        names += ",";
    }
    if (!expressions.empty()) expressions.pop_back();
    if (!names.empty()) names.pop_back();
    return {expressions, names};
}

std::array<std::string, 2> GFunStr_BuildCaseColumns(const std::string& field_list, const std::string& result_names,
                                                    const std::string& values, const std::string& conditions,
                                                    const std::string& skips) {
    const std::vector<std::string> fields = vb::Split(field_list, ",");
    const std::vector<std::string> names = vb::Split(result_names, ",");
    const std::vector<std::string> value_list = vb::Split(values, "|");
    const std::vector<std::string> condition_list = vb::Split(conditions, "|");
    const std::vector<std::string> skip_list = vb::Split(skips, "|");
    std::string expressions;
    std::string columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        if (EntryOf(skip_list, i) == "0") continue;
        const std::string key = ":" + vb::Mid(field, 2);
        const auto k = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return vb::InStr(name, key, CompareMode::Text) > 0;
        });
        if (k == names.end()) continue;
        const std::size_t index = static_cast<std::size_t>(k - names.begin());
        const std::string value = EntryOf(value_list, index);
        const std::string condition = EntryOf(condition_list, index);
        if (!value.empty() && !condition.empty()) {
            expressions += " CASE WHEN " + condition + " THEN " + value + " ELSE NULL END AS " + field;
            columns += field;
        } else if (!value.empty()) {
            expressions += value + " AS " + field;
            columns += field;
        } else {
            expressions += field + " AS " + *k;
            columns += *k;
        }
        expressions += ",";
        columns += ",";
    }
    if (!expressions.empty()) expressions.pop_back();
    if (!columns.empty()) columns.pop_back();
    return {expressions, columns};
}

std::array<std::string, 2> GFun_BuildIndustryAnalysisSql(const IndustryAnalysisRequest& r,
                                                         std::int16_t analysis_number) {
    const std::string members_view = r.classification_table.empty()
                                         ? catalogue::Views().View_A058
                                         : catalogue::FunStr_TableDefViewName(r.classification_table);
    const std::string members = "select top 100 percent " + r.code_column + " from " + members_view + " where " +
                                r.code_column + " in (" + r.code_argument + ")";
    const catalogue::TableFieldSettings settings = catalogue::FunAry_TableSource(r.table_id);
    const std::array<std::string, 2> totals =
        GFunStr_BuildTotalColumns(settings[0], 1, "@a", settings[9], 0, r.all_fields, r.all_field_types);
    const std::string w = PeriodColumnOf(r.period_letter);
    std::string periods;
    if (r.date_kind != "3") {
        periods = "SELECT " + r.date_choice + " " + w + " from  " + r.view_name + " GROUP BY " + w + " order by " + w +
                  " DESC ";
    } else if (vb::InStr(r.date_choice, "-", CompareMode::Text) > 0) {
        periods = "select top 100 percent " + w + " from  " + r.view_name + " where " + w + "<>'' ";
        if (!r.to_date.empty()) periods += " and " + w + "<='" + SqlTextValue(r.to_date) + "' ";
        if (!r.from_date.empty()) periods += " and " + w + ">='" + SqlTextValue(r.from_date) + "' ";
        periods += " GROUP BY " + w + " order by " + w + " DESC ";
    } else {
        periods = "'" + vb::Replace(SqlTextValue(r.date_choice), ",", "','") + "'";
    }
    std::string aggregate = " SELECT top 100 percent " + w;
    if (!totals[0].empty()) aggregate += "," + totals[0];
    aggregate += " FROM (" + members + ") as temp產業分析 INNER JOIN  " + r.source_sql + " " + r.view_name +
                 " on temp產業分析." + r.code_column + " = " + r.view_name + "." + r.code_column + " WHERE " + w +
                 " in (" + periods + ") GROUP BY " + w + " ";
    const std::string totals_table = ScratchTableName("自訂表分類結果");
    FunBool_SaveQueryToTable(totals_table, aggregate, "取代", "錯誤'203'：",
                             "DECLARE @a char(8) (SELECT @a= COUNT(*) FROM (" + members + ") as [分類下內容])");
    const std::array<std::string, 2> column =
        GFunStr_BuildCaseColumns("[" + r.field + "]", totals[1], settings[7], settings[8], "");
    const std::string result_table = totals_table + std::to_string(analysis_number);
    FunBool_SaveQueryToTable(
        result_table,
        "select top 100 percent " + w + "," + column[0] + " from [" + foundation::SqlBracketName(totals_table) + "]",
        "取代", "錯誤'204'：");
    const std::string name = vb::Trim(vb::Replace(vb::Replace(column[1], "[", ""), "]", ""));
    return {name, "[" + foundation::SqlBracketName(result_table) + "]"};
}

}  // namespace qv::conditions
