// Market analysis: the period list, one scratch table per period, combined tables of up to 25 periods.
#include "conditions/market_analysis.h"

#include <vector>

#include "catalogue/table_description.h"
#include "conditions/advanced_query_options.h"
#include "conditions/scratch_table_save.h"
#include "foundation/date_texts.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::conditions {
namespace {

using foundation::SqlBracketName;
using foundation::SqlTextValue;

// Periods 1 to 25 go into combined table 1, and period 26 opens table 2.
constexpr int kPeriodsPerGroup = 25;
constexpr int kMostPeriods = 4000;

// The comparison works on a single field, so only the first entry of each list counts; an empty
// list gives an empty text.
std::string FirstOf(const std::string& list, const char* separator) {
    const std::vector<std::string> entries = vb::Split(list, separator);
    return entries.empty() ? std::string() : entries.front();
}

std::string Bracketed(const std::string& table) {
    return "[" + SqlBracketName(table) + "]";
}

}  // namespace

// Reads the list of periods, then for each one saves a scratch table and extends three texts: the
// columns and joins of the current group, and the columns of the final SELECT. A full group is
// saved as a combined table, and the final SELECT joins those tables.
std::string GFunStr_BuildMarketAnalysisSql(ConditionDef& condition, const std::string& code) {
    ConditionSqlState& outputs = ConditionSql();
    outputs.ResultColumnPositions.clear();
    outputs.ResultColumnSources.clear();
    outputs.ResultColumnLabels.clear();
    const std::string table_id = FirstOf(condition.AllQvMenuIDs, ",");
    const std::string a = SqlBracketName(FirstOf(condition.AllFields, ","));
    const std::string select_date = FirstOf(condition.SelectDate, "|");
    const std::string date_kind = FirstOf(condition.SelectDate種類, "|");
    const std::string order = FirstOf(condition.FieldOrder, ",");
    const std::string f = condition.單項目比較欄位;
    const catalogue::TableDescription d = catalogue::FunAry_TableDefDescription(table_id);
    // These references point into d, which must therefore live until the statement is finished.
    const std::string& v = d[1];
    const std::string& src = d[13];
    const std::string& dc = d[21];
    // The code column follows the table's kind; a kind other than "S" or "Z" has none and ends the
    // build before any query runs.
    const std::string c = d[7] == "S" ? "股票代號" : d[7] == "Z" ? "代號" : "";
    if (c.empty() || dc.empty()) return {};
    const std::string k = SqlTextValue(code);

    std::string periods;
    // For kind "1" the choice is a row limit placed directly behind "select".
    if (date_kind == "1") {
        periods = "select " + select_date + " " + dc + " from  " + v + " where " + c + "='" + k + "' GROUP BY " + dc +
                  " order by " + dc;
    } else if (vb::InStr(select_date, "-", vb::CompareMode::Text) > 0) {
        // "202401-202406" gives the two bounds, both included. Text without a "-" is taken as a
        // comma list below.
        const std::vector<std::string> range = vb::Split(select_date, "-");
        periods = "select " + dc + " from  " + v + " where  " + c + "='" + k + "' and " + dc + ">='" +
                  SqlTextValue(range.front()) + "' and " + dc + "<='" + SqlTextValue(range.back()) + "' GROUP BY " +
                  dc + " order by " + dc;
    } else {
        periods = "select " + dc + " from  " + v + " where  " + c + "='" + k + "' and " + dc + " in ('" +
                  vb::Replace(SqlTextValue(select_date), ",", "','") + "') GROUP BY " + dc + " order by " + dc;
    }
    // Works for all three forms because each ends with its ORDER BY column. The order set here is
    // also the order of the result's columns.
    if (AdvancedQueryOptions().SingleCompareDatesAscending == 0) periods += " desc";
    ado::RecordsetPtr rows = foundation::FunRs_Execute(periods, "錯誤'386'：");
    if (!foundation::QueryRunner().QueryOk || !rows) return {};
    if (rows->Eof()) {
        foundation::Sub_CloseRecordset(rows);
        // Still yields the comparison column, so the caller has a statement it can run.
        return "SELECT '' as " + f;
    }

    // The first combined table decides the rows of the result: the others are attached by left
    // joins, so a value found only in them does not appear.
    const std::string first_combined = Bracketed(ScratchTableName("組合市場分析資料表1"));
    const std::string first_period = Bracketed(ScratchTableName("市場分析1"));
    std::string group_columns, group_joins, joins;
    std::string columns = "SELECT " + first_combined + "." + f + " ";
    const bool slashes = AdvancedQueryOptions().DateWithSlashes == 1;
    int i = 1;
    int j = 1;
    while (!rows->Eof()) {
        ui::Yield();
        const std::string p = vb::Trim(vb::TextOf(rows->Fields(0L).Value()));
        // Every period (day, month, quarter) is labelled with the date separator when the user asks for it.
        const std::string label = slashes ? foundation::GFunStr_FormatDateText(p, true) : p;
        outputs.ResultColumnPositions += order + "^0|";
        outputs.ResultColumnSources += "[" + a + "]|";
        outputs.ResultColumnLabels += label + "|";
        std::string q = " SELECT " + f;
        // When the compared field is the comparison column itself it is selected once, because a
        // saved table cannot hold two columns of the same name.
        if (a != f) q += ",[" + a + "]";
        q += " From " + src + " " + v + " WHERE (" + dc + " = '" + SqlTextValue(p) + "') " + " and (" + c + "= '" + k +
             "')";
        const std::string period_table = ScratchTableName("市場分析" + std::to_string(i));
        if (!FunBool_SaveQueryToTable(period_table, q, "取代", "錯誤'168'：")) break;
        const std::string label_name = SqlBracketName(label);
        group_columns += "," + Bracketed(period_table) + ".[" + a + "] AS [" + label_name + "]  ";
        // The first period's table heads every group, including those after the first, so all
        // groups list the same comparison values. The other periods join as subqueries under the
        // name of their scratch table, which lets group_columns address them alike.
        if (i != 1)
            group_joins += " LEFT OUTER JOIN (" + q + ") " + Bracketed(period_table) + " ON " + first_period + "." + f +
                           "= " + Bracketed(period_table) + "." + f + " ";
        // Moves on before the test below, so Eof tells whether the period just handled was the
        // last.
        rows->MoveNext();
        // With 60 periods the groups close at 25, 50 and 60; with 50 the last one closes on both
        // grounds at once and no empty group follows. Past the limit, period 4001 closes its group
        // and ends the loop.
        const bool closed = rows->Eof() || i % kPeriodsPerGroup == 0 || i > kMostPeriods;
        const std::string combined = Bracketed(ScratchTableName("組合市場分析資料表" + std::to_string(j)));
        if (closed) {
            const std::string group =
                "SELECT " + first_period + "." + f + group_columns + " from " + first_period + group_joins;
            if (!FunBool_SaveQueryToTable(ScratchTableName("組合市場分析資料表" + std::to_string(j)), group, "取代",
                                          "錯誤'508'："))
                break;
            // Table 1 already stands in the FROM part, so only the later ones are joined.
            if (j != 1)
                joins += " LEFT OUTER JOIN " + combined + " ON " + first_combined + "." + f + "= " + combined + "." +
                         f + " ";
            group_columns.clear();
            group_joins.clear();
        }
        // Names the combined table this period belongs to, which may be saved only some rounds
        // later; j must therefore not move on before this line.
        columns += "," + combined + ".[" + label_name + "] AS [" + label_name + "]  ";
        if (closed) {
            if (i > kMostPeriods) break;
            ++j;
        }
        ++i;
    }
    // Every way out of the loop leads here, so the recordset is closed after a failed save too.
    foundation::Sub_CloseRecordset(rows);
    if (!outputs.ResultColumnPositions.empty()) outputs.ResultColumnPositions.pop_back();
    if (!outputs.ResultColumnSources.empty()) outputs.ResultColumnSources.pop_back();
    if (!outputs.ResultColumnLabels.empty()) outputs.ResultColumnLabels.pop_back();
    // The test also drops rows whose comparison value is NULL, since NULL <> '' is not true in
    // SQL.
    return columns + " from " + first_combined + " " + joins + " WHERE (" + first_combined + "." + f + " <> '' )" +
           " ORDER BY  " + first_combined + ".[" + f + "] ";
}

std::string BuildMarketAnalysisView(ConditionDef& condition, const ConditionBuildRequest& /*request*/,
                                    const std::string& code_text) {
    std::string code = code_text;
    // Reduces a quoted list to its first code, as one comparison handles a single code.
    if (vb::Left(code, 1) == "'") code = vb::Replace(vb::Split(code, ",").front(), "'", "");
    return GFunStr_BuildMarketAnalysisSql(condition, code);
}

}  // namespace qv::conditions
