// Increase and decrease conditions over a chain of periods (see period_increase.h).
#include "screening/period_increase.h"

#include <vector>

#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "screening/category_codes.h"
#include "screening/field_periods.h"
#include "screening/field_settings.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

// One step of the chain: table `i` (the newer period) against table `j` (the older one).
std::string StepTest(bool increase, bool percent, const std::string& field, int i, const std::string& value) {
    // The tables are numbered from the newest period back, so the higher number is the older
    // period.
    const std::string newer = "cast([" + std::to_string(i) + "].[" + field + "] as real)";
    const std::string older = "cast([" + std::to_string(i + 1) + "].[" + field + "] as real)";
    if (!percent) {
        // The test is strict, so a change exactly equal to the value fails. For a decrease `value`
        // arrives negated: from 12 to 6 with a compare value of 5 becomes -6 < -5 and passes.
        return " (" + newer + " - " + older + (increase ? " > " : " < ") + value + ") ";
    }
    // From 80 to 60 is -20*100/80 = -25, which passes a decrease of 20 as -25 < -20. The absolute
    // divisor keeps the direction right for negative older values, and an older value of 0 yields
    // NULL, so the step is not met.
    return " CASE WHEN (" + older + ")<>0 THEN ((((" + newer + ") - (" + older + "))*100)/" + (increase ? "" : " ") +
           "abs(" + older + "))" + (increase ? "  ELSE" : " ELSE") + " NULL END " + (increase ? "> " : "< ") + value;
}

}  // namespace

bool FunBool_IsIncreaseDecrease(const std::string& op) {
    return op == "增" || op == "減";
}

std::string FunStr_IncreaseDecreaseSql(const FieldConditionArgs& args, const FieldFrame& frame) {
    const bool increase = args.Str_比較方式 == "增";
    const std::string& unit = args.Str_比較單位;
    if (unit != "絕對值" && unit != "百分比") {
        throw FieldConditionRefusal(kFieldSettingError, "比較單位不明：" + unit);
    }
    // Users give the size of a fall as a plain number, while StepTest compares signed changes.
    const std::string value =
        increase ? FunStr_CheckedNumber(frame.CompareValue) : FunStr_NegatedNumber(frame.CompareValue);
    const std::string& word = frame.CodeWord;
    const std::string& column = frame.PeriodColumn;
    const std::string& view = frame.View;
    const std::string field = foundation::SqlBracketName(args.Str_欄位名稱一);
    // Common start of each chain table. Every entry of `tables` adds its period and ends in an
    // open " [", which the loop below closes with the table's number.
    const std::string select = "(SELECT " + column + "," + word + ",[" + field + "] From " + frame.SourceSql + " " +
                               view + " WHERE (" + column + " = ";
    const bool listed = args.Str_期間種類 != "1" && args.Str_期間種類 != "2";

    std::vector<std::string> tables;
    if (listed) {
        const std::vector<std::string> periods = FunAry_LiteralPeriods(args.Str_期間);
        for (const std::string& period : periods) tables.push_back(select + period + ")) [");
        // The last listed period needs an older one to be compared with, so the engine looks up
        // the newest period below it. Two listed periods thus give three tables and two steps.
        tables.push_back(select + "(select top 1 " + column + " from " + view + " where " + column + "<" +
                         periods.back() + " order by " + column + " desc ))) [");
    } else {
        // One more period than this is requested below, so 32766 is the largest count accepted and
        // 32767, the top of a signed 16-bit number, the largest requested.
        if (args.Int_期間數目 >= 32767) {
            throw FieldConditionRefusal(kFieldSettingError, "期間數目過大：" + std::to_string(args.Int_期間數目));
        }
        const PeriodQueryBlanks blanks = increase ? PeriodQueryBlanks{3, 3, 3, 3} : PeriodQueryBlanks{4, 3, 4, 3};
        const std::string sql = FunStr_PeriodListSql(args, frame, args.Int_期間數目 + 1, blanks);
        const std::vector<std::string> periods = FunAry_QueryPeriods(sql, increase ? "錯誤'306'：" : "錯誤'308'：");
        // Periods compare as text here. At least one must not lie after the effective date, and an
        // empty query result fails the same test, so `tables` is never empty past this point.
        bool any_not_after = false;
        for (const std::string& period : periods) any_not_after = any_not_after || period <= frame.EffectiveDate;
        if (!any_not_after) return {};
        for (const std::string& period : periods) tables.push_back(select + FunStr_PeriodLiteral(period) + ")) [");
    }

    std::string joins, tests;
    // Counts from 1 so that k is also the alias of the table.
    for (std::size_t k = 1; k <= tables.size(); ++k) {
        ui::Yield();
        const std::string number = std::to_string(k);
        if (k > 1) {
            joins += " left outer join ";
            // Table k closes the step from k - 1: at k = 2 the test sets [1] against [2].
            tests += StepTest(increase, unit == "百分比", field, static_cast<int>(k - 1), value);
        }
        joins += tables[k - 1] + number + "]";
        // All tables join to [1], so a code missing from the newest period is not returned, while
        // one missing from an older period has NULL there and fails that step.
        if (k > 1) joins += " on [1]." + word + "=[" + number + "]." + word + " ";
        // With four tables the tests arise at k = 2, 3 and 4, and the join word follows only the
        // first two.
        if (k > 1 && k < tables.size()) tests += FunStr_JoinWord(args.Str_期間計算方式);
    }

    const std::string& candidates = Screening().CandidateCodeList;
    std::string sql = "select  [1]." + word + "   from " + joins + (listed && increase ? "  " : " ");
    sql += FunStr_CodeTableJoin(args, frame, "[1]");
    // The steps are bracketed together so that an "or" among them cannot bypass the filters
    // appended below.
    sql += " where ((" + tests + "))";
    if (!candidates.empty()) {
        sql += " and  " + std::string(increase ? "   " : "    ") + "[1].[" + word + "] in (" + candidates + ")";
    }
    // A single event keeps to its own code, whether the field rose or fell.
    if (args.Str_哪一面 == "8") {
        sql += " and [1].[" + word + "] in (" + FunStr_EventCodeLiteral(args) + ") ";
    }
    return sql + "  ORDER BY  [1]." + word;
}

}  // namespace qv::screening
