// Moving-average conditions (see moving_average.h).
#include "screening/moving_average.h"

#include <vector>

#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "screening/category_codes.h"
#include "screening/field_periods.h"
#include "screening/field_settings.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

// Covers the five operators that set MA1 against MA2. "增" and "減" are missing here on purpose:
// FunStr_MovingAverageSql tests for them separately and refuses whatever fits neither group.
bool IsComparison(const std::string& op) {
    return op == ">" || op == "<" || op == "差距<" || op == ">=" || op == "<=";
}

// The texts of one statement as its passes write them.
struct AverageTables {
    // Each pass appends to these texts, and Assemble puts them in the select list, the FROM and
    // the WHERE. They must grow in step, because a condition can only name a column that the
    // derived table carries.
    std::string Columns, Joins, Conditions;
    // Serves as the alias [n] of the sub-select, and in ChangeSql also as the label of its average
    // column.
    int Next = 1;  // number of the next average sub-select
};

// What every pass needs of the row.
struct AverageRow {
    const FieldConditionArgs& Args;
    const FieldFrame& Frame;
    // Already passed through SqlBracketName, so the passes add only the surrounding brackets.
    std::string Field;  // field one, for brackets
    // True when the periods come from the row's own list and not from the period query.
    bool Listed = false;
};

// A window length of the row: a negative one cannot go into SQL.
long WindowLength(std::int16_t length) {
    // Zero passes, and stands for a window without a lower limit on its length.
    if (length < 0) throw FieldConditionRefusal(kFieldSettingError, "移動平均期數不正確：" + std::to_string(length));
    return length;
}

// The periods of the row, newest first: the listed ones, or `count` found by the period query.
std::vector<std::string> Periods(const AverageRow& row, long count, const PeriodQueryBlanks& blanks,
                                 const std::string& tag) {
    // A listed row runs no period query, so `count`, `blanks` and `tag` have no effect on it.
    if (row.Listed) return FunAry_ListedPeriods(row.Args.Str_期間);
    return FunAry_QueryPeriods(FunStr_PeriodListSql(row.Args, row.Frame, count, blanks), tag);
}

// Writes average sub-select `tables.Next` of `label` (kind "MA1" or "MA2") for the periods from the window
// start to `upper`; false when the window has no start.
bool AddAverage(const AverageRow& row, AverageTables& tables, const WindowQueryForm& form, long length,
                const std::string& upper, const std::string& label, const std::string& kind, bool listed_column) {
    const FieldFrame& frame = row.Frame;
    const std::string& word = frame.CodeWord;
    const std::string& column = frame.PeriodColumn;
    const std::string n = std::to_string(tables.Next);
    // The join word is written before the window start is known. After a false return Joins may
    // therefore end in a dangling join, and the caller must drop `tables` and return the empty
    // text.
    if (tables.Next != 1) tables.Joins += " left outer join ";
    const auto start = FunStr_WindowStart(frame, form, length, upper);
    if (!start) return false;
    // Both ends are inclusive, so the period itself counts in its own average. `upper` goes in as
    // it stands because it may be a quoted literal or a whole sub-query. Label "202403" with kind
    // "MA1" gives the column [202403平均MA1].
    tables.Joins += " (SELECT AVG(cast([" + row.Field + "] as real)) AS [" + label + "平均" + kind + "]," + word +
                    " From " + frame.SourceSql + " " + frame.View + " WHERE " + column + " <= " + upper + " and " +
                    column + " >=  " + FunStr_PeriodLiteral(*start) + " ";
    // Grouping leaves one row per code, so the joins on the code do not multiply rows.
    tables.Joins += " GROUP BY " + word + ") [" + n + "]  ";
    // The average of table [1] already reaches the outer query through "[1].*". Listing it again
    // would put the same column name twice into the derived table, so callers pass false for the
    // first sub-select.
    if (listed_column) tables.Columns += " ,[" + n + "].[" + label + "平均" + kind + "] ";
    // Every later table hangs on [1] by an outer join. A code without rows in a later window stays
    // with a NULL average, and a comparison with NULL is not true.
    if (tables.Next != 1) tables.Joins += " on [1]." + word + "=[" + n + "]." + word + " ";
    ++tables.Next;
    return true;
}

