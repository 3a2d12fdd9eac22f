// The main-table builder: periods chosen (or converted) per field, each field's code and label, the main
// rows, the joins of the other fields, the custom-field expressions and the final ordering.
#include "conditions/main_table_sql.h"

#include <cstdint>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/stock_list.h"
#include "catalogue/table_description.h"
#include "conditions/advanced_query_options.h"
#include "conditions/classification_analysis.h"
#include "conditions/code_names.h"
#include "conditions/date_unit_conversion.h"
#include "conditions/index_refresh.h"
#include "conditions/period_joins.h"
#include "conditions/sort_window_labels.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::conditions {
namespace {

using foundation::SqlBracketName;
using foundation::SqlTextValue;
using vb::CompareMode;

// Names the subquery that MainRows builds when the main table is flagged one_per_period; the other
// tables are read without this alias.
constexpr const char* kMainAlias = "主表選出的資料表";

// The lists of a condition may be shorter than its list of ids, so an entry past the end reads as
// empty instead of being indexed. A missing display state, for example, is not "0" and so counts
// as shown.
std::string EntryOf(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::string();
}

// Removes one byte, which suits the "," and "|" separators that the builder leaves at the end of
// its lists.
void DropLast(std::string& text) {
    if (!text.empty()) text.pop_back();
}

struct PeriodOfTable {
    std::string letter;  // D, M, Q, Y
    std::string column;  // 日期, 年月, 年季, 年度
    std::string unit;    // 日, 月, 季, 年
};

// The period of a table's PeriodId; false for a letter outside D, M, Q, Y.
bool PeriodOf(const std::string& period_id, PeriodOfTable& period) {
    // An unknown letter leaves the period as the caller passed it in.
    if (period_id == "D")
        period = {"D", "日期", "日"};
    else if (period_id == "M")
        period = {"M", "年月", "月"};
    else if (period_id == "Q")
        period = {"Q", "年季", "季"};
    else if (period_id == "Y")
        period = {"Y", "年度", "年"};
    else
        return false;
    return true;
}

// The lists of the condition, split once.
struct FieldLists {
    // Parallel lists: entry i of each belongs to field i. The first three are split at commas, the
    // others at bars.
    std::vector<std::string> ids, fields, order, shown, sorts, modes, codes, groups;
};

FieldLists SplitLists(const ConditionDef& c) {
    return {vb::Split(c.AllQvMenuIDs, ","), vb::Split(c.AllFields, ","),       vb::Split(c.FieldOrder, ","),
            vb::Split(c.欄位顯示狀態, "|"), vb::Split(c.欄位排序方式, "|"),    vb::Split(c.多欄指定個股方式, "|"),
            vb::Split(c.多欄指定個股, "|"), vb::Split(c.多欄指定群組名稱, "|")};
}

// One field's table as the builder reads it.
struct FieldTable {
    std::string view;
    std::string source;
    bool one_per_period = false;
    std::string all_fields;
    std::string all_field_types;
    std::string key_fields;
    std::string index_stock;
    std::string sample_table;
    std::string period_id;
};

FieldTable TableOf(const std::string& id) {
    const catalogue::TableDescription d = catalogue::FunAry_TableDefDescription(id);
    // Filled by position, so the order must follow the members of FieldTable: d[14], for instance,
    // lands in sample_table and d[0] in period_id.
    return {d[1], d[13], d[6] == "True", d[11], d[12], d[15], d[19], d[14], d[0]};
}

// The working state carried from field to field.
struct Build {
    Build(ConditionDef& c, const MainTableRequest& r) : condition(c), request(r), lists(SplitLists(c)) {}

