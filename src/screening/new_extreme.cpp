// New-high and new-low conditions (see new_extreme.h).
#include "screening/new_extreme.h"

#include <vector>

#include "foundation/sql_text.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/text.h"
#include "screening/category_codes.h"
#include "screening/field_periods.h"
#include "screening/field_settings.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

// What the two operators write differently.
struct ExtremeWords {
    std::string Aggregate;  // MAX or min
    std::string Suffix;     // of the extreme column
    std::string PeriodTag;
    PeriodQueryBlanks Blanks;
    // The first is used for listed periods, the second for periods found by the query.
    WindowQueryForm ListWindow, PeriodWindow;
    std::string CandidateLead;
};

// Both word sets are built once, on the first call, and live on, so the returned reference stays
// valid.
const ExtremeWords& Words(bool high) {
    static const ExtremeWords kHigh{"MAX",
                                    "最大",
                                    "錯誤'302'：",
                                    {2, 2, 4, 4},
                                    {"SELECT MIN([", "]) as MIN FROM (SELECT  ", ")[最小日期] "},
                                    {" SELECT MIN([", "]) as MIN FROM (SELECT  ", ")[最小日期]  "},
                                    "    "};
    static const ExtremeWords kLow{"min",
                                   "最小",
                                   "錯誤'304'：",
                                   {3, 3, 4, 2},
                                   {"  SELECT  MIN([", "]) as MIN FROM (SELECT  ", ")[最小日期]  "},
                                   {" SELECT  MIN([", "]) FROM (SELECT  ", ")[最小日期] "},
                                   "   "};
    return high ? kHigh : kLow;
}

}  // namespace

bool FunBool_IsNewExtreme(const std::string& op) {
    return op == "新高" || op == "新低";
}

std::string FunStr_NewExtremeSql(const FieldConditionArgs& args, const FieldFrame& frame) {
    // Anything other than "新高" is handled as a new low here, so callers have to ask
    // FunBool_IsNewExtreme first.
    const ExtremeWords& words = Words(args.Str_比較方式 == "新高");
    const std::string& word = frame.CodeWord;
    const std::string& column = frame.PeriodColumn;
    const std::string& view = frame.View;
    const std::string field = foundation::SqlBracketName(args.Str_欄位名稱一);
    const long window = FunLng_CheckedCount(frame.CompareValue);
    const bool listed = args.Str_期間種類 != "1" && args.Str_期間種類 != "2";

    std::vector<std::string> dates;
    if (listed) {
        dates = FunAry_ListedPeriods(args.Str_期間);
    } else {
        dates =
            FunAry_QueryPeriods(FunStr_PeriodListSql(args, frame, args.Int_期間數目, words.Blanks), words.PeriodTag);
        if (dates.empty()) return {};
    }
    // For a single event the clause narrows the extreme to that event's code. It is written with
    // the name 股票代號, which the replacement further down turns into the code column of the frame.
    const std::string event_code =
        args.Str_哪一面 == "8" ? "股票代號=" + FunStr_EventCodeLiteral(args) + " and " : std::string();

    std::string columns, joins, conditions;
    // Each period takes two numbers, an odd one for its extreme and the next even one for its
    // value: [1] and [2] for the first period, [3] and [4] for the second.
    int n = 1;
    for (std::size_t k = 0; k < dates.size(); ++k) {
        ui::Yield();
        const std::string& d = dates[k];
        const std::string quoted = FunStr_PeriodLiteral(d);
        // Only the upper limit of the window takes a listed period bare. The window lookup and the
        // value test use the literal in both cases.
        const std::string bound = listed ? d : quoted;
        const auto low = FunStr_WindowStart(frame, listed ? words.ListWindow : words.PeriodWindow, window, quoted);
        // One period without a window start gives up the whole statement, since leaving out its
        // test would change what the row asks for.
        if (!low) return {};
        // The period is part of the name, so the extremes of several periods can stand side by
        // side, such as [202403最大] and [202402最大].
        const std::string extreme_column = "[" + d + words.Suffix + "]";
        const std::string extreme = "SELECT " + words.Aggregate + "([" + field + "]) AS " + extreme_column + "," +
                                    word + " From " + frame.SourceSql + " " + view + " WHERE ";
        // The window includes the tested period itself. That is why the final test can be a plain
        // equality.
        const std::string window_test =
            column + " <= " + bound + " and " + column + " >=  " + FunStr_PeriodLiteral(*low) + " GROUP BY " + word;

        ui::Yield();
        // The first extreme table is the anchor [1]. All later tables join to it on the code, so
        // only codes with rows in the first window can appear in the result.
        if (n != 1) joins += " left outer join ";
        // The extreme in the window of every code, or of the single event's code only.
        const std::string window_extreme =
            vb::Replace(extreme + event_code + window_test, "股票代號", frame.CodeColumn);
        joins += " (" + window_extreme + ") [" + std::to_string(n) + "]  ";
        if (n != 1) joins += " on [1]." + word + "=[" + std::to_string(n) + "]." + word + " ";
        // The first extreme is already carried by "[1].*", and a second mention would double the
        // column name.
        if (k != 0) columns += " ,[" + std::to_string(n) + "]." + extreme_column + " ";
        ++n;

        ui::Yield();
        const std::string value_column = "[" + d + field + "]";
        joins += " left outer join ";
        // This table holds every code even for a single event. The outer join to [1] then keeps
        // only the codes found there.
        joins += " (SELECT " + word + ",[" + field + "] as " + value_column + " From " + frame.SourceSql + " " + view +
                 " WHERE (" + column + " = " + quoted + ")) [" + std::to_string(n) + "]";
        joins += " on [1]." + word + "=[" + std::to_string(n) + "]." + word + " ";
        // A value table is never [1], so its column has to be listed for every period.
        columns += " ,[" + std::to_string(n) + "]." + value_column + " ";
        // Equalling an earlier extreme is enough: with 8, 10, 10 in the window the maximum is 10
        // and the last period passes. A code without a value on the period has NULL here and
        // fails.
        conditions += " ([條件下的股票]." + value_column + " = [條件下的股票]." + extreme_column + ")  ";
        ++n;
        // The join word stands only between two tests, so none follows the last period.
        if (k + 1 != dates.size()) conditions += FunStr_JoinWord(args.Str_期間計算方式);
    }

    const std::string& candidates = Screening().CandidateCodeList;
    std::string sql = std::string(listed ? "" : " ") + "SELECT [條件下的股票].[" + word + "] FROM (SELECT [1].* " +
                      columns + " from " + joins + ") as [條件下的股票] ";
    sql += FunStr_CodeTableJoin(args, frame, "[條件下的股票]");
    // The inner parentheses keep an "or" between periods from reaching the candidate filter that
    // follows.
    sql += " where ((" + conditions + ")" + ")";
    if (!candidates.empty())
        sql += " and  " + words.CandidateLead + "[條件下的股票].[" + word + "] in (" + candidates + ")";
    return sql + " ORDER BY [條件下的股票]." + word;
}

}  // namespace qv::screening
