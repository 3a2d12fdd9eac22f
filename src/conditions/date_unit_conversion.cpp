// Period-unit conversion: the TOP-bounded period query, the regrouping through the call's scratch
// table, and the walk that keeps one representative value per period.
#include "conditions/date_unit_conversion.h"

#include <string_view>
#include <vector>

#include "catalogue/sample_temp_table.h"
#include "conditions/scratch_table_save.h"
#include "foundation/date_texts.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/scratch_tables.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::conditions {
namespace {

using foundation::SqlTextValue;

// Up to this many indicator codes are written into the statement; more go through the sample table.
constexpr std::size_t kInlineCodeLimit = 5001;

// The date arithmetic unit, the grouping part and the most table periods one unit can hold.
struct UnitParameters {
    std::string interval;
    // For weeks the DATENAME part; for the other units the length of the left() prefix that
    // groups: 6 keeps "202403", 4 keeps "2024".
    std::string part;
    long long multiplier = 0;
};

bool IsPlainUnit(std::string_view unit) {
    return unit == "週" || unit == "月" || unit == "季" || unit == "年";
}

bool IsWholeUnit(std::string_view unit) {
    return unit == "整週" || unit == "整月" || unit == "整季" || unit == "整年";
}

bool IsCountedKind(std::string_view kind) {
    return kind == "1" || kind == "2" || kind == "3" || kind == "4" || kind == "5";
}

bool Ascending(std::string_view kind) {
    return kind == "4" || kind == "5";
}

UnitParameters UnitOf(const DateUnitRequest& request) {
    if (request.keep) return {"", "", 1};
    const std::string& unit = request.unit;
    const std::string& pc = request.period_column;
    if (unit == "週" || unit == "整週") return {"ww", "week", 7};
    if (unit == "月" || unit == "整月") return {"m", "6", 31};
    if (unit == "季" || unit == "整季") return {"q", "4", pc == "日期" ? 93 : pc == "年月" ? 3 : 0};
    if (unit == "年" || unit == "整年")
        return {"yyyy", "4", pc == "日期" ? 366 : pc == "年月" ? 12 : pc == "年季" ? 4 : 0};
    return {};
}

// The number of periods the walk keeps (-1 for a marker kind).
long long PeriodBudget(const DateUnitRequest& request) {
    if (!IsCountedKind(request.kind)) return -1;
    // Here the walk itself passes over the offset periods, so they must fit in the budget: kind
    // "2" with count 3 and offset 2 walks 5. With keep, the period query skips them, and for whole
    // units after a date the offset goes into the first boundary.
    const bool adds_offset =
        !request.keep && (request.kind == "2" || (request.kind == "4" && IsPlainUnit(request.unit)));
    return adds_offset ? static_cast<long long>(request.count) + request.offset : request.count;
}

// `date` moved by `number` intervals, as a compact date text.
std::string MovedDate(const std::string& date, const std::string& interval, double number) {
    const std::string text = foundation::GFunStr_FormatDateText(date, true);
    return foundation::GFunStr_NormalizeDate(vb::DateAdd(interval, number, vb::Variant(text)));
}

// Each entry of a comma list between single quotes, its quotes doubled: "a,b" gives "'a','b'".
std::string QuotedList(const std::string& comma_list) {
    // Escaping comes first; done after the split it would double the separating quotes as well.
    return "'" + vb::Replace(SqlTextValue(comma_list), ",", "','") + "'";
}

std::vector<std::string> CodesOf(const DateUnitRequest& request) {
    if (request.code_column.empty() || request.indicator_codes.empty()) return {};
    return vb::Split(request.indicator_codes, ",");
}

// The code test of the two sub-selects that find the offset period.
std::string InnerCodeCondition(const DateUnitRequest& request) {
    if (request.code_column.empty() || request.indicator_codes.empty()) return {};
    const std::string& codes = request.indicator_codes;
    if (vb::InStr(codes, ",") > 0) return " and " + request.code_column + " IN(" + QuotedList(codes) + ") ";
    return " and " + request.code_column + "='" + SqlTextValue(codes) + "' ";
}

// " where <date test> <code test>"; the code test opens the clause itself when there is no date test.
std::string InnerWhere(const std::string& date_test, const std::string& code_test) {
    if (!date_test.empty()) return " where " + date_test + code_test;
    if (code_test.empty()) return {};
    return " where " + code_test.substr(std::string_view(" and ").size());
}

std::string CodeFilter(const DateUnitRequest& request) {
    const std::vector<std::string> codes = CodesOf(request);
    const std::string& column = request.code_column;
    if (codes.empty()) return request.view == "sysdbase" ? " AND 股票代號='TWA00' " : "";
    if (codes.size() == 1) return " and " + column + "='" + SqlTextValue(codes[0]) + "' ";
    if (codes.size() <= kInlineCodeLimit) return " and " + column + " IN(" + QuotedList(request.indicator_codes) + ") ";
    // Filling the table is a side effect of building the text, so it must hold these codes until
    // the statement has run. 5001 codes still go inline, 5002 come here.
    catalogue::Sub_FillSampleTempTableTimed(codes);
    return " and " + column + " IN (SELECT ID FROM [" +
           foundation::SqlBracketName(catalogue::FunStr_SampleTempTableName()) + "]) ";
}

std::string KindCondition(const DateUnitRequest& request, const UnitParameters& unit) {
    const std::string& pc = request.period_column;
    const std::string& kind = request.kind;
    const std::string start = SqlTextValue(request.start_date);
    const bool has_start = !request.start_date.empty();
    // Regrouped periods can be counted only after grouping, so for kind "2" just the upper bound
    // is set and the walk skips the offset.
    if (kind == "1" || (kind == "2" && !request.keep)) return has_start ? " and " + pc + "<='" + start + "' " : "";
    // The sub-select finds the limit period. Back with offset 2, it lists the 3 newest periods up
    // to the start, and their minimum is the period two back, which "<=" includes. Forward with
    // offset 2, it lists the first 2 from the start, and ">" their maximum begins at the third.
    if (kind == "2" || (kind == "4" && request.keep)) {
        const bool back = kind == "2";
        const std::string date_test = has_start ? pc + (back ? "<='" : ">='") + start + "' " : "";
        const long long top = back ? request.offset + 1LL : request.offset;
        return " and ([" + pc + (back ? "] <= ( select min" : "] > ( select MAX") + "([幾天前日期].[" + pc +
               "]) from (select top " + std::to_string(top) + "  [" + pc + "]  from " + request.view +
               InnerWhere(date_test, InnerCodeCondition(request)) + " GROUP BY  [" + pc + "] order by [" + pc + "]  " +
               (back ? "desc" : "ASC") + ")[幾天前日期] )) ";
    }
    if (kind == "3") {
        if (vb::InStr(request.date_spec, "-") == 0)
            return " and " + pc + " in (" + QuotedList(request.date_spec) + ") ";
        // An open bound ("以前", "以來" or nothing) is left out and only noted to the logging hook.
        const std::string& computer = foundation::Context().ComputerName;
        std::string condition;
        if (has_start && request.start_date != "以前")
            condition += " and " + pc + ">='" + start + "' ";
        else
            foundation::Sub_ExcelLog("LogNo002", computer);
        if (!request.end_date.empty() && request.end_date != "以來")
            condition += " and " + pc + "<='" + SqlTextValue(request.end_date) + "' ";
        else
            foundation::Sub_ExcelLog("LogNo001", computer);
        return condition;
    }
    // Reads from one unit earlier so that the anchor's own period is complete before grouping; the
    // HAVING of DateUnitRegroupQuery drops the period before it. For 月, a start of 20240315 reads
    // from 20240215. The cut to the start's length keeps the comparison in the same text form.
    if (kind == "5" && !request.keep && IsPlainUnit(request.unit) && has_start) {
        const std::string moved = MovedDate(request.start_date, unit.interval, -1);
        return " and " + pc + ">='" + SqlTextValue(vb::Left(moved, vb::Len(request.start_date))) + "' ";
    }
    return has_start ? " and " + pc + ">='" + start + "' " : "";
}

std::string OrderWord(const DateUnitRequest& request) {
    return Ascending(request.kind) ? " ASC" : " DESC";
}

std::string TopCount(const DateUnitRequest& request, const UnitParameters& unit) {
    if (request.kind == "3") return " 100 percent ";
    const long long budget = PeriodBudget(request);
    // One unit holds at most `multiplier` table periods: the latest 3 months of 日期 need 3 * 31 =
    // 93 rows. The ascending kinds multiply by the budget once more, giving 279 for the same
    // numbers.
    long long count = budget * unit.multiplier;
    if (Ascending(request.kind) && !request.keep) count *= budget;
    return std::to_string(count);
}

}  // namespace

