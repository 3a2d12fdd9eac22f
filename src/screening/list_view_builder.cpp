// The list-view statement: row source, the loop over the fields with their single-period and custom
// columns, and the FROM, WHERE and ORDER BY assembly (see list_view_builder.h).
#include "screening/list_view_builder.h"

#include <algorithm>
#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "catalogue/sample_temp_table.h"
#include "catalogue/stock_list.h"
#include "catalogue/table_description.h"
#include "catalogue/well_known_views.h"
#include "conditions/condition_lists.h"
#include "conditions/index_refresh.h"
#include "conditions/latest_period_value.h"
#include "conditions/scratch_table_save.h"
#include "conditions/sort_window_labels.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/code_tables.h"
#include "screening/list_view_aggregates.h"
#include "screening/list_view_build.h"
#include "screening/list_view_changes.h"
#include "screening/screening_options.h"

namespace qv::screening {
namespace {

using conditions::ConditionDef;
using foundation::SqlBracketName;
using foundation::SqlTextValue;

// Up to this many codes are written into the statement; more go through the sample table.
constexpr std::size_t kInlineCodeLimit = 5000;

// The lists of a query's field settings are split separately and can be shorter than the list of
// table codes. A missing place therefore reads as an empty text, which callers take as the unset
// choice, instead of reading past the end.
std::string Entry(const std::vector<std::string>& list, std::size_t i) {
    return i < list.size() ? list[i] : std::string();
}

// The market letter of the condition lists that are row sources.
std::string MarketLetter(const std::string& list_type) {
    // The empty result for other types matters: RowSource takes it as "not a condition list" and
    // goes on to look the type up as a catalogue table.
    if (list_type == "B021") return "H";
    if (list_type == "B022") return "O";
    if (list_type == "B050") return "B";
    return {};
}

// The row source of the query, and the codes handed to the index refresh (set for condition lists only).
ListViewRowSource RowSource(const ConditionDef& condition, const ListViewRequest& request, std::string& index_codes) {
    const std::string& list_type = condition.ListType;
    const auto& views = catalogue::Views();
    const std::string& group_source = catalogue::SampleMembers().GroupSampleSource;
    ListViewRowSource source;
    if (list_type == "B001" || list_type.empty() || list_type == "2") {
        // An empty code text and the group sample's own source text both stand for the whole
        // sample. CodeRestriction makes the same test, so the two must be changed together or the
        // row source and the restriction would disagree.
        const bool whole_sample = request.code_text.empty() || request.code_text == group_source;
        const bool plain_list = request.list_option.empty() || request.caller_program != "QvTrans";
        source.alias = whole_sample && plain_list ? views.View_B001 : views.View_A058;
        source.code_column = "股票代號";
        source.name_column = "股票名稱";
        source.display_name_column = catalogue::FunStr_NameColumn("股票名稱");
        // The FROM clause is written as prefix directly followed by alias. With a prefix the alias
        // merely names that source; with an empty prefix the alias is itself the view being read.
        // The code conversion has first claim, and the system-defined table below serves only when
        // the conversion gives no text, its two columns renamed to the ones the select list and
        // the joins use.
        source.prefix = FunStr_CodeConversionSql(static_cast<std::int16_t>(request.code_conversion), request.date);
        if (source.prefix.empty() && !condition.樣本表系統定義全部代號.empty())
            source.prefix = "(select 代號 as 股票代號,名稱 as 股票名稱 from " +
                            catalogue::FunStr_TableDefViewName(condition.樣本表系統定義全部代號) + ")";
        return source;
    }
    const std::string market = MarketLetter(list_type);
    if (!market.empty()) {
        index_codes = request.code_text.empty() ? group_source : request.code_text;
        // The list arrives as a SELECT with "*", which is replaced by just the code and name
        // columns under the names set below. The result is saved to a scratch table that the FROM
        // clause then names, so the save has to come before the statement is run.
        const std::string list = conditions::FunStr_ConditionListSql(
            views.View_A036, "'" + market + "'", "", "sysclece", "\\系統的,\\管理者,\\使用者", "NULL", "");
        const std::string columns =
            " TOP 100 PERCENT " + views.View_A036 + ".條件編號 as 代號," + "sysclece" + ".條件名稱 as 名稱";
        const std::string table = FunStr_ScratchTableName("指數彙編組合的代號表");
        conditions::FunBool_SaveQueryToTable(table, vb::Replace(list, "*", columns), "取代", "錯誤''：");
        source.prefix = "[" + SqlBracketName(table) + "]";
        source.alias = "[組合的代號表]";
        source.code_column = "代號";
        source.name_column = source.display_name_column = "名稱";
        return source;
    }
    const catalogue::TableDefinition table = catalogue::FunRec_TableDef(list_type);
    source.alias = table.ViewName;
    // No prefix is set for a catalogue table, so the FROM clause reads its view directly. The code
    // kind decides only the column names, and the joins of the fields use the same code column
    // name as this row source.
    const bool stocks = table.CodeKind == "S";
    source.code_column = stocks ? "股票代號" : "代號";
    source.name_column = source.display_name_column = stocks ? "股票名稱" : "名稱";
    return source;
}

// The period column and unit of a period letter; both empty for a table without periods.
void PeriodOf(const std::string& letter, ListViewField& field) {
    // For example "Q" gives the column 年季 and the unit 季. A letter outside the table leaves both
    // texts cleared, and an empty period column is what the later steps test to recognise a table
    // without periods.
    static const struct {
        const char* letter;
        const char* column;
        const char* unit;
    } kPeriods[] = {{"D", "日期", "日"}, {"M", "年月", "月"}, {"Q", "年季", "季"}, {"Y", "年度", "年"}};
    field.period_column.clear();
    field.unit.clear();
    for (const auto& period : kPeriods) {
        if (letter != period.letter) continue;
        field.period_column = period.column;
        field.unit = period.unit;
    }
}

// The field's table description, periods and conversion unit.
void Describe(ListViewField& field, const std::string& conversion, const std::string& date) {
    const catalogue::TableDescription description = catalogue::FunAry_TableDefDescription(field.table_code);
    PeriodOf(description[0], field);
    field.view = description[1];
    // The two flags have opposite defaults: any text but "False" counts as one row per code and
    // period, while only the exact text "True" turns on zeros for missing values.
    field.one_per_period = description[6] != "False";
    field.source_sql = description[13];
    field.zero_for_missing = description[17] == "True";
    field.index_stock = description[19];
    field.table_code_column = description[22];
    if (!field.period_column.empty())
        field.latest_period = conditions::FunStr_LatestValueNotAfter(field.period_column, field.view, date);
    // The table's own periods are kept when no conversion is asked for or when the conversion ends
    // in the table's unit. A monthly table has the unit 月, so a conversion ending in 月 keeps its
    // periods, while one ending in 季 does not and becomes the conversion unit itself.
    field.keep_periods = conversion.empty() || vb::Right(conversion, 1) == field.unit;
    field.conversion_unit = field.keep_periods ? field.unit : conversion;
}

// Every quoted code of a code list with its quotes made safe: "'a','b'" stays as it is.
std::string SafeCodeList(const std::vector<std::string>& codes) {
    std::vector<std::string> quoted;
    quoted.reserve(codes.size());
    for (const std::string& code : codes) {
        // At most one quote is taken off each end before the inner text is escaped, and the outer
        // pair is put back afterwards. Escaping first would treat the delimiters as part of the
        // code. A code that came without quotes gains them here.
        std::string inner = code;
        if (vb::Left(inner, 1) == "'") inner = vb::Mid(inner, 2);
        if (vb::Right(inner, 1) == "'") inner = vb::Left(inner, vb::Len(inner) - 1);
        quoted.push_back("'" + SqlTextValue(inner) + "'");
    }
    return vb::Join(quoted, ",");
}

// One column per period of a table with a row per period; a single column of a table without periods.
void AddSinglePeriodColumns(ListViewBuild& build, const ListViewField& field) {
    // The parsed window holds the count, the offset and the two bounds, in that order. Processing
    // code "23" has no branch of its own in AddFieldColumns; it arrives here and differs only by
    // asking for "Min" instead of "Max".
    const auto spec = conditions::GFunAry_ParseTopSpec(field.window_kind, field.window_text, field.latest_period);
    const std::int16_t offset = WindowCount(spec[1]);
    const std::vector<std::string> periods =
        WindowPeriods(build, field, field.window_kind, WindowCount(spec[0]), offset, spec[2], spec[3],
                      field.processing_code == "23" ? "Min" : "Max");
    const std::string& code = build.source.code_column;
    const std::string& pc = field.period_column;
    const std::string name = SqlBracketName(field.name);
    if (!field.one_per_period) {
        // All fields of such tables share one join. The first reserves the current number and
        // moves on; later ones find row_join set and only add their names to row_fields. The join
        // text is written by RowJoin after the loop, when all names are known. A join per field
        // would instead multiply the rows of a code with each other. The periods are overwritten
        // each time, so the last field's periods count.
        if (build.row_join == 0) {
            build.row_join = build.n;
            build.AdvanceJoin();
        }
        build.label = field.name;
        build.AddColumn(field, 0, build.FieldColumn(field, build.row_join), field.name);
        build.row_fields += "[" + name + "],";
        build.row_periods = periods;
        return;
    }
    for (std::size_t k = 0; k < periods.size(); ++k) {
        const std::string& period = periods[k];
        std::string label =
            conditions::GFunStr_PeriodRelationText(build.mode_word, field.window_kind, static_cast<std::int16_t>(k),
                                                   offset, field.conversion_unit, period, field.processing_code);
        if (field.latest_per_code) label += "各代號最新一期:";
        build.label = label + field.name;
        // The column and its join both use the current join number, so the number may advance only
        // after both are written. When it cannot advance, the remaining periods are dropped, but
        // the column just added still has its join.
        build.AddColumn(field, static_cast<int>(k), build.FieldColumn(field), build.label);
        if (field.latest_per_code) {
            // Instead of demanding a row in exactly this period, the window admits up to 60
            // periods ending with it, so that a code without a current row can show an older
            // value. GROUP BY makes TOP count distinct periods, not rows.
            const std::string window = " where " + pc + " in (select top 60 " + pc + " from " + field.view + " WHERE " +
                                       pc + "<='" + SqlTextValue(period) + "' GROUP BY " + pc + " ORDER BY " + pc +
                                       " DESC ) ";
            build.joins += LatestPerCodeJoin(build, field, window);
        } else {
            build.joins += " LEFT OUTER JOIN (SELECT " + code + ",[" + name + "] From " + field.source_sql + " " +
                           field.view + " WHERE (" + pc + " = '" + SqlTextValue(period) + "')" + build.JoinTail();
        }
        if (!build.AdvanceJoin()) return;
    }
}

// The one join of the fields of tables with several rows per code and period, over the periods of the
// last such field.
std::string RowJoin(const ListViewBuild& build, const ListViewField& field) {
    std::string where;
    // Without a period column or without periods there is no filter, because an empty IN list
    // would not be valid SQL.
    if (!field.period_column.empty() && !build.row_periods.empty()) {
        std::vector<std::string> quoted;
        for (const std::string& period : build.row_periods) quoted.push_back("'" + SqlTextValue(period) + "'");
        where = " WHERE " + field.period_column + " in (" + vb::Join(quoted, ",") + ")";
    }
    const std::string& code = build.source.code_column;
    // Each name was appended with a trailing comma, so the last character is cut: "[a],[b],"
    // becomes "[a],[b]". This needs at least one name, which holds because row_join is set in the
    // same step that appends the first one. The reserved number is passed to the tail, since the
    // current number has moved on by now.
    return " LEFT OUTER JOIN (SELECT [" + code + "]," + vb::Left(build.row_fields, vb::Len(build.row_fields) - 1) +
           " From " + field.source_sql + " " + field.view + where + build.JoinTail(build.row_join);
}

bool IsOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    return std::any_of(codes.begin(), codes.end(), [&code](const char* c) { return code == c; });
}

// The columns of one field by its processing code. A table the catalogue does not know gives no column,
// and neither do aggregates and changes of a table without periods: their windows are made of periods.
void AddFieldColumns(ListViewBuild& build, const ListViewField& field) {
    if (field.view.empty()) return;
    const std::string& code = field.processing_code;
    // These six codes are the ones in the code table of list_view_changes.cpp, so a new change
    // code has to be entered in both places. A code in neither list here falls through to the
    // single-period columns.
    const bool change = IsOneOf(code, {"6", "7", "12", "13", "18", "19"});
    const bool aggregate =
        IsOneOf(code, {"2", "3", "4", "5", "8", "9", "10", "11", "14", "15", "16", "17", "20", "21", "22"});
    if ((change || aggregate) && field.period_column.empty()) return;
    if (change)
        AddChangeColumns(build, field);
    else if (aggregate)
        AddAggregateColumns(build, field);
    else
        AddSinglePeriodColumns(build, field);
}

// The visible columns of the field just built, appended to the select list.
void FlushColumnGroup(ListViewBuild& build, std::string& select, bool reverse) {
    // A field without visible columns must add nothing, as the comma written below would otherwise
    // stand alone in the select list. Reversing works within one field: columns a, b, c become
    // ",c,b,a", while the order of the fields themselves stays.
    if (build.group.empty()) return;
    if (reverse) std::reverse(build.group.begin(), build.group.end());
    select += "," + vb::Join(build.group, ",");
    build.group.clear();
}

// The custom formula fields' placeholders replaced by their formulas, with the data columns they name.
void ResolveCustomFields(const ConditionDef& condition, const ListViewBuild& build,
                         const std::vector<std::string>& table_codes, std::string& select) {
    std::string formulas = condition.自訂欄位公式;
    std::string conditions_text = condition.自訂欄位where條件;
    // Positions and sources run in parallel. If position P1 has the source [1].[x], the formula
    // "[P1]*2" becomes "[1].[x]*2". The replacement works on copies of the two texts, so the query
    // keeps its own formulas.
    for (std::size_t j = 0; j < build.positions.size(); ++j) {
        formulas = vb::Replace(formulas, "[" + build.positions[j] + "]", build.sources[j]);
        conditions_text = vb::Replace(conditions_text, "[" + build.positions[j] + "]", build.sources[j]);
    }
    const std::vector<std::string> formula = vb::Split(formulas, "|");
    const std::vector<std::string> where = vb::Split(conditions_text, "|");
    for (std::size_t s = 0; s < table_codes.size(); ++s) {
        // An empty table code marks a formula field. Its index is the number that
        // GFunStr_BuildListSql put into the placeholder, so both loops must count over the same
        // list of table codes.
        if (!table_codes[s].empty()) continue;
        std::string text = Entry(formula, s);
        // A formula b/a with the condition a<>0 becomes CASE WHEN a<>0 THEN b/a ELSE NULL END, so
        // rows failing the condition show NULL and the formula is not used for them.
        if (!Entry(where, s).empty()) text = " CASE WHEN " + Entry(where, s) + " THEN " + text + " ELSE NULL END ";
        select = vb::Replace(select, "[Yorin自訂" + std::to_string(s) + "]", text);
    }
}

// " and (…)" restricting the rows to the code text, or the row source's own filters for its whole sample.
std::string CodeRestriction(const ConditionDef& condition, const ListViewRequest& request,
                            const ListViewRowSource& source) {
    const std::string column = source.alias + "." + source.code_column;
    std::string text;
    if (request.code_text.empty() || request.code_text == catalogue::SampleMembers().GroupSampleSource) {
        if (request.report_flag == -1) {
            // Each filter is appended directly behind the WHERE condition, so a filter that is not
            // empty has to bring its own "and". "@" stands for the selected date and [TP] for the
            // row source's alias.
            for (const std::string& filter : {catalogue::FunStr_TableDefFilterCondition(condition.ListType),
                                              catalogue::FunStr_TableDefFilterIndex(condition.ListType),
                                              catalogue::FunStr_TableDefFilterWarrant(condition.ListType)}) {
                const std::string dated = vb::Replace(filter, "@", SqlTextValue(request.date));
                text += " " + vb::Replace(dated, "[TP]", "[" + source.alias + "]");
            }
        }
    } else {
        const std::vector<std::string> codes = vb::Split(request.code_text, ",");
        // Exactly 5000 codes are still written inline; 5001 go to the sample table. That table is
        // filled here, while the statement is being built, and the statement refers to it by name,
        // so it must keep its content until the statement has run.
        if (codes.size() > kInlineCodeLimit) {
            catalogue::Sub_FillSampleTempTableTimed(codes);
            text += " and (" + column + " IN (SELECT ID FROM [" +
                    SqlBracketName(catalogue::FunStr_SampleTempTableName()) + "]))";
        } else {
            text += " and (" + column + " IN (" + SafeCodeList(codes) + "))";
        }
    }
    if (request.caller_program == "QvTrans") {
        const std::string& option = request.list_option;
        // Option "2" applies both exclusions, "4" only the first and "3" only the second. They are
        // added to the whole sample as well as to a given code list.
        if (option == "2" || option == "4")
            text += " AND left(" + column + ",2)<>'TW' AND left(" + column + ",1)<>'R'  ";
        if (option == "2" || option == "3")
            text += " AND left(" + column + ",2) not in (select 代號 from syschkinds)  ";
    }
    return text;
}

// The statement wrapped so that only the rows holding their code's (`by_period` "0") or their period's
// and code's ("1") maximum of column `column` remain. Any other rule keeps the plain statement.
std::string KeepMaximumRows(const ConditionDef& condition, const ListViewBuild& build, const std::string& statement,
                            const std::string& by_period, const std::string& period_column, const std::string& column,
                            std::int16_t report_flag) {
    const std::string& code = build.source.code_column;
    const std::string x = "[" + SqlBracketName(column) + "]";
    std::string outer = "SELECT TOP 100 PERCENT  D.* FROM ";
    std::string group = " GROUP BY A." + code;
    // Rule "1" names its output columns one by one because the inner statement also carries a
    // period column needed for the grouping, and D.* would show it even when it is not among the
    // chosen fields.
    if (by_period == "1") {
        outer = "SELECT TOP 100 PERCENT D.[" + code + "],D.[" + build.source.display_name_column + "],";
        std::vector<std::string> fields;
        for (const std::string& field : vb::Split(condition.AllFields, ","))
            fields.push_back("D.[" + SqlBracketName(field) + "]");
        outer += vb::Join(fields, ",") + " FROM ";
        group = " GROUP BY A." + period_column + ",A." + code;
    }
    // M holds the maxima and D is the same statement again, joined on code and value to recover
    // the complete rows. A code with the values 5, 9 and 9 keeps both rows with 9, and a group
    // with nothing but NULL is removed by HAVING. TOP 100 PERCENT is there because SQL Server
    // accepts an ORDER BY inside a derived table only together with TOP.
    std::string wrapped = outer + "(SELECT TOP 100 PERCENT A." + code + ",MAX(A." + x + ") AS " + x + "   FROM (" +
                          statement + " ) A " + group + " HAVING MAX(A." + x + ") IS NOT NULL ORDER BY A." + code +
                          " ) M " + " Inner Join ( " + statement + " ) D on M." + code + "=D." + code + " AND M." + x +
                          " = D." + x + " ";
    // The join numbers exist only inside the nested statement, so a sort on [1] has to be
    // redirected to D, the alias visible out here.
    if (!build.order.empty() && report_flag == -1)
        wrapped += " ORDER BY  " + vb::Replace(build.order, "[1]", "D");
    else
        wrapped += " ORDER BY  D." + code;
    return wrapped;
}

}  // namespace

