// Period-change columns of a list view (see list_view_changes.h).
#include "screening/list_view_changes.h"

#include <string>
#include <vector>

#include "conditions/sort_window_labels.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::screening {
namespace {

using foundation::SqlBracketName;
using foundation::SqlTextValue;

// A change code varies in three independent ways: percentage or plain difference, the field's own
// window or windows made from its conversion, and neighbouring pairs or one overall span.
struct ChangeCode {
    const char* code;
    bool percentage;
    bool converted;  // one window per pair of neighbouring converted periods, or one over all of them
    bool overall;    // one window over the whole converted span
};

// The codes come in pairs, percentage first and difference second: 6 and 7 use the field's own
// window, 12 and 13 each pair of neighbouring converted periods, 18 and 19 the whole converted
// span.
constexpr ChangeCode kCodes[] = {
    {"6", true, false, false},  {"7", false, false, false}, {"12", true, true, false},
    {"13", false, true, false}, {"18", true, true, true},   {"19", false, true, true},
};

// The two ends of a window and its label.
struct WindowEnds {
    std::string from;
    std::string to;
    std::string label;
};

// The windows of a converted code; a failed window query ends the list with the windows found before it.
void ConvertedWindows(const ListViewBuild& build, const ListViewField& field, const ChangeCode& code,
                      std::int16_t count, std::int16_t offset, const std::string& from, const std::string& to,
                      std::vector<ListViewWindow>& windows) {
    const std::string& kind = field.window_kind;
    if ((kind != "4" && kind != "5") || field.keep_periods) {
        // A number of changes needs one more end than changes, hence count + 1. Ends listed as p3,
        // p2, p1 give the windows p2-p3 and p1-p2; an overall code keeps only the outer two and
        // gives p1-p3. The windows get kind "3", so RangeEnds later reads them as ranges. Writing
        // the loop test as k + 1 < size also covers an empty list, where size - 1 would wrap
        // around.
        std::vector<std::string> ends =
            WindowPeriods(build, field, kind, static_cast<std::int16_t>(count + 1), offset, from, to, "Max");
        if (code.overall && !ends.empty()) ends = {ends.front(), ends.back()};
        for (std::size_t k = 0; k + 1 < ends.size(); ++k) windows.push_back({"3", ends[k + 1] + "-" + ends[k]});
        return;
    }
    const UnitBounds bounds = ConvertedUnitBounds(build, field, kind, count, offset, from, to, code.overall);
    for (std::size_t k = 0; k < bounds.ends.size(); ++k) {
        // The change over a converted unit starts from the last period before the unit, not from
        // its first one. For a quarter made of the months 202404 to 202406, with 202403 present in
        // the table, the window is 202403-202406.
        std::string before;
        const std::string sql = "SELECT MAX(" + field.period_column + ") FROM " + field.view + " WHERE " +
                                field.period_column + " < '" + SqlTextValue(EntryOf(bounds.starts, k)) + "'";
        if (!QueryPeriod(sql, "錯誤'672'：", before)) return;
        // A unit with no earlier period has nothing to be compared with, so only its window is
        // skipped, whereas a failed query ends the whole list.
        if (before.empty()) continue;
        windows.push_back({"3", before + "-" + bounds.ends[k]});
    }
}

// The periods of a window counted from the latest period, as a SELECT of the period column.
std::string CountedWindowSelect(const ListViewField& field, const std::string& kind, std::int16_t count,
                                const std::string& m) {
    const std::string& pc = field.period_column;
    const std::string& view = field.view;
    const std::string latest = SqlTextValue(field.latest_period);
    const std::string condition = IndexStockCondition(field, "");
    // A change over n periods spans n + 1 of them, so one more is selected. Each variant groups by
    // the period, which makes TOP count distinct periods and not the rows of single codes.
    const std::string top = std::to_string(count + 1);
    const long long skipped = vb::CLng(vb::Val(m));
    const std::string column = view + ".[" + pc + "]";
    if (kind == "5") {
        // The forward window starts one period before the latest one, so that this period serves
        // as the base. With periods numbered 1 to 9, latest 5 and count 2, it selects 4, 5 and 6.
        const std::string before =
            "(SELECT MAX(" + pc + ") AS 日期 FROM " + view + " WHERE " + pc + " < '" + latest + "' " + condition + ")";
        return "select TOP " + top + " " + pc + " from  " + view + " where " + pc + ">= " + before + " GROUP BY " + pc +
               " order by " + pc + " ASC ";
    }
    if (kind == "4") {
        // The first m periods, starting from the one before the latest, are skipped, and the
        // window begins after them. With latest 5, m = 2 and count 2, periods 4 and 5 are skipped
        // and 6, 7 and 8 are selected.
        const std::string before =
            "(SELECT MAX(" + pc + ") FROM " + view + " WHERE " + pc + " < '" + latest + "' " + condition + ")";
        return "SELECT TOP " + top + "  " + column + " From " + view + " WHERE (" + column +
               " > ( select MAX([幾天前日期].[" + pc + "]) from (select top " + std::to_string(skipped) + "  " +
               column + "  from " + view + "    where " + pc + ">=" + before + "  GROUP BY  " + column + " order by " +
               column + "  ASC)[幾天前日期] )) GROUP BY " + column + " ORDER BY " + column + " ASC ";
    }
    if (kind == "2") {
        // Going backwards, the m + 1 latest periods are taken and the earliest of them becomes the
        // newest end. With latest 5, m = 2 and count 1, they are 5, 4 and 3, so the window is 3
        // and 2.
        return "SELECT TOP " + top + "  " + column + " From " + view + " WHERE (" + column +
               " <= ( select min([幾天前日期].[" + pc + "]) from (select top " + std::to_string(skipped + 1) + "  " +
               column + "  from " + view + "    where " + pc + "<=" + "'" + latest + "' " + condition + "  GROUP BY  " +
               column + " order by " + column + "  desc)[幾天前日期] )) GROUP BY " + column + " ORDER BY " + column +
               " DESC ";
    }
    // The remaining kinds count back from the latest period itself: latest 5 and count 3 select 5,
    // 4, 3 and 2, a change from 2 to 5.
    return "select TOP " + top + " " + pc + " from  " + view + " where " + pc + "<='" + latest + "' " + condition +
           " GROUP BY " + pc + " order by " + pc + " DESC ";
}

// The ends of a window counted from the latest period; false when a query failed.
bool CountedEnds(const ListViewField& field, const ListViewWindow& window, WindowEnds& ends) {
    // Only kinds "2" and "4" carry an offset, written as count^offset: "3^2" is split into count 3
    // and offset 2. For the other kinds the whole text is the count.
    const bool with_offset = window.kind == "2" || window.kind == "4";
    const std::vector<std::string> parts = vb::Split(window.text, "^");
    const std::string count_text = with_offset ? EntryOf(parts, 0) : window.text;
    const std::string n = CountLabel(count_text);
    const std::string m = EntryOf(parts, 1);
    const std::string& unit = field.unit;
    if (window.kind == "5")
        ends.label = "後" + n + unit;
    else if (window.kind == "4")
        ends.label = m + unit + "後" + n + unit;
    else if (window.kind == "2")
        ends.label = m + unit + "前" + n + unit;
    else
        ends.label = "近" + n + unit;
    const std::string periods = CountedWindowSelect(field, window.kind, WindowCount(count_text), m);
    const std::string& pc = field.period_column;
    // The same selection is wrapped twice, once for its newest and once for its oldest period. If
    // the first query fails, the second is not sent.
    return QueryPeriod("select max([" + pc + "]) as 最大日期 from (" + periods + ") as [選出的日期]", "錯誤'232'：",
                       ends.to) &&
           QueryPeriod("select min([" + pc + "]) as 最小日期 from (" + periods + ") as [選出的日期]", "錯誤'233'：",
                       ends.from);
}

// The ends of a range or list window; an open end is the table's first or latest period.
bool RangeEnds(const ListViewField& field, const ListViewWindow& window, WindowEnds& ends) {
    // A hyphen anywhere makes the text a range; otherwise it is a comma list. Only the first and
    // last pieces count, so "a,b,c" gives a and c, and a single period becomes both ends.
    const std::vector<std::string> parts = vb::Split(window.text, vb::InStr(window.text, "-") > 0 ? "-" : ",");
    const std::string first = EntryOf(parts, 0);
    const std::string last = parts.empty() ? std::string() : parts.back();
    if (!first.empty() && !last.empty()) {
        // The ends are put in order here, so a window written newest first still gives a change
        // from the earlier to the later period.
        ends.from = EarlierPeriod(first, last);
        ends.to = LaterPeriod(first, last);
        ends.label = ends.from + "~" + ends.to;
        return true;
    }
    const std::string& pc = field.period_column;
    const std::string& view = field.view;
    std::string from_label = first;
    std::string to_label = last;
    ends.from = first;
    ends.to = last;
    if (first.empty()) {
        if (!QueryPeriod("select top 1 " + pc + " from  " + view + " order by " + pc, "錯誤'230'：", ends.from))
            return false;
        from_label = "以前";
    }
    if (last.empty()) {
        // An open end stops at the field's latest period, which was looked up for the selected
        // date, so later periods in the table do not enter the change.
        if (!QueryPeriod("select top 1 " + pc + " from  " + view + " where " + pc + "<='" +
                             SqlTextValue(field.latest_period) + "' order by " + pc + " DESC ",
                         "錯誤'231'：", ends.to))
            return false;
        to_label = "以來 ";
    }
    ends.label = from_label + "~" + to_label;
    return true;
}

// " where period in (the 60 latest periods up to `bound`) ", the window of a latest-per-code join.
std::string LatestWindow(const ListViewField& field, const std::string& bound) {
    const std::string& pc = field.period_column;
    return " where " + pc + " in (select top 60 " + pc + " from " + field.view + " WHERE " + pc + "<='" +
           SqlTextValue(bound) + "' GROUP BY " + pc + " ORDER BY " + pc + " DESC) ";
}

// The join giving each code its second-latest period among the 60 latest up to the window's end.
std::string SecondLatestJoin(const ListViewBuild& build, const ListViewField& field, const std::string& window) {
    const std::string& code = build.source.code_column;
    const std::string& view = field.view;
    const std::string& pc = field.period_column;
    // This works from the inside out: first each code's latest period within the window, then the
    // greatest period before that one, then the field's value there. A code with the periods 5, 3
    // and 2 gets 3. A code with a single period finds no earlier one, its joined value stays NULL,
    // and so does its change. The window limits only the innermost step.
    return " LEFT OUTER JOIN (SELECT 代號次新日期." + code + "," + view + ".[" + SqlBracketName(field.name) + "]" +
           " FROM (SELECT 代號最新日期." + code + ",MAX(" + view + "." + pc + ") AS 次大日期 FROM " + " (SELECT " +
           code + ",MAX(" + pc + ") AS 最大日期 FROM " + view + window + " GROUP BY " + code + ") as [代號最新日期] " +
           " LEFT OUTER JOIN " + view + " ON 代號最新日期." + code + " = " + view + "." + code +
           " AND 代號最新日期.最大日期 > " + view + "." + pc + " GROUP BY 代號最新日期." + code +
           ") as [代號次新日期] " + " LEFT OUTER JOIN " + field.source_sql + " " + view + " ON 代號次新日期." + code +
           " = " + view + "." + code + " AND 代號次新日期.次大日期 = " + view + "." + pc + build.JoinTail();
}

// The change from join `from_join` to join `to_join`, rounded to the build's decimals.
std::string ChangeExpression(const ListViewBuild& build, const ListViewField& field, bool percentage) {
    const std::string f = "[" + SqlBracketName(field.name) + "]";
    // This has to be called after the newer end's join has advanced the number and before the
    // older end's join does: the newer end is then the previous number, and the older end is the
    // current one, whose join is written next.
    const std::string from = "[" + std::to_string(build.n) + "]." + f;
    const std::string to = "[" + std::to_string(build.n - 1) + "]." + f;
    const std::string decimals = std::to_string(build.decimals);
    if (!percentage) return " round((" + to + " - " + from + ")," + decimals + ")  ";
    // Dividing by the absolute base keeps the sign of the movement: from -50 to 25 gives 75*100/50
    // = 150. A base of zero or NULL gives NULL instead of a division error. The casts keep integer
    // columns from being divided as integers.
    return " CASE WHEN (" + from + ")<>0 THEN round((cast(" + to + " as decimal(32,6)) - cast(" + from +
           " as decimal(32,6)))*100/abs(cast(" + from + " as decimal(32,6)))," + decimals + ") ELSE NULL END ";
}

}  // namespace

