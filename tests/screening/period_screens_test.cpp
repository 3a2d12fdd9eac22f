// Period ranking and period change on the sample database's daily quotes, with closes set by hand on two
// days: 1101 31 → 30, 2317 90 → 100, 2330 650 → 600.
#include <algorithm>

#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "conditions_database.h"
#include "failure_text.h"
#include "platform/vb/text.h"
#include "screening/period_screens.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"

namespace qv::screening {
namespace {

using testing::FailureText;

using Codes = std::vector<std::string>;

// A ready-made SQL IN list without its parentheses, the form in which the code lists below are
// kept.
constexpr const char* kThree = "'1101','2317','2330'";

class PeriodScreens : public conditions::testing::ConditionsDatabase {
protected:
    // The screening lists and sample members outlive a single test, so they are set afresh here.
    // The sample holds a fourth code, 2454, so kThree is a real restriction and not the whole
    // sample.
    PeriodScreens() {
        Screening() = {};
        auto& samples = catalogue::SampleMembers();
        samples.GroupSampleSource = "'1101','2317','2330','2454'";
        samples.GroupSampleSelection = samples.GroupSampleSource;
        SetClose("1101", "20240627", "31");
        SetClose("2317", "20240627", "90");
        SetClose("2330", "20240627", "650");
        SetClose("1101", "20240628", "30");
        SetClose("2317", "20240628", "100");
        SetClose("2330", "20240628", "600");
    }
    // Only an existing quote row is changed: a code or date the table lacks would leave the data
    // as it was. The close goes in unquoted, as a number.
    void SetClose(const std::string& code, const std::string& date, const std::string& close) {
        Run("update sysdbase set 收盤價=" + close + " where 股票代號='" + code + "' and 日期='" + date + "'");
    }
    // TopClause serves both statements: a comparison such as ">5" for a period change, "top 1" for
    // a ranking. Kind "3" takes its window from Period, written as start,end.
    static PeriodRankRequest Request(const std::string& direction, const std::string& unit, const std::string& top) {
        PeriodRankRequest request;
        request.ScreenDate = "20240628";
        request.QvMenuId = "M002";
        request.FieldFormula = "收盤價";
        request.Direction = direction;
        request.ChangeUnit = unit;
        request.PeriodKind = "3";
        request.Period = "20240627,20240628";
        request.TopClause = top;
        request.ContextCode = "D";
        return request;
    }
    // The codes the statement selects, sorted.
    std::vector<std::string> Selected(const std::string& sql) {
        std::vector<std::string> codes;
        for (const auto& row : Rows(sql)) codes.push_back(row.at(0));
        // Sorting makes the comparison independent of row order, so these tests show which codes
        // are selected, not their rank.
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    std::vector<std::string> Change(const std::string& direction, const std::string& unit,
                                    const std::string& threshold) {
        // The list stays set after the call, and later statements in the same test rely on it.
        Screening().CandidateCodeList = kThree;
        return Selected(FunStr_PeriodChangeSql(Request(direction, unit, threshold)));
    }
};

TEST_F(PeriodScreens, AbsoluteChangePassesItsThreshold) {
    struct Case {
        const char* direction;
        const char* threshold;
        Codes codes;
    };
    // The changes are 1101 -1, 2317 +10 and 2330 -50. For a fall the threshold is negated and the
    // comparison reversed: "<5" becomes a change above -5, which keeps 1101 and also the risen
    // 2317.
    const Case cases[] = {
        {"漲", ">5", {"2317"}},         {"增", "<0", {"1101", "2330"}}, {"跌", ">5", {"2330"}},
        {"減", "<5", {"1101", "2317"}}, {"跌", "=1", {"1101"}},         {"減", "=0", {}},
        {"漲", ">=5", {"2317"}},  // ">=5" reads as ">" with the number 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(Change(c.direction, "絕對值", c.threshold), c.codes) << c.direction << c.threshold;
    const std::string sql = FunStr_PeriodChangeSql(Request("跌", "絕對值", ">5"));
    EXPECT_NE(
        sql.find(
            "  AS [漲跌幅(%)]  FROM (SELECT sysb001.股票代號, 選取的資料表.[收盤價] FROM  sysb001 LEFT OUTER JOIN"),
        std::string::npos)
        << sql;
    EXPECT_NE(sql.find(" ) [3]    WHERE ((股票代號 IN ('1101','2317','2330'))   and ([漲跌幅(%)] <-5) ) and      "
                       "[3].[股票代號] in ('1101','2317','2330')"),
              std::string::npos)
        << sql;
}

TEST_F(PeriodScreens, PercentageChangeDividesByTheAbsoluteStartAndDropsZeroStarts) {
    EXPECT_EQ(Change("漲", "百分比", ">10"), (Codes{"2317"}));  // +11.1 %
    EXPECT_EQ(Change("跌", "百分比", ">5"), (Codes{"2330"}));   // -7.7 %
    // 1101 now passes too: -1 / 31 is -3.2 %.
    EXPECT_EQ(Change("跌", "百分比", ">3"), (Codes{"1101", "2330"}));
    // From -10 to -5 is a rise of 5, and 5 / |-10| gives +50 %. Dividing by the signed start would
    // turn it into -50 %.
    SetClose("1101", "20240627", "-10");
    SetClose("1101", "20240628", "-5");
    EXPECT_EQ(Change("漲", "百分比", "=50"), (Codes{"1101"}));
    // A zero start has no percentage, so 1101 drops out even under "<1000". The absolute change
    // needs no division and keeps it, at -5 - 0 = -5.
    SetClose("1101", "20240627", "0");
    EXPECT_EQ(Change("漲", "百分比", "<1000"), (Codes{"2317", "2330"}));
    EXPECT_EQ(Change("漲", "絕對值", ">-100"), (Codes{"1101", "2317", "2330"}));
}

TEST_F(PeriodScreens, TheWindowComesFromTheLatestPeriodsOrFromTheStoredPair) {
    auto latest = Request("漲", "絕對值", ">5");
    latest.PeriodKind = "1";
    latest.PeriodCount = 2;
    Screening().CandidateCodeList = kThree;
    EXPECT_EQ(Selected(FunStr_PeriodChangeSql(latest)), (Codes{"2317"}));
    // A single period compares a day with itself: every change is 0.
    latest.PeriodCount = 1;
    // Period still names the two days, so a change of 0 for the three codes also shows that kind
    // "1" takes its window from PeriodCount alone.
    latest.TopClause = "=0";
    EXPECT_EQ(Selected(FunStr_PeriodChangeSql(latest)), (Codes{"1101", "2317", "2330"}));
    // No end period: nothing qualifies.
    auto open = Request("漲", "絕對值", "<1000");
    // The comma is kept, so this is still a pair and raises no error, unlike a lone date. "<1000"
    // would admit any of these changes, so the empty answer comes from the missing end.
    open.Period = "20240627,";
    EXPECT_EQ(Selected(FunStr_PeriodChangeSql(open)), Codes{});
}

TEST_F(PeriodScreens, SettingsThatCannotGoIntoSqlFailTheRow) {
    // In order: no comparison sign, an empty threshold, an order word that is not a direction of
    // change, an unknown unit, and text that is no comparison.
    const PeriodRankRequest bad[] = {
        Request("漲", "絕對值", "5"), Request("跌", "絕對值", ""),          Request("由大至小", "絕對值", ">5"),
        Request("漲", "倍數", ">5"),  Request("漲", "絕對值", ") or (1=1"),
    };
    // The error must come from building the statement, as the test never runs it.
    for (const auto& request : bad)
        EXPECT_EQ(FailureText([&] { FunStr_PeriodChangeSql(request); }), "Error_篩選條件的設定錯誤！:7")
            << request.Direction << request.ChangeUnit << request.TopClause;
    auto short_list = Request("漲", "絕對值", ">5");
    short_list.Period = "20240628";
    EXPECT_EQ(FailureText([&] { FunStr_PeriodChangeSql(short_list); }), "Error_篩選條件的設定錯誤！:7");
    // A bare number is refused here as well: a ranking needs the word "top" before it.
    auto ranked = Request("漲", "絕對值", "10");
    EXPECT_EQ(FailureText([&] { FunStr_PeriodRankSql(ranked); }), "Error_篩選條件的設定錯誤！:7");
    auto quoted = Request("漲", "絕對值", ">5");
    // The quote raises no error. The text stays one value that matches no date, so nothing is
    // selected.
    quoted.Period = "2024' or '1'='1,20240628";
    Screening().CandidateCodeList = kThree;
    EXPECT_EQ(Selected(FunStr_PeriodChangeSql(quoted)), Codes{});
}

TEST_F(PeriodScreens, RankingKeepsTheFirstPlacesOfTheChange) {
    // With SampleMode 3 the ranking is confined to ScreenCodeList, whereas the period change reads
    // CandidateCodeList.
    Screening().ScreenCodeList = kThree;
    auto rise = Request("漲", "百分比", "top 1");
    rise.SampleMode = 3;
    EXPECT_EQ(Selected(FunStr_PeriodRankSql(rise)), (Codes{"2317"}));
    // The falls are -50 and -1, so two places take both and leave out 2317, which rose.
    auto fall = Request("跌", "絕對值", "top 2");
    fall.SampleMode = 3;
    EXPECT_EQ(Selected(FunStr_PeriodRankSql(fall)), (Codes{"1101", "2330"}));
    // Within the running list of two codes, the smaller fall ranks first.
    Screening().ScreenCodeList = "'1101','2330'";
    rise.ChangeUnit = "絕對值";
    EXPECT_EQ(Selected(FunStr_PeriodRankSql(rise)), (Codes{"1101"}));
    const std::string sql = FunStr_PeriodRankSql(rise);
    EXPECT_EQ(
        sql.rfind("SELECT [3].股票代號  FROM (SELECT top 1     [1].股票代號,    ([2].[收盤價] - [1].[收盤價])  AS "
                  "[漲跌幅(%)]  FROM (SELECT sysb001.股票代號, 選取的資料表.[收盤價] FROM (SELECT 股票代號 FROM "
                  "sysb001 WHERE "
                  "股票代號 IN ('1101','2330'))sysb001 LEFT OUTER JOIN",
                  0),
        0u)
        << sql;
    // The ORDER BY has to stand in the same subquery as TOP, since it decides which rows TOP
    // keeps.
    EXPECT_NE(sql.find(" ORDER BY   [漲跌幅(%)] DESC) [3]    WHERE ((股票代號 <>''  ) )"), std::string::npos) << sql;
}

TEST_F(PeriodScreens, AnEmptyOrWholeSampleListRanksWithoutRestriction) {
    auto rise = Request("漲", "絕對值", "top 1");
    // Built while SampleMode has its default, as the text that the restricted modes must
    // reproduce.
    const std::string unrestricted = FunStr_PeriodRankSql(rise);
    // Both lists are set for both modes, so the outcome does not depend on which list a mode
    // reads.
    for (const std::int16_t mode : {2, 3}) {
        rise.SampleMode = mode;
        Screening().ScreenCodeList = "";
        catalogue::SampleMembers().GroupSampleSelection = "";
        EXPECT_EQ(FunStr_PeriodRankSql(rise), unrestricted) << mode;
        // A list equal to the whole sample source restricts nothing, so the statement must match
        // the unrestricted one character for character.
        Screening().ScreenCodeList = catalogue::SampleMembers().GroupSampleSource;
        catalogue::SampleMembers().GroupSampleSelection = catalogue::SampleMembers().GroupSampleSource;
        EXPECT_EQ(FunStr_PeriodRankSql(rise), unrestricted) << mode;
    }
    // Running the statement once shows that the text compared above is valid SQL and that "top 1"
    // yields one row.
    EXPECT_EQ(Rows(unrestricted).size(), 1u);
}

}  // namespace
}  // namespace qv::screening