// One comparison of two averages: `newer` minus `older`, or their distance, against `value`.
std::string Fragment(const std::string& newer, const std::string& older, bool tight, bool distance, bool percent,
                     const std::string& sign, const std::string& value) {
    // `tight` changes only the spacing of the text, not the result.
    const std::string difference = newer + (tight ? "- " : " - ") + older;
    const std::string measured = (distance ? "abs(" : "(") + difference + ")";
    if (!percent) return " " + measured + " " + sign + " " + value;
    // Dividing by the absolute value keeps the sign of the change when the older average is
    // negative: from -100 to -50 is 50*100/100 = 50, a rise. An older average of 0 gives NULL,
    // which passes no test.
    return " CASE WHEN " + older + "<>0 THEN ((" + measured + "*100)/abs(" + older + ")) ELSE NULL END" + sign + " " +
           value;
}

// The name must be built exactly as AddAverage builds it, from the same label and kind.
std::string AverageColumn(const std::string& label, const std::string& kind) {
    return "cast([條件下的股票].[" + label + "平均" + kind + "] as real)";
}

// The statement around the passes' texts.
std::string Assemble(const AverageRow& row, const AverageTables& tables, const std::string& head) {
    const std::string& word = row.Frame.CodeWord;
    const std::string& candidates = Screening().CandidateCodeList;
    std::string sql = head + tables.Columns + " from " + tables.Joins + ") as [條件下的股票] ";
    sql += FunStr_CodeTableJoin(row.Args, row.Frame, "[條件下的股票]");
    // The parentheses hold the period tests together. Without them an "or" between two periods
    // would let codes slip past the candidate and event filters added after it.
    sql += " where ((" + tables.Conditions + ")" + ")";
    // An empty candidate list means no restriction, not an empty result.
    if (!candidates.empty()) sql += " and    [條件下的股票].[" + word + "] in (" + candidates + ")";
    if (row.Args.Str_哪一面 == "8") {
        sql += " and [條件下的股票].[" + word + "] in (" + FunStr_EventCodeLiteral(row.Args) + ") ";
    }
    return sql + "  ORDER BY  [條件下的股票]." + word;
}

// MA1 against MA2 at each period.
std::string ComparisonSql(const AverageRow& row) {
    const std::string& op = row.Args.Str_比較方式;
    const bool percent = row.Args.Str_比較單位 == "百分比";
    // The test is always MA1 minus MA2, so "<" needs a negative threshold: a compare value of 5
    // asks for a difference below -5, MA1 lying more than 5 under MA2. "差距<" keeps the plain
    // number because its difference is taken absolute.
    const std::string value = op == "<" || op == "<=" ? FunStr_NegatedNumber(row.Frame.CompareValue)
                                                      : FunStr_CheckedNumber(row.Frame.CompareValue);
    // "差距<" is no SQL operator. Its distance part is expressed by abs() in Fragment, which leaves
    // a plain "<".
    const std::string sign = op == "差距<" ? "<" : op;
    const bool tight = !row.Listed && !percent && (op == ">" || op == ">=");
    const long ma1 = WindowLength(row.Args.Int_MA1);
    const long ma2 = WindowLength(row.Args.Int_MA2);
    const std::vector<std::string> periods = Periods(row, row.Args.Int_期間數目, {4, 3, 4, 3}, "錯誤'310'：");
    if (periods.empty()) return {};
    WindowQueryForm ma1_form;
    WindowQueryForm ma2_form;
    if (row.Listed) ma1_form.Opening = " SELECT MIN([";
    if (!row.Listed) ma2_form.Closing = ")[最小日期]  ";
    AverageTables tables;
    for (std::size_t p = 0; p < periods.size(); ++p) {
        ui::Yield();
        const std::string& period = periods[p];
        const std::string upper = FunStr_PeriodLiteral(period);
        ui::Yield();
        // Each period uses two numbers: the first gets [1] for MA1 and [2] for MA2, the second [3]
        // and [4]. Only the very first sub-select is [1], hence the test on p.
        if (!AddAverage(row, tables, ma1_form, ma1, upper, period, "MA1", p != 0)) return {};
        ui::Yield();
        if (!AddAverage(row, tables, ma2_form, ma2, upper, period, "MA2", true)) return {};
        tables.Conditions += Fragment(AverageColumn(period, "MA1"), AverageColumn(period, "MA2"), tight, op == "差距<",
                                      percent, sign, value);
        if (p + 1 < periods.size()) tables.Conditions += FunStr_JoinWord(row.Args.Str_期間計算方式);
    }
    const std::string& word = row.Frame.CodeWord;
    const std::string head = row.Listed ? "SELECT [條件下的股票].[" + word + "] FROM (SELECT [1].* "
                                        : " SELECT [條件下的股票]." + word + " FROM (SELECT [1].* ";
    return Assemble(row, tables, head);
}

