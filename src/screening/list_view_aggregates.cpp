// Aggregate columns of a list view (see list_view_aggregates.h).
#include "screening/list_view_aggregates.h"

#include <string>
#include <vector>

#include "conditions/sort_window_labels.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::screening {
namespace {

using foundation::SqlBracketName;
using foundation::SqlTextValue;

// Turns one aggregate field of a list view into grouped sub-queries, one per window of periods,
// and hangs them on the build. AddAggregateColumns looks up the processing code and collects the
// windows: the stored one, or a range for each converted unit. PeriodSet then writes a window's
// period filter, count and label, and AggregateExpression the value to select. The column
// reference and the join text both use the build's current join counter, so both must be written
// before AdvanceJoin moves it on.
enum class Aggregate { Sum, Average, Maximum, Minimum, Deviation };

// The word ends the window's label, in front of the field name. The overall flag has effect only
// together with converted.
struct AggregateCode {
    const char* code;
    Aggregate aggregate;
    const char* word;
    bool converted;  // one window per converted unit, or one over all of them
    bool overall;    // one window over all converted units
};

// The plain sum must stay the first row, because CodeEntry falls back to it for a code that is not
// listed.
constexpr AggregateCode kCodes[] = {
    {"2", Aggregate::Sum, "合計:", false, false},          {"3", Aggregate::Average, "平均:", false, false},
    {"4", Aggregate::Maximum, "最高:", false, false},      {"5", Aggregate::Minimum, "最低:", false, false},
    {"20", Aggregate::Deviation, "標準差:", false, false}, {"8", Aggregate::Sum, "合計:", true, false},
    {"9", Aggregate::Average, "平均:", true, false},       {"10", Aggregate::Maximum, "最高:", true, false},
    {"11", Aggregate::Minimum, "最低:", true, false},      {"21", Aggregate::Deviation, "標準差:", true, false},
    {"14", Aggregate::Sum, "合計:", true, true},           {"15", Aggregate::Average, "平均:", true, true},
    {"16", Aggregate::Maximum, "最高:", true, true},       {"17", Aggregate::Minimum, "最低:", true, true},
    {"22", Aggregate::Deviation, "標準差:", true, true},
};

// The period set of one window: an IN list or SELECT (or, for a range, a condition), its period count
// and its label.
struct WindowPeriodSet {
    std::string periods;    // what goes into "in (…)"
    std::string condition;  // a range's condition; empty for an open range
    // Decides which text filters the sub-query: the condition when true, the periods when false.
    bool range = false;
    // Read by the sum alone, which compares it with the number of values a code has.
    long long count = 0;
    std::string label;
};

// Goes through a whole number because std::to_string of a double would put "3.000000" behind TOP.
std::string NumberText(double value) {
    return std::to_string(vb::CLng(value));
}

// The n periods ending m periods before the latest period ("2") or following the m-th period from it
// ("4"), as a SELECT of the period column.
std::string OffsetWindowSelect(const ListViewField& field, bool backward, std::int16_t count, const std::string& m) {
    const std::string latest = SqlTextValue(field.latest_period);
    // Both forms find a border period inside and take n periods beyond it outside. With periods 6
    // to 14, latest 10, m 2 and n 3, backward reads 10, 9, 8 inside, takes the minimum 8 and
    // returns 8, 7, 6. Forward reads 10, 11, takes the maximum 11 and returns 12, 13, 14. GROUP BY
    // leaves one row per period, so TOP counts periods and not codes.
    std::string text =
        backward
            ? std::string("SELECT <連續n> <View>.[<週期名稱>] ") + "From <View> " + " WHERE (<View>.[<週期名稱>] " +
                  "         <= ( select min([幾天前日期].[<週期名稱>]) " +
                  "         from (select top <所選日期+1> <View>.[<週期名稱>]  " +
                  "             from <View> where <週期名稱> <=" + "'" + latest + "' " +
                  "             <AND 指標股條件> " +
                  "             GROUP BY  <View>.[<週期名稱>] order by <View>.[<週期名稱>]  desc) [幾天前日期] )) " +
                  " <AND 指標股條件> " + " GROUP BY <View>.[<週期名稱>] ORDER BY <View>.[<週期名稱>] DESC "
            : std::string("SELECT <連續n> <View>.[<週期名稱>] From <View>") + " WHERE (<View>.[<週期名稱>] > " +
                  "         ( select MAX([幾天前日期].[<週期名稱>]) " +
                  "         from (select top <所選日期> <View>.[<週期名稱>]  " +
                  "             from <View> where <週期名稱> >=<處理後日期> <AND 指標股條件> " +
                  "             GROUP BY  <View>.[<週期名稱>] order by <View>.[<週期名稱>]  ASC)[幾天前日期] )) " +
                  " <AND 指標股條件> " + " GROUP BY <View>.[<週期名稱>] " + " ORDER BY <View>.[<週期名稱>] ASC ";
    text = vb::Replace(text, "<連續n>", "TOP " + std::to_string(count));
    text = vb::Replace(text, "<View>", field.view);
    text = vb::Replace(text, "<週期名稱>", field.period_column);
    // The backward list starts with the latest period itself, so reaching the m-th period before
    // it takes m + 1 entries.
    text = vb::Replace(text, "<所選日期+1>", NumberText(vb::Val(m) + 1));
    text = vb::Replace(text, "<所選日期>", NumberText(vb::Val(m)));
    text = vb::Replace(text, "<AND 指標股條件>", IndexStockCondition(field, " "));
    return vb::Replace(text, "<處理後日期>", "'" + latest + "' ");
}

// The label of a range or list window: its ends, an open end written as "以前" or "以來 ".
std::string RangeLabel(const std::string& text) {
    // Of a list only the first and last entries are shown, in ascending order: "202403,202401"
    // gives "202401~202403", and a single period appears on both sides.
    const std::vector<std::string> parts = vb::Split(text, vb::InStr(text, "-") > 0 ? "-" : ",");
    const std::string first = EntryOf(parts, 0);
    const std::string last = parts.empty() ? std::string() : parts.back();
    if (!first.empty() && !last.empty()) return EarlierPeriod(first, last) + "~" + LaterPeriod(first, last);
    return (first.empty() ? "以前" : first) + "~" + (last.empty() ? "以來 " : last);
}

// The period set of a window; false when the count query of a range failed.
bool PeriodSet(const ListViewField& field, const ListViewWindow& window, WindowPeriodSet& set) {
    const std::string& pc = field.period_column;
    const std::string& view = field.view;
    if (window.kind == "3") {
        set.label = RangeLabel(window.text);
        if (vb::InStr(window.text, "-") == 0) {
            // SqlTextValue runs before the commas become quoted separators, so it does not see the
            // quotes added here: 202401,202402 becomes '202401','202402' with a count of 2.
            set.periods = "'" + vb::Replace(SqlTextValue(window.text), ",", "','") + "'";
            set.count = static_cast<long long>(vb::Split(window.text, ",").size());
            return true;
        }
        set.range = true;
        const std::vector<std::string> parts = vb::Split(window.text, "-");
        const std::string first = EntryOf(parts, 0);
        // The hyphen found above guarantees at least two parts, so back() has an entry to return.
        const std::string last = parts.back();
        // An open end adds no comparison, and a lone "-" leaves the condition empty.
        if (!first.empty()) set.condition = pc + ">='" + SqlTextValue(first) + "' ";
        if (!last.empty())
            set.condition += (set.condition.empty() ? "" : " and ") + pc + "<='" + SqlTextValue(last) + "' ";
        // A range does not tell how many periods it holds, so the view is asked. DISTINCT is
        // needed because many codes share a period.
        std::string sql = "select count(DISTINCT " + pc + ") from " + view;
        // The index stock text begins with AND and therefore can only follow a WHERE.
        if (!set.condition.empty()) sql += " Where " + set.condition + IndexStockCondition(field, "");
        const std::string value = foundation::GFunStr_QueryFirstValue(sql, "錯誤'234'：");
        // Tested before the value is used, so that no sum is built against the count of a failed
        // query.
        if (!foundation::QueryRunner().QueryOk) return false;
        set.count = vb::CLng(vb::Val(value));
        return true;
    }
    // Kinds 2 and 4 store count and offset as "n^m": "TOP 5^3" means five periods at an offset of
    // three. For the other kinds the whole text is the count.
    const bool with_offset = window.kind == "2" || window.kind == "4";
    const std::vector<std::string> parts = vb::Split(window.text, "^");
    const std::string count_text = with_offset ? EntryOf(parts, 0) : window.text;
    const std::string m = EntryOf(parts, 1);
    const std::int16_t count = WindowCount(count_text);
    const std::string n = CountLabel(count_text);
    // This is the number of periods asked for, not the number found, so a code with three values
    // in a window of five gets no complete sum.
    set.count = count;
    const std::string& unit = field.unit;
    if (window.kind == "2") {
        set.periods = OffsetWindowSelect(field, true, count, m);
        set.label = m + unit + "前" + n + unit;
    } else if (window.kind == "4") {
        set.periods = OffsetWindowSelect(field, false, count, m);
        set.label = m + unit + "後" + n + unit;
    } else {
        const bool forward = window.kind == "5";
        // The sort direction decides which periods TOP keeps: the nearest ones after the latest
        // period for kind 5, before it otherwise, the latest included in both.
        set.periods = "select TOP " + std::to_string(count) + " " + pc + " from  " + view + " where " + pc +
                      (forward ? ">='" : "<='") + SqlTextValue(field.latest_period) + "' " +
                      IndexStockCondition(field, "") + " GROUP BY " + pc + " order by " + pc +
                      (forward ? " ASC " : " DESC ");
        set.label = (forward ? "後" : "近") + n + unit;
    }
    return true;
}

std::string AggregateExpression(Aggregate aggregate, const ListViewBuild& build, const ListViewField& field,
                                long long count) {
    // The result keeps the field's own name, because FieldColumn refers to it as [n].[field] from
    // outside.
    const std::string f = "[" + SqlBracketName(field.name) + "]";
    const std::string decimals = std::to_string(build.decimals);
    // Without the cast SQL Server would average an integer column in whole numbers. Maximum and
    // minimum skip it and keep the column's own type.
    const std::string cast = "cast(" + f + " as decimal(32,6))";
    switch (aggregate) {
        case Aggregate::Sum:
            if (field.zero_for_missing) return " round(sum(" + cast + ")," + decimals + ") as " + f;
            // count(field) passes over NULL, so four values in a window of five periods give NULL
            // instead of a sum that looks complete.
            return " CASE WHEN count(" + f + ")=" + std::to_string(count) + " THEN round(sum(" + cast + ")," +
                   decimals + ") ELSE NULL END as " + f;
        case Aggregate::Average: return " round(avg(" + cast + ")," + decimals + ") as " + f;
        case Aggregate::Maximum: return " max(" + f + ") as " + f;
        case Aggregate::Minimum: return " min(" + f + ") as " + f;
        case Aggregate::Deviation: return " round(STDEV(" + cast + ")," + decimals + ") as " + f;
    }
    return {};
}

}  // namespace