std::string DateUnitScratchTableName() {
    return foundation::HostScratchTableName("轉換日期單位");
}

std::string DateUnitPeriodQuery(const DateUnitRequest& request) {
    const std::string& pc = request.period_column;
    // A marker kind only asks whether that one period occurs, so the answer is the marker or
    // nothing.
    if (!IsCountedKind(request.kind))
        return "select top 1 " + pc + " from " + request.view + " where " + pc + "='" + SqlTextValue(request.marker) +
               "'";
    const UnitParameters unit = UnitOf(request);
    // Grouping by the period column makes TOP count distinct periods instead of rows. The test
    // against '' also gives the clause a first condition, to which the fragments starting with "
    // and " can be added.
    return "select top " + TopCount(request, unit) + " " + pc + " from " + request.view + " WHERE " + pc + "<>'' " +
           KindCondition(request, unit) + CodeFilter(request) + " group by " + pc + " order by " + pc +
           OrderWord(request);
}

// The statement that regroups the scratch table `table` into the request's unit.
std::string DateUnitRegroupQuery(const DateUnitRequest& request, const std::string& table) {
    const UnitParameters unit = UnitOf(request);
    const std::string& pc = request.period_column;
    const std::string& r = request.representative;
    const std::string source = "[" + foundation::SqlBracketName(table) + "]";
    const std::string order = " order by " + pc + OrderWord(request);
    const std::string start = SqlTextValue(request.start_date);
    if (request.unit == "週") {
        // DATENAME numbers weeks within a year, so a week across New Year gives two rows, such as
        // week 53 of 2024 and week 1 of 2025. The walk in GFunStr_ConvertDateUnit reads this
        // second column to join them again.
        if (request.kind != "5")
            return "select " + r + "(" + pc + ") as " + pc + ",一年中之週 from (SELECT " + pc + ",DATENAME(" +
                   unit.part + ", " + pc + ") AS 一年中之週 FROM " + source +
                   ") as [轉換日期單位] group by 一年中之週,left(" + pc + ",4)  " + order;
        // Padding to two digits lets the keys compare as text: week 9 becomes 202409 and stays
        // below 202410.
        const std::string week_key = "left(" + pc + ",4)+RIGHT('0'+一年中之週,2)";
        return "select " + r + "(" + pc + ") as 日期 , " + week_key + " AS 一年中之週  From (SELECT " + pc +
               ",DATENAME(" + unit.part + "," + pc + ") AS 一年中之週 FROM " + source +
               ") as [轉換日期單位]  group by " + week_key + "  having " + week_key + " >=  left('" + start +
               "',4)+RIGHT('0' + DATENAME(" + unit.part + ",'" + start + "'),2)" + order;
    }
    if (request.unit == "月" || request.unit == "季" || request.unit == "年") {
        std::string sql = "select " + r + "(" + pc + ") as " + pc + " FROM " + source + " ";
        const std::string prefix = "left(" + pc + "," + unit.part + ")";
        if (request.kind != "5") {
            sql += " group by " + prefix;
            // Integer division turns the month into its quarter: 04 and 06 give 2, 07 gives 3.
            if (request.unit == "季") sql += ", (SUBSTRING(" + pc + ",5,2) + 2) / 3";
        } else if (request.unit == "季") {
            const std::string quarter = " DATEPART(" + unit.interval + ", CASE WHEN LEN(" + pc + ") = 6 THEN " + pc +
                                        "+'01' WHEN LEN(" + pc + ") = 4 then " + pc + "+ '0101' ELSE " + pc + " END ) ";
            // Moving by 0 intervals only normalises the start into a full date that DATEPART can
            // read.
            const std::string anchor =
                request.start_date.empty() ? "" : SqlTextValue(MovedDate(request.start_date, unit.interval, 0));
            const std::string key = prefix + " + '0'+ CAST( " + quarter + " AS varchar(1)) ";
            sql += " group by " + key + "Having " + key + ">=  left('" + start + "'," + unit.part +
                   ") + '0'+ CAST( DATEPART(" + unit.interval + ",'" + anchor + "') AS varchar(1)) ";
        } else {
            sql += " group by " + prefix + " having " + prefix + " >= left('" + start + "'," + unit.part + ") ";
        }
        return sql + order;
    }
    // Whole units do not follow the calendar, so the statement only sorts their values and the
    // walk lays the boundaries.
    return "select " + pc + " FROM " + source + order;
}