std::string GFunStr_BuildListSql(ConditionDef& condition, const ListViewRequest& request) {
    conditions::ConditionSqlState& state = conditions::ConditionSql();
    // The result lists are cleared first and filled only at the very end, so a build that stops on
    // a cancel leaves them empty instead of showing the columns of the previous list.
    state.ResultColumnPositions.clear();
    state.ResultColumnSources.clear();
    state.ResultColumnLabels.clear();
    state.ResultTableMenuIds.clear();
    const ScreeningOptionsState& options = ScreeningOptions();

    ListViewBuild build;
    build.join_limit = request.join_limit;
    build.mode_word = request.mode_word;
    build.date = request.date;
    build.decimals = options.MultiPeriodDecimals;
    std::string index_codes;
    // The row source has to be known before anything else is written: its alias and code column go
    // into the select list and every join, and this call also sets the index codes that the
    // refresh in the loop receives.
    build.source = RowSource(condition, request, index_codes);
    const ListViewRowSource& source = build.source;

    std::string select = "SELECT TOP 100 PERCENT " + source.alias + "." + source.code_column + ",CASE WHEN " +
                         source.alias + "." + source.display_name_column + " IS NULL THEN " + source.alias + "." +
                         source.name_column + " ELSE " + source.alias + "." + source.display_name_column + " END AS " +
                         source.display_name_column + " ";

    // These lists are parallel, one place per field, and the table codes set the number of fields.
    // The first three are separated by commas, the others by bars.
    const std::vector<std::string> table_codes = vb::Split(condition.AllQvMenuIDs, ",");
    const std::vector<std::string> names = vb::Split(condition.AllFields, ",");
    const std::vector<std::string> positions = vb::Split(condition.FieldOrder, ",");
    const std::vector<std::string> window_texts = vb::Split(condition.SelectDate, "|");
    const std::vector<std::string> window_kinds = vb::Split(condition.SelectDate種類, "|");
    const std::vector<std::string> processing = vb::Split(condition.多期數值處理方式, "|");
    const std::vector<std::string> shown = vb::Split(condition.欄位顯示狀態, "|");
    const std::vector<std::string> conversions = vb::Split(condition.欄位轉換日期方式, "|");
    const std::vector<std::string> sort_modes = vb::Split(condition.欄位排序方式, "|");
    const std::vector<std::string> latest = vb::Split(condition.欄位採用各期最新, "|");
    const std::vector<std::string> formulas = vb::Split(condition.自訂欄位公式, "|");
    // A formula text made only of bars and blanks, such as "||", counts as having no formulas.
    const bool has_formulas = !vb::Trim(vb::Replace(condition.自訂欄位公式, "|", "")).empty();
    const bool reverse_groups = request.report_flag == -1 && options.AdvancedQueryAscending == 1;

    ListViewField field;      // the last data field
    ListViewField row_field;  // the last field of a table with several rows per code and period
    for (std::size_t i = 0; i < table_codes.size(); ++i) {
        ListViewField current;
        current.table_code = table_codes[i];
        current.name = Entry(names, i);
        current.position = Entry(positions, i);
        current.window_kind = Entry(window_kinds, i);
        current.window_text = Entry(window_texts, i);
        current.processing_code = Entry(processing, i);
        current.sort_mode = Entry(sort_modes, i);
        current.visible = !(request.report_flag == -1 && Entry(shown, i) == "0");
        current.latest_per_code = Entry(latest, i) == "1";
        if (current.table_code.empty()) {
            if (has_formulas && !Entry(formulas, i).empty()) {
                // A formula may name columns of fields that come later, so only a numbered
                // placeholder is written now; ResolveCustomFields fills it in after the loop, when
                // the sources of all columns are known.
                select += ",[Yorin自訂" + std::to_string(i) + "] AS [" + SqlBracketName(current.name) + "]  ";
                build.order = conditions::GFunStr_AddOrderBy(current.sort_mode,
                                                             "[" + SqlBracketName(current.name) + "]", build.order);
            }
            continue;
        }
        // The refresh runs before Describe, because Describe looks up the table's latest period
        // and the column windows are counted from it. Refreshing afterwards could leave the
        // windows based on the older content.
        if (!conditions::RefreshIndexTablesFor(current.table_code, index_codes, request.compute_flag != 0,
                                               request.caller_program))
            return {};
        Describe(current, Entry(conversions, i), request.date);
        field = current;
        AddFieldColumns(build, field);
        if (!field.one_per_period) row_field = field;
        FlushColumnGroup(build, select, reverse_groups);
        // The limit is tested after the field's columns have been flushed, so the field that
        // reaches it keeps what it got, while all later fields, formula fields included, are left
        // out.
        if (build.JoinLimitReached()) break;
    }

    if (has_formulas) ResolveCustomFields(condition, build, table_codes, select);
    const std::vector<std::string> keep_rule = vb::Split(condition.選擇個股或群組方式, "|");
    const std::string& pc = field.period_column;
    if (!keep_rule.empty() && vb::Val(keep_rule[0]) == 1 && !pc.empty()) {
        const std::int16_t number = build.row_join != 0 ? build.row_join : build.n;
        // Grouping by period needs the period column in the nested statement. It is added only
        // when the text does not name it yet, since a derived table may not have two columns of
        // the same name.
        if (vb::InStr(select, pc) == 0) select += ",[" + std::to_string(number) + "].[" + pc + "] ";
        // The shared row join must deliver the period column as well, so this has to happen before
        // RowJoin turns row_fields into SQL.
        if (vb::InStr(build.row_fields, pc) == 0) build.row_fields += "[" + pc + "],";
    }

    std::string statement = select + " from " + source.prefix + source.alias + build.joins;
    if (build.row_join != 0) statement += RowJoin(build, row_field);
    // This condition is written even for the whole sample, which lets CodeRestriction begin each
    // of its parts with "and".
    statement += " WHERE (" + source.alias + "." + source.code_column + "<>'') ";
    statement += CodeRestriction(condition, request, source);
    // When maximum rows are kept, the statement goes into the wrapper without an ORDER BY; it is
    // nested there twice, and the wrapper sorts the final rows itself. An empty or different rule
    // takes the plain path.
    const bool keep_maximum = !keep_rule.empty() && (keep_rule[0] == "0" || keep_rule[0] == "1");
    if (!keep_maximum) {
        if (!build.order.empty() && request.report_flag == -1)
            statement += " ORDER BY  " + build.order;
        else
            statement += " ORDER BY  " + source.alias + "." + source.code_column;
    } else {
        statement =
            KeepMaximumRows(condition, build, statement, keep_rule[0], pc, Entry(keep_rule, 1), request.report_flag);
    }

    state.ResultColumnPositions = vb::Join(build.positions, "|");
    state.ResultColumnSources = vb::Join(build.sources, "|");
    state.ResultColumnLabels = vb::Join(build.labels, "|");
    state.ResultTableMenuIds = vb::Join(build.menu_ids, "|");
    return statement + " ";
}

std::string ListViewSqlBuilder(ConditionDef& condition, const conditions::ConditionBuildRequest& request,
                               const std::string& code_text) {
    ListViewRequest list;
    // The fields are copied by name into the list builder's own request. The dispatcher's
    // from-date serves as the selected date, the one the latest periods are looked up against.
    list.join_limit = request.join_limit;
    list.date = request.from_date;
    list.code_text = code_text;
    list.report_flag = request.report_flag;
    list.mode_word = request.mode_word;
    list.caller_program = request.caller_program;
    list.compute_flag = request.compute_flag;
    list.list_option = request.list_option;
    list.code_conversion = request.code_conversion;
    return GFunStr_BuildListSql(condition, list);
}

}  // namespace qv::screening