void AddAggregateColumns(ListViewBuild& build, const ListViewField& field) {
    const AggregateCode& code = CodeEntry(kCodes, field.processing_code);
    std::vector<ListViewWindow> windows;
    ConvertedWindowSpec spec;
    if (!code.converted) {
        windows.push_back({field.window_kind, field.window_text});
    } else {
        spec = ParseConvertedWindow(field);
        const UnitBounds bounds = ConvertedUnitBounds(build, field, field.window_kind, spec.count, spec.offset,
                                                      spec.from, spec.to, code.overall);
        // A unit becomes a kind 3 range such as "202401-202403", which PeriodSet splits at the
        // hyphen, so period texts must not contain one. A missing start leaves the range open; no
        // units means no columns.
        for (std::size_t k = 0; k < bounds.ends.size(); ++k)
            windows.push_back({"3", EntryOf(bounds.starts, k) + "-" + bounds.ends[k]});
    }
    const bool relative = code.converted && build.mode_word == "前後關係";
    const std::string& code_column = build.source.code_column;
    for (std::size_t k = 0; k < windows.size(); ++k) {
        WindowPeriodSet set;
        // Needed even when the label is replaced below, since the filter and the count come from
        // here.
        if (!PeriodSet(field, windows[k], set)) return;
        std::string label = set.label;
        if (relative) {
            // Separate units are told apart by their zero-based index; the overall window passes
            // its full count.
            const std::int16_t relation_count = code.overall ? spec.count : static_cast<std::int16_t>(k);
            // build.label still holds the previous column's label at this point and is handed on,
            // so it may be overwritten only afterwards.
            label =
                conditions::GFunStr_PeriodRelationText(build.mode_word, field.window_kind, relation_count, spec.offset,
                                                       field.conversion_unit, build.label, field.processing_code);
        }
        // Stored without the field name, which is added for the column heading alone.
        build.label = label + code.word;
        build.AddColumn(field, static_cast<int>(k), build.FieldColumn(field), build.label + field.name);
        const std::string expression = AggregateExpression(code.aggregate, build, field, set.count);
        std::string join = " LEFT OUTER JOIN (SELECT " + code_column + "," + expression + " From " + field.source_sql +
                           " " + field.view;
        if (set.range) {
            // A range open at both ends has no condition and covers the whole view.
            if (!set.condition.empty()) join += " WHERE (" + set.condition + ") ";
        } else {
            join += " WHERE (" + field.period_column + " in (" + set.periods + "))";
        }
        // Grouping by code yields one row per code, so the join does not multiply the list's rows;
        // codes without data stay, with NULL.
        build.joins += join + " group by " + code_column + build.JoinTail();
        // At the limit the column just written stays and the remaining windows are dropped.
        if (!build.AdvanceJoin()) return;
    }
}

}  // namespace qv::screening