std::string GFunStr_ConvertDateUnit(const DateUnitRequest& request) {
    const UnitParameters unit = UnitOf(request);
    const bool regroup = !request.keep && IsCountedKind(request.kind);
    std::string final_sql = DateUnitPeriodQuery(request);
    if (regroup) {
        const std::string table = DateUnitScratchTableName();
        // The scratch table must be replaced before the regroup statement reads it. A table keeps
        // no row order, hence the ORDER BY in the second statement as well.
        FunBool_SaveQueryToTable(table, final_sql, "取代", "錯誤'222'：");
        final_sql = DateUnitRegroupQuery(request, table);
    }
    auto recordset = foundation::FunRs_Execute(final_sql, "錯誤'221'：");
    if (!foundation::QueryRunner().QueryOk) return {};
    if (!recordset || recordset->State() != ado::adStateOpen) return {};

    const std::string& kind = request.kind;
    const std::string& r = request.representative;
    const long long budget = PeriodBudget(request);
    const long long offset = request.offset;
    const bool regrouping_after = kind == "4" && !request.keep;
    const bool whole = IsWholeUnit(request.unit);
    const bool weekly = request.unit == "週";
    std::string list;
    const auto append = [&list](const std::string& value) { list += value + ","; };
    std::string pending;
    std::string boundary;
    long long i = regrouping_after ? 1 : 0;

    if (!recordset->Eof()) {
        const std::string first = vb::TextOf(recordset->Fields(0L).Value());
        boundary = first;
        // Kind "4" starts behind the offset. With a first value of 20240102, 整月 and offset 2,
        // "Min" waits for 20240302, where the wanted period begins, and "Max" for 20240402, where
        // it has ended.
        if (whole && kind == "4") boundary = MovedDate(first, unit.interval, offset + (r == "Min" ? 0 : 1));
    }
    bool exhausted = recordset->Eof();
    while (!recordset->Eof()) {
        if (i == budget || (regrouping_after && i > budget)) break;
        const std::string v = vb::TextOf(recordset->Fields(0L).Value());
        bool take = true;
        bool stop = false;
        if (weekly) {
            // Newest first, a week 1 row may be the later half of a week whose earlier half is the
            // next row. "Max" takes it at once; "Min" holds it until that row is known.
            if (vb::Trim(vb::TextOf(recordset->Fields(1L).Value())) == "1") {
                pending = v;
                take = r != "Min";
            } else if (!pending.empty()) {
                const vb::Variant newer(foundation::GFunStr_FormatDateText(pending, true));
                const vb::Variant older(foundation::GFunStr_FormatDateText(v, true));
                // Two halves of one week show a falling weekday and fewer than six days between
                // them: Friday 20250103 against Tuesday 20241231 gives 6 - 3 > 0 and 3 days.
                const bool one_week =
                    vb::Weekday(newer) - vb::Weekday(older) > 0 && vb::DateDiff("d", older, newer) < 6;
                if (one_week) {
                    take = r != "Max";
                } else if (r == "Min") {
                    // These are two separate weeks, so the held one is settled first: skipped
                    // while within the offset of kind "2", otherwise listed. If it fills the
                    // budget, the current row is no longer taken.
                    if (!(kind == "2" && !request.keep && i + 1 <= offset)) append(pending);
                    if (budget == i + 1)
                        stop = true;
                    else
                        ++i;
                }
                pending.clear();
            }
        } else if (whole) {
            take = false;
            bool appended_self = false;
            if (kind == "4" || kind == "5") {
                // The boundary is cut to the length of v because "202403" sorts before "20240301"
                // as text and would otherwise miss its own boundary.
                if (v >= vb::Left(boundary, vb::Len(v))) {
                    boundary = MovedDate(boundary, unit.interval, 1);
                    // Walking upwards, the value that crosses is the earliest of its period, while
                    // the latest of the period before is the pending value.
                    if (r == "Min") {
                        append(v);
                        appended_self = true;
                    } else if (!pending.empty() && (kind == "4" || i >= offset)) {
                        append(pending);
                    }
                    ++i;
                }
            } else if (v <= boundary) {
                // Walking downwards, the crossing value is the latest of its period. From 20240531
                // in 整週 the next boundary is 20240524, so "Min" gets the last value seen above
                // that date.
                boundary = MovedDate(boundary, unit.interval, -1);
                if (r == "Min") {
                    if (!pending.empty()) {
                        if (!(kind == "2" && i < offset)) append(pending);
                        ++i;
                    }
                } else {
                    take = true;
                }
            }
            if (!appended_self) pending = v;
        }
        if (stop) break;
        if (take) {
            // Skipped periods still raise i. Kind "2" with offset 2 and budget 5 passes over i = 0
            // and 1, then appends at 2, 3 and 4.
            if (regrouping_after && IsPlainUnit(request.unit)) {
                if (i > offset) append(v);
            } else if ((kind != "4" && kind != "2") || request.keep || i + 1 > offset) {
                append(v);
            }
            ++i;
        }
        recordset->MoveNext();
        exhausted = recordset->Eof();
    }
    // Downwards, the value pending at the end of the rows is the earliest of a period that no
    // later row closed, so it still has to be listed. Leaving the loop by a break does not set
    // `exhausted`, and the pending value is then dropped.
    if (exhausted && (weekly || whole) && r == "Min" && !pending.empty() && kind != "4" && kind != "5") {
        ++i;
        if (kind != "2" || request.keep || offset < i) append(pending);
    }
    if (!list.empty()) list.pop_back();
    foundation::Sub_CloseRecordset(recordset);
    return list;
}

}  // namespace qv::conditions