    // A reference to the caller's condition: the unit word that ChoosePeriods writes is seen by
    // the fields that follow and by the caller.
    ConditionDef& condition;
    const MainTableRequest& request;
    FieldLists lists;
    // Number of the next joined table, used as its SQL alias: the first joined field is [1], the
    // next [2].
    int alias = 1;
    bool main_done = false;
    bool main_converted = false;
    // Handed to each classification analysis and raised after it, so two analyses in one statement
    // get different numbers.
    std::int16_t analysis = 0;
    std::int16_t last_count = 0;
    std::string select_list, period_expression, from_part, joins, where_part, order_by, result_period_name;
    std::string default_ending;
    // Not reset between fields: a field whose mode sets no code of its own goes on with what the
    // previous one left here.
    std::string code, stock_name;
    PeriodOfTable period;
    std::string code_column;
    std::string kind, spec;
    bool converted = false;
};

// The field's periods: the condition's own choice, or the values that represent the converted unit.
void ChoosePeriods(Build& b, const FieldTable& table) {
    ConditionDef& c = b.condition;
    // A copy, because the condition's own word may be overwritten below.
    const std::string unit = c.欄位轉換日期方式;
    // Compares the last character only, so both "月" and "整月" match a monthly table and need no
    // conversion.
    if (unit.empty() || vb::Right(unit, 1) == b.period.unit) {
        b.kind = c.SelectDate種類;
        b.spec = c.SelectDate;
        // Once written, the word also binds the fields that follow. With an empty word and a
        // monthly first field it becomes "月", and a later daily field, whose unit is "日", is then
        // converted to months.
        c.欄位轉換日期方式 = b.period.unit;
        b.converted = false;
        return;
    }
    std::int16_t count = 0;
    if (c.SelectDate種類 == "3")
        count = -3;
    else if (c.SelectDate種類 == "2")
        count = b.last_count;
    else
        count = vb::CInt(vb::Variant(vb::Val(vb::Replace(c.SelectDate, "TOP", "", 1, -1, CompareMode::Text))));
    // The conversion gets the table's own period column together with the wanted unit, and the
    // text it returns takes the place of the condition's choice of dates.
    DateUnitRequest conversion;
    conversion.kind = c.SelectDate種類;
    conversion.view = table.view;
    conversion.period_column = b.period.column;
    conversion.unit = unit;
    conversion.start_date = b.request.start_date;
    conversion.end_date = b.request.end_date;
    conversion.count = count;
    // Sets which period stands for a whole unit: "Min" for the handling mode "23", "Max" for the
    // others.
    conversion.representative = c.多期數值處理方式 == "23" ? "Min" : "Max";
    conversion.code_column = b.code_column;
    conversion.indicator_codes = table.index_stock;
    conversion.date_spec = c.SelectDate;
    b.spec = GFunStr_ConvertDateUnit(conversion);
    b.last_count = count;
    // The converted periods are no longer a "TOP n" text; kind "3" makes MainRows read the spec as
    // a range or a comma list.
    b.kind = "3";
    b.converted = true;
}

// The field's code and label; a classification analysis replaces the field's column and view. Returns
// the code list handed to the index refresh.
std::string CodeAndLabel(Build& b, std::size_t i, std::string& column, FieldTable& table, const std::string& mode,
                         std::string& label) {
    const ConditionDef& c = b.condition;
    // Outside view mode "7" all fields share the code of the request, so the label needs no code
    // in front of the column.
    if (c.檢視方式 != "7") {
        b.code = b.request.code;
        label = column;
        return b.code;
    }
    const bool has_entry = i < b.lists.codes.size();
    const std::string entry = EntryOf(b.lists.codes, i);
    if (mode == "1") {
        b.code = entry;
        // Starts at 0 for each lookup, so no position is carried over from an earlier field.
        std::int32_t cursor = 0;
        b.stock_name = catalogue::FunStr_StockName(b.code, table.sample_table, cursor);
        label = b.code + b.stock_name + ":" + column;
        return b.code;
    }
    if (mode == "2" || mode == "3") {
        // A named group's members come from the host application, which gives none here: no member.
        std::string argument = "''";
        if (!c.多欄指定個股.empty() && !entry.empty() && mode == "2") argument = entry;
        // Filled by position. It takes b.kind and b.spec, so ChoosePeriods must have run for this
        // field first.
        IndustryAnalysisRequest analysis{table.sample_table,
                                         b.code_column,
                                         argument,
                                         EntryOf(b.lists.ids, i),
                                         table.all_fields,
                                         table.all_field_types,
                                         table.period_id,
                                         b.kind,
                                         b.spec,
                                         b.request.start_date,
                                         b.request.end_date,
                                         table.source,
                                         table.view,
                                         column};
        const std::array<std::string, 2> result = GFun_BuildIndustryAnalysisSql(analysis, b.analysis);
        // Column and table are references into the caller's loop, so the rows or the join built
        // next read the analysis result instead of the original table.
        column = result[0];
        table.view = result[1];
        // Without an entry for this field the code and name of the previous field stay. With one,
        // mode "3" takes the group name, and mode "2" the name of the entry or the text for
        // unspecified.
        if (has_entry) {
            b.code = mode == "3"      ? EntryOf(b.lists.groups, i)
                     : !entry.empty() ? FunStr_CodeName(entry)
                                      : std::string("--未指定--");
            b.stock_name.clear();
        }
        // The view now stands alone; a source left here would be written in front of it as if the
        // view were its alias.
        table.source.clear();
        ++b.analysis;
        label = b.code + ":" + column;
        return argument;
    }
    // Reached for the remaining modes: the label combines the code and name carried over from an
    // earlier field with this column.
    label = b.code + b.stock_name + ":" + column;
    return b.code;
}

// The main rows: the first field of the main table.
void MainRows(Build& b, const FieldTable& table, const std::string& column, const std::string& label,
              const std::string& mode, bool shown, const std::string& sort_mode) {
    ConditionDef& c = b.condition;
    // The qualifier is needed once the rows come from the aliased subquery. A table that is read
    // directly keeps plain column names.
    const std::string prefix = table.one_per_period ? std::string("[") + kMainAlias + "]." : std::string();
    const std::string& pc = b.period.column;
    const std::string source = prefix + "[" + SqlBracketName(column) + "]";
    // A hidden column is left out of the SELECT but still recorded below, so custom formulas can
    // refer to it.
    if (shown) b.select_list += source + " as [" + SqlBracketName(label) + "],";
    ConditionSql().ResultColumnSources += source + "|";
    ConditionSql().ResultColumnLabels += label + "|";
    b.order_by = GFunStr_AddOrderBy(sort_mode, source, b.order_by);
    // Modes "2" and "3" read a classification analysis, which has no single code to filter by.
    const bool one_code = mode != "2" && mode != "3";
    const std::string code_test = table.view + "." + b.code_column + " = '" + SqlTextValue(b.code) + "'";
    if (!table.one_per_period) {
        b.from_part = table.source + " " + table.view;
    } else if (one_code) {
        // The code is tested inside the subquery, so the outer WHERE needs only the period test.
        b.from_part = "  (SELECT " + pc + ",[" + SqlBracketName(column) + "] From " + table.source + " " + table.view +
                      "  WHERE (" + b.code_column + " = '" + SqlTextValue(b.code) + "')) as " + kMainAlias + "  ";
    } else {
        // An analysis view is read whole, without a code filter.
        b.from_part =
            "  (SELECT " + pc + ",[" + SqlBracketName(column) + "] From " + table.view + ") as " + kMainAlias + "  ";
    }
    // Newest period first; the final assembly uses it whenever the sort chosen by the user does
    // not apply.
    b.default_ending = "   ORDER BY " + prefix + pc + " DESC ";
    const std::string unit = c.欄位轉換日期方式;
    b.main_converted = b.converted;
    // Unconverted periods and weeks are shown as the table stores them. The other units are cut
    // out of the longer period text, and result_period_name keeps the name that the column ends up
    // with.
    if (!b.converted || unit == "週" || unit == "整週") {
        b.period_expression = " " + prefix + pc + ",";
        b.result_period_name = pc;
    } else if (unit == "月" || unit == "整月") {
        // The first six characters are year and month: "20240531" gives "202405".
        b.period_expression = " left(" + prefix + pc + ",6) as 年月,";
        b.result_period_name = "年月";
    } else if (unit == "季" || unit == "整季") {
        // Integer division turns the month into its quarter: for "20240531" the month is 05, (5 +
        // 2) / 3 is 2, and the result is "202402". December gives (12 + 2) / 3 = 4.
        b.period_expression =
            " LEFT(" + prefix + pc + ", 4) + '0' + STR((SUBSTRING(" + prefix + pc + ", 5, 2) + 2) / 3, 1) as 年季,";
        b.result_period_name = "年季";
    } else if (unit == "年" || unit == "整年") {
        b.period_expression = " left(" + prefix + pc + ",4) as 年度,";
        b.result_period_name = "年度";
    } else {
        b.period_expression.clear();
        b.result_period_name.clear();
    }
    // An analysis was already given the kind, spec and date window, so no WHERE part is added for
    // it.
    if (!one_code) return;
    std::string dates;
    // The spec is a row limit here and goes straight behind "select": "TOP 5" picks the five
    // newest periods. GROUP BY makes each period count once, however many rows it has.
    if (b.kind != "3") {
        dates = "select " + b.spec + " " + pc + " from  " + table.view + " WHERE (" + code_test + ") GROUP BY " + pc +
                " order by " + pc + " DESC ";
    } else if (vb::InStr(b.spec, "-", CompareMode::Text) > 0) {
        // SQL Server accepts ORDER BY in a subquery only together with TOP, hence the 100 percent.
        // The "-" in the spec merely selects this branch: the bounds come from the request's
        // dates, and an empty one leaves its side open.
        dates = "select top 100 percent " + pc + " from  " + table.view + " where (" + code_test + ") ";
        if (!b.request.start_date.empty()) dates += " and " + pc + ">='" + SqlTextValue(b.request.start_date) + "' ";
        if (!b.request.end_date.empty()) dates += " and " + pc + "<='" + SqlTextValue(b.request.end_date) + "' ";
        dates += " GROUP BY " + pc + " order by " + pc + " DESC ";
    } else {
        // Turns 202401,202402 into '202401','202402'. The value is escaped before the commas are
        // replaced, so the quotes added here are not escaped too.
        dates = "'" + vb::Replace(SqlTextValue(b.spec), ",", "','") + "'";
    }
    b.where_part = " where " + prefix + pc + "<>'' " + " and " + prefix + pc + " in (" + dates + ") ";
    // A table read directly has had no code test yet, so it is added here, along with the chosen
    // values of its further key column, if there are any.
    if (!table.one_per_period) {
        b.where_part += " and (" + code_test + ") ";
        if (!c.第三索引鍵樣本.empty())
            b.where_part += " and (" + table.view + ".[" + SqlBracketName(table.key_fields) + "] in ('" +
                            vb::Replace(SqlTextValue(c.第三索引鍵樣本), ",", "','") + "')) ";
    }
}

// A field of another table, or a later field of the main table: its join and its column.
void JoinedField(Build& b, const FieldTable& table, const std::string& column, const std::string& label,
                 const std::string& mode, bool shown, const std::string& sort_mode) {
    // Without one row per period the table gets no join of its own, and its column is read
    // unqualified from the FROM part.
    if (!table.one_per_period) {
        b.joins.clear();
    } else {
        PeriodJoinField join;
        join.field_period = b.period.letter;
        join.main_period = b.condition.週期編號;
        join.mode = mode;
        join.column = column;
        join.view = table.view;
        join.source = table.source;
        join.code_column = b.code_column;
        join.code = b.code;
        // The join and the prefix below must carry the same number, so the alias is raised only
        // after both are written.
        join.alias = b.alias;
        b.joins += FunStr_PeriodJoinSql(join);
    }
    const std::string prefix = table.one_per_period ? "[" + std::to_string(b.alias) + "]." : std::string();
    const std::string source = prefix + "[" + SqlBracketName(column) + "]";
    if (shown) b.select_list += source + " as [" + SqlBracketName(label) + "],";
    // Sources and labels grow by one entry per table field, here as in MainRows, to stay in step
    // with the positions added by the main loop.
    ConditionSql().ResultColumnSources += source + "|";
    ConditionSql().ResultColumnLabels += label + "|";
    b.order_by = GFunStr_AddOrderBy(sort_mode, source, b.order_by);
    ++b.alias;
}

// Puts each custom field's expression in place of its placeholder, its position tokens read as the
// sources of the columns they name.
void CustomExpressions(Build& b) {
    const ConditionDef& c = b.condition;
    // A text made only of bars holds no formula. The main loop makes the same test before it
    // writes a placeholder, so there is nothing to replace.
    if (vb::Replace(c.自訂欄位公式, "|", "").empty()) return;
    const std::vector<std::string> positions = vb::Split(ConditionSql().ResultColumnPositions, "|");
    const std::vector<std::string> sources = vb::Split(ConditionSql().ResultColumnSources, "|");
    std::string formulas = c.自訂欄位公式;
    std::string conditions = c.自訂欄位where條件;
    for (std::size_t j = 0; j < positions.size() && j < sources.size(); ++j) {
        // With position "3^0" and source [1].[x], the token [3^0] in a formula becomes [1].[x].
        // Formulas and conditions are split only afterwards, once all tokens have been replaced.
        formulas = vb::Replace(formulas, "[" + positions[j] + "]", sources[j]);
        conditions = vb::Replace(conditions, "[" + positions[j] + "]", sources[j]);
    }
    const std::vector<std::string> formula = vb::Split(formulas, "|");
    const std::vector<std::string> condition = vb::Split(conditions, "|");
    for (std::size_t k = 0; k < b.lists.ids.size(); ++k) {
        // Formulas are indexed by field, so k counts the table fields too and merely skips them.
        if (!b.lists.ids[k].empty()) continue;
        const std::string when = EntryOf(condition, k);
        // With a condition, rows that do not meet it show NULL instead of the formula's value.
        const std::string expression = when.empty()
                                           ? EntryOf(formula, k)
                                           : " CASE WHEN " + when + " THEN " + EntryOf(formula, k) + " ELSE NULL END ";
        // The closing bracket is part of the searched text, so placeholder 1 cannot match the
        // beginning of placeholder 12.
        b.select_list = vb::Replace(b.select_list, "[Yorin自訂" + std::to_string(k) + "]", expression);
    }
}

}  // namespace