void AddChangeColumns(ListViewBuild& build, const ListViewField& field) {
    const ChangeCode& code = CodeEntry(kCodes, field.processing_code);
    std::vector<ListViewWindow> windows;
    ConvertedWindowSpec spec;
    if (!code.converted) {
        // A code without conversion has exactly one window, the field's own, with its kind and
        // text unchanged.
        windows.push_back({field.window_kind, field.window_text});
    } else {
        spec = ParseConvertedWindow(field);
        ConvertedWindows(build, field, code, spec.count, spec.offset, spec.from, spec.to, windows);
    }
    const std::string& code_column = build.source.code_column;
    const std::string word = code.percentage ? "差幅(%):" : "差額:";
    const std::string name = SqlBracketName(field.name);
    for (std::size_t k = 0; k < windows.size(); ++k) {
        const ListViewWindow& window = windows[k];
        WindowEnds ends;
        // A failed lookup stops here, before this window has added a join, so the columns of
        // earlier windows remain complete.
        if (!(window.kind == "3" ? RangeEnds(field, window, ends) : CountedEnds(field, window, ends))) return;
        std::string label = ends.label;
        if (code.converted && build.mode_word == "前後關係") {
            // For an overall code the label describes the whole span by its count; otherwise it
            // describes the place of the pair in the list, starting from 0.
            const std::int16_t relation_count = code.overall ? spec.count : static_cast<std::int16_t>(k);
            label =
                conditions::GFunStr_PeriodRelationText(build.mode_word, field.window_kind, relation_count, spec.offset,
                                                       field.conversion_unit, build.label, field.processing_code);
        }
        if (field.latest_per_code) label += "各代號最新一期";

        const std::string& pc = field.period_column;
        if (field.latest_per_code) {
            build.joins += LatestPerCodeJoin(build, field, LatestWindow(field, ends.to));
        } else {
            const std::string number = std::to_string(build.n);
            build.joins += " LEFT OUTER JOIN (SELECT " + code_column + ",[" + name + "] From " + field.source_sql +
                           " " + field.view + " WHERE (" + pc + " = ('" + SqlTextValue(ends.to) + "'))) [" + number +
                           "] ON " + build.source.alias + "." + code_column + "=[" + number + "]." + code_column + " ";
        }
        // Each window takes two join numbers. If none is left for the older end, the function
        // returns before adding the column, because its expression would refer to a join that does
        // not exist.
        if (!build.AdvanceJoin()) return;

        const std::string change = ChangeExpression(build, field, code.percentage);
        build.label = label + word;
        build.AddColumn(field, static_cast<int>(k), change, build.label + field.name);

        if (!field.latest_per_code) {
            build.joins += " LEFT OUTER JOIN (SELECT " + code_column + ",[" + name + "] From " + field.source_sql +
                           " " + field.view + " WHERE (" + pc + " = ('" + SqlTextValue(ends.from) + "'))" +
                           build.JoinTail();
        } else if (window.kind != "3" && CountLabel(EntryOf(vb::Split(window.text, "^"), 0)) == "1") {
            // With a count of 1 the older value is the code's own previous period. Suppose the
            // table's ends are 10 and 9 and a code last has rows at 8 and 5: bounding by 9 would
            // find 8 for both ends and show no change, while this join compares 8 with 5.
            build.joins += SecondLatestJoin(build, field, LatestWindow(field, ends.to));
        } else {
            // For wider windows and for ranges, each code's latest row up to the older end serves
            // as the base.
            build.joins += LatestPerCodeJoin(build, field, LatestWindow(field, ends.from));
        }
        if (!build.AdvanceJoin()) return;
    }
}

}  // namespace qv::screening