// The MA1 average from each period to the one before it.
std::string ChangeSql(const AverageRow& row) {
    const bool increase = row.Args.Str_比較方式 == "增";
    const bool percent = row.Args.Str_比較單位 == "百分比";
    // A fall is a negative change, so its threshold is negated: a compare value of 3 becomes a
    // test for <= -3.
    const std::string value =
        increase ? FunStr_CheckedNumber(row.Frame.CompareValue) : FunStr_NegatedNumber(row.Frame.CompareValue);
    const bool tight = !increase && row.Listed;
    const long ma1 = WindowLength(row.Args.Int_MA1);
    const PeriodQueryBlanks blanks = increase ? PeriodQueryBlanks{4, 3, 4, 3} : PeriodQueryBlanks{3, 3, 4, 3};
    // N steps need N + 1 periods, since each step compares two neighbours. The 1L makes the sum a
    // long.
    const std::vector<std::string> periods =
        Periods(row, row.Args.Int_期間數目 + 1L, blanks, increase ? "錯誤'312'：" : "錯誤'314'：");
    // One period alone has nothing before it to compare with.
    if (!row.Listed && periods.size() < 2) return {};
    WindowQueryForm form;
    if (increase && !row.Listed) form.Opening = "SELECT  MIN([";
    const std::string& column = row.Frame.PeriodColumn;
    // A listed row gets one more pass for the period before its oldest one. Three listed periods
    // make four averages and three tests.
    const std::size_t passes = periods.size() + (row.Listed ? 1 : 0);
    AverageTables tables;
    for (std::size_t i = 0; i < passes; ++i) {
        ui::Yield();
        // The extra pass has no known period, so its upper end is a sub-query that picks the
        // newest period below the last listed one. This relies on the list running newest first.
        const std::string upper = i < periods.size()
                                      ? FunStr_PeriodLiteral(periods[i])
                                      : "(select top 1 " + column + " from " + row.Frame.View + " where " + column +
                                            "<" + periods.back() + " order by " + column + " desc )";
        // The label is the table number because the extra pass has no period text to name its
        // column with.
        const std::string label = std::to_string(tables.Next);
        if (!AddAverage(row, tables, form, ma1, upper, label, "MA1", i != 0)) return {};
        if (i != 0) {
            tables.Conditions +=
                Fragment(AverageColumn(std::to_string(tables.Next - 2), "MA1"), AverageColumn(label, "MA1"), tight,
                         false, percent, increase ? ">=" : "<=", value);
        }
        // The first pass writes no test and the last has none after it, so neither is followed by
        // a join word.
        if (i != 0 && i + 1 < passes) tables.Conditions += FunStr_JoinWord(row.Args.Str_期間計算方式);
    }
    const std::string head =
        std::string(row.Listed ? "" : " ") + "SELECT [條件下的股票].[" + row.Frame.CodeWord + "] FROM (SELECT [1].* ";
    return Assemble(row, tables, head);
}

}  // namespace

std::string FunStr_MovingAverageSql(const FieldConditionArgs& args, const FieldFrame& frame) {
    const std::string& op = args.Str_比較方式;
    const bool change = op == "增" || op == "減";
    // Operator and unit are checked before any query runs. ChangeSql and ComparisonSql rely on
    // this, since they treat every operator or unit they do not name as the remaining case.
    if (!change && !IsComparison(op)) throw FieldConditionRefusal(kFieldSettingError, "比較方式不明：" + op);
    if (args.Str_比較單位 != "絕對值" && args.Str_比較單位 != "百分比") {
        throw FieldConditionRefusal(kFieldSettingError, "比較單位不明：" + args.Str_比較單位);
    }
    // The row holds references to `args` and `frame`, so it must not outlive this call.
    const AverageRow row{args, frame, foundation::SqlBracketName(args.Str_欄位名稱一),
                         args.Str_期間種類 != "1" && args.Str_期間種類 != "2"};
    return change ? ChangeSql(row) : ComparisonSql(row);
}

}  // namespace qv::screening