// Works field by field: choose the periods, settle code and label, refresh index tables, then add
// either the main rows or a join. The statement is put together only after the last field, when
// all sources are known.
std::string GFunStr_BuildMainTableSql(ConditionDef& condition, const MainTableRequest& request) {
    ConditionSqlState& outputs = ConditionSql();
    // These outputs are shared state that the fields append to, so entries of an earlier build
    // must go first.
    outputs.ResultColumnPositions.clear();
    outputs.ResultColumnSources.clear();
    outputs.ResultColumnLabels.clear();
    Build b(condition, request);
    const FieldLists& lists = b.lists;
    for (std::size_t i = 0; i < lists.ids.size(); ++i) {
        // The display state counts only for a custom report; otherwise every column is shown.
        const bool shown = EntryOf(lists.shown, i) != "0" || !request.report_flag;
        const std::string sort_mode = EntryOf(lists.sorts, i);
        // A copy, since a classification analysis replaces it.
        std::string column = EntryOf(lists.fields, i);
        const std::string& id = lists.ids[i];
        if (id.empty()) {
            // A formula may name columns of later fields whose sources are not known yet, so a
            // placeholder holds its place until CustomExpressions runs.
            if (!vb::Replace(condition.自訂欄位公式, "|", "").empty())
                b.select_list += "[Yorin自訂" + std::to_string(i) + "] AS [" + SqlBracketName(column) + "],";
            b.order_by = GFunStr_AddOrderBy(sort_mode, "[" + SqlBracketName(column) + "]", b.order_by);
            continue;
        }
        // Exactly one position per table field; custom fields add none, which keeps the three
        // output lists aligned.
        outputs.ResultColumnPositions += EntryOf(lists.order, i) + "^0|";
        FieldTable table = TableOf(id);
        PeriodOf(table.period_id, b.period);
        b.code_column = catalogue::FunStr_CodeColumn(table.sample_table);
        // Only the first field of the main table supplies the rows. Later fields of the same table
        // are joined like those of any other.
        const bool other = id != condition.MainTable || b.main_done;
        const std::string mode = EntryOf(lists.modes, i);
        // The chosen periods are read only by MainRows and by the analyses, so a joined field with
        // its own code does without them.
        if (!(other && mode == "1")) ChoosePeriods(b, table);
        std::string label;
        // Must come before the rows or the join are built: it sets the code and may replace both
        // column and view.
        const std::string index_codes = CodeAndLabel(b, i, column, table, mode, label);
        if (!RefreshIndexTablesFor(id, index_codes, request.compute_flag, request.caller_program)) return {};
        if (other) {
            JoinedField(b, table, column, label, mode, shown, sort_mode);
        } else {
            MainRows(b, table, column, label, mode, shown, sort_mode);
            b.main_done = true;
        }
    }
    DropLast(b.select_list);
    DropLast(outputs.ResultColumnPositions);
    DropLast(outputs.ResultColumnSources);
    DropLast(outputs.ResultColumnLabels);
    // Without a field of the main table there is no FROM part to select from.
    if (!b.main_done) return {};
    // Runs after the trailing bars are gone, so splitting the lists yields no empty entry at the
    // end.
    CustomExpressions(b);
    // With every column hidden, the comma behind the period would stand directly before "from".
    if (b.select_list.empty()) DropLast(b.period_expression);
    const std::string statement = "SELECT Top 100 Percent " + b.period_expression + b.select_list + "  from  " +
                                  b.from_part + b.joins + b.where_part;
    // The sort chosen by the user applies to custom reports only.
    if (!b.order_by.empty() && request.report_flag) return statement + " order by " + b.order_by;
    // The inner statement keeps its own descending order, so ascending dates take an outer SELECT.
    // That one sees only the result's column names, hence the converted period name.
    if (AdvancedQueryOptions().CustomReportDatesAscending == 1)
        return "select top 100 percent * from (" + statement + b.default_ending + ") as [結果] order by " +
               b.result_period_name;
    return statement + b.default_ending;
}

std::string BuildMainTableView(ConditionDef& condition, const ConditionBuildRequest& request,
                               const std::string& code_text) {
    std::string code = code_text;
    // A list such as 'A','B' is cut at its first comma and stripped of quotes, leaving A; text
    // without a leading quote is passed on unchanged.
    if (vb::Left(code, 1) == "'") code = vb::Replace(vb::Split(code, ",").front(), "'", "");
    // Filled by position in the order of MainTableRequest; the numeric flags become true for any
    // value but 0.
    MainTableRequest main{request.from_date,        request.to_date,        code,
                          request.report_flag != 0, request.caller_program, request.compute_flag != 0};
    return GFunStr_BuildMainTableSql(condition, main);
}

}  // namespace qv::conditions
