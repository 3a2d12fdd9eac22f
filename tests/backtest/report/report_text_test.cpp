// The text report: its 62 lines over the hand-worked series, the strategy-group and holding-ratio
// descriptions and the condition lists they leave for the summary row.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backtest/report/decision_return_report.h"
#include "backtest/report/report_queries.h"
#include "backtest/report/report_text.h"
#include "foundation/local_time.h"
#include "hand_series.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "support/manual_clock.h"

namespace qv::backtest::testing {
namespace {

// Checks the report's wording line by line, from a full build over database records down to single
// describing functions. The fixture test runs Sub_BuildDecisionReturnReport and compares text and
// summary, while the plain tests fill the structures by hand and need no database. Lines cuts the
// text at each \r\n and keeps empty pieces, so a test can address a report line by its index.
// Those indices hold only for a given header, because strategy and holding-ratio descriptions add
// lines and push the rest down.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

// Argument order is visible, ticked, event, buy, sell. On a short side the buy text holds the
// covering condition and the sell text the short-sale condition.
StrategyGroupView Group(bool visible, bool ticked, std::string event, std::string buy, std::string sell) {
    return {visible, ticked, std::move(event), std::move(buy), std::move(sell)};
}

// Gives the database tests a suite name of their own, because GoogleTest does not allow TEST and
// TEST_F in one suite.
class ReportTextTest : public ReportDatabase {};

TEST_F(ReportTextTest, SmallSeriesGivesTheSixtyTwoLineReport) {
    PutDayRecords(HandSeries());
    PutPostedRates({{"202401", 1.2}, {"202402", 2.4}});
    ReportDescription d;
    d.operation_mode = "作多";
    d.mode_letter = "B";
    d.long_side.group_count_text = "1";
    // The sell condition is left blank on purpose: the report must then derive it as NOT of the
    // buy condition. The group is unticked and is still described, being the only one.
    d.long_side.groups = {Group(true, false, "", "漲幅大於5", "")};
    DecisionSummaryValues summary;
    qv::testing::ScopedClock clock({2024, 6, 28, 20, 1, 15, 0});
    // The start is taken 75 seconds before the fixed clock, as a fraction of a day (75 / 86400).
    // The clock has to be in place first, or the elapsed line would not read 75.
    const double started = foundation::NowSerial() - 75.0 / 86400;
    const DecisionReturnReport report =
        Sub_BuildDecisionReturnReport("20240125", "20240205", DayTable(), started, d, summary);
    const ReturnStatistics& s = report.statistics;
    const std::vector<std::string> lines = Lines(report.text);
    // The header's strategy lines run on from line 4: three lines of the one group.
    ASSERT_EQ(lines.size(), 62U + 3U);
    EXPECT_EQ(lines[0], "☆☆☆決策報酬分析報告☆☆☆");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "    計算期間：20240125～20240205");
    EXPECT_EQ(lines[3], "    買賣價位取用原則：當日收盤價");
    EXPECT_EQ(lines[4], "    作多事件策略1：不指定");
    EXPECT_EQ(lines[5], "    買進策略1：漲幅大於5");
    EXPECT_EQ(lines[6], "    賣出策略1：NOT 漲幅大於5");
    EXPECT_EQ(lines[7], "    作多持股比例條件：不指定");
    EXPECT_EQ(lines[8], "    作空持股比例條件：不指定");
    EXPECT_EQ(lines[9], "    此次運算共歷時：75 秒");
    // Ten header lines come off: the seven that are there without any strategy, plus the three of
    // the one group.
    const std::vector<std::string> body(lines.begin() + 10, lines.end());
    // Lines built from s check only label, rounding and unit; the figures themselves are checked
    // against formulas in the statistics tests. The literal ones are worked by hand: the lead over
    // the market is 2.12 − 1.2 = 0.92, the yearly turnover 0.35 × 250 / 8 = 10.9375, shown as
    // 10.94, and the yearly cost 0.36 × 250 / 8 = 11.25.
    const std::vector<std::string> expected = {
        "",
        "---報酬率---",
        "    投資組合累計報酬率：2.12%",
        "    大盤指數累計報酬率：1.2%",
        "    =>動態投資組合報酬比大盤：高+0.92%",
        "    投資組合最高報酬率：2.43% (2024/02/02)",
        "    投資組合最低報酬率：-2.01% (2024/01/29)",
        "    相對大盤最佳報酬率：0.92% (2024/02/05)",
        "    相對大盤最差報酬率：-1.91% (2024/01/29)",
        "    投資組合年化報酬率：" + vb::SingleText(RoundedSingle(s.portfolio_annualised, 2)) + "%",
        "    大盤指數年化報酬率：" + vb::SingleText(RoundedSingle(s.market_annualised, 2)) + "%",
        "    年化回歸報酬率：" + vb::CStr(summary[29]),
        "    任一時點進場最大回落：-2.98%",
        "    最差持有20日報酬率：-1.5%",
        "    最差持有200日報酬率：0%",
        "    平均持有20日報酬率：-1.15",
        "    平均持有200日報酬率：0",
        "    平均最大5個連續虧損：1.49%",
        "    平均最大5個連續虧損持續天數：2",
        "    最大連續虧損：2.98%",
        "    最大連續虧損持續天數：4",
        "    最長連續虧損：2.98%",
        "    最長連續虧損持續天數：4",
        "",
        "---變動幅度比較---",
        "    投資組合年化報酬率標準差：24.81",
        "    大盤指數年化報酬率標準差：10.14",
        "    =>投資組合的報酬率變動幅度，比大盤變動幅度來的大",
        "    Beta值：" + vb::SingleText(RoundedSingle(s.beta, 4)),
        "    資訊比：" + vb::SingleText(RoundedSingle(s.information_ratio, 4)),
        "     期間無風險利率累計報酬率：" + vb::SingleText(RoundedSingle(s.risk_free_cumulative, 4)) + "%",
        "     期間無風險利率年化報酬率：" + vb::SingleText(RoundedSingle(s.risk_free_annualised, 4)) + "%",
        "     近一月銀行業牌告利率：2.4%",
        "    Alpha：" + vb::SingleText(RoundedSingle(s.alpha, 4)) + "%",
        "    Sharpe Ratio：" + vb::SingleText(RoundedSingle(s.sharpe, 4)),
        "    投資組合月報酬的平均：1.06",
        "    投資組合月報酬的標準差：0.52",
        "    投資組合月報酬超越大盤次數：2/2",
        "    管理帳戶報酬指數：" + vb::SingleText(s.managed_account_index),
        "    穩健風險報酬指數：" + vb::SingleText(s.robust_risk_return_index),
        "    穩健夏普：" + vb::SingleText(s.robust_sharpe),
        "",
        "---交易次數與週轉率---",
        "    總交易日數：共8天",
        "    有買賣操作日數6天",
        "    平均作多持股比率：100%",
        "    平均作多持股數：3.5檔",
        "    平均作空持股比率：0%",
        "    平均作空持股數：0檔",
        "    總週轉率：0.35次",
        "    年週轉率：10.94次",
        "    總交易成本：0.36%",
        "    年交易成本：11.25%",
        "",
        "---整體統計資訊---(尚未計算,將在儲存或匯出至Excel時進行計算!)",
    };
    EXPECT_EQ(body, expected);
    // The placeholder must be the very end of the text, with no break after it, since the overall
    // statistics later take its place there.
    EXPECT_EQ(vb::Right(report.text, 2) == "\r\n", false);
    // Elements 2 and 3 carry the long side's entry and exit conditions, with the derived NOT text
    // rather than the blank that was given. A 作多 run leaves the short side's elements 4 and 5
    // blank.
    EXPECT_EQ(vb::CStr(summary[2]), "漲幅大於5");
    EXPECT_EQ(vb::CStr(summary[3]), "NOT 漲幅大於5");
    EXPECT_EQ(vb::CStr(summary[4]), "");
    EXPECT_EQ(vb::CStr(summary[5]), "");
}

TEST(ReportText, ReturnAndVolatilityWordsAndMoneyModeCosts) {
    ReturnStatistics s;
    // Equal figures on both sides call for the third word, 相等, in the return line and in the
    // volatility line.
    s.portfolio_cumulative = 1.5F;
    s.market_cumulative = 1.5F;
    s.portfolio_volatility = 3.0F;
    s.market_volatility = 3.0F;
    s.total_cost = 12.5F;
    ReportDescription d;
    // In this mode the costs are printed without a percent sign, unlike the 0.36% of mode B.
    d.mode_letter = "V";
    const std::vector<std::string> lines = Lines(ComposeReturnReport(s, d, "20240101", "20240131", "", ""));
    // No strategy is described here, so the header has seven lines and each body line stands three
    // places earlier than in the small series.
    ASSERT_EQ(lines.size(), 62U);
    EXPECT_EQ(lines[11], "    =>動態投資組合報酬比大盤：相等0%");
    EXPECT_EQ(lines[34], "    =>投資組合的報酬率變動幅度，比大盤變動幅度來的相等");
    EXPECT_EQ(lines[58], "    總交易成本：12.5");
    EXPECT_EQ(lines[59], "    年交易成本：0");
    s.portfolio_cumulative = -2.0F;
    // Deliberately not the difference of the two returns, which would be −2.0 − 1.5 = −3.5. The
    // expected −3.25 shows that the line prints the stored excess return.
    s.excess_return = -3.25F;
    s.portfolio_volatility = 1.0F;
    EXPECT_EQ(Lines(ComposeReturnReport(s, d, "", "", "", ""))[11], "    =>動態投資組合報酬比大盤：低-3.25%");
    EXPECT_EQ(Lines(ComposeReturnReport(s, d, "", "", "", ""))[34],
              "    =>投資組合的報酬率變動幅度，比大盤變動幅度來的小");
}

TEST(ReportText, HoldingRatioRulesIndentUnderTheirLabel) {
    // The first line carries no indent because it follows its label directly; each later line, the
    // closing sentence included, starts with these 30 spaces.
    const std::string spaces(30, ' ');
    EXPECT_EQ(FunStr_DescribeHoldingRatioConditions({}, "最高"), "同時符合時取最高");
    // A rule whose first field is blank is skipped whatever its other fields hold, and the closing
    // sentence is still written.
    EXPECT_EQ(FunStr_DescribeHoldingRatioConditions({{"", "ignored", "1", "2"}}, "最低"), "同時符合時取最低");
    EXPECT_EQ(
        FunStr_DescribeHoldingRatioConditions({{"★", "大盤多頭", "100", "50"}, {"★", "量增", "80", "20"}}, "最高"),
        "大盤多頭  時  持股100%  否則50%\r\n" + spaces + "量增  時  持股80%  否則20%\r\n" + spaces +
            "同時符合時取最高");

    ReportDescription d;
    d.operation_mode = "多空雙向";
    // With the switch on, a side without rules shows just its closing sentence instead of 不指定. The
    // short side has one rule, so its closing sentence moves to a line of its own.
    d.holding_ratio_on = true;
    d.long_choice = "最高";
    d.short_rules = {{"★", "空頭", "60", "0"}};
    d.short_choice = "最低";
    const std::vector<std::string> lines = Lines(ComposeReturnReport(ReturnStatistics{}, d, "", "", "", ""));
    EXPECT_EQ(lines[4], "    作多持股比例條件：同時符合時取最高");
    EXPECT_EQ(lines[5], "    作空持股比例條件：空頭  時  持股60%  否則0%");
    EXPECT_EQ(lines[6], spaces + "同時符合時取最低");
}

TEST(ReportText, DescribedGroupsAreNumberedWithoutGaps) {
    StrategyGroupSide side;
    // The count takes in the first two groups only, so C is left out although it is ticked. A is
    // visible but unticked and drops out too, which makes B number 1.
    side.group_count_text = "2";
    side.groups = {Group(true, false, "事件A", "買A", "賣A"), Group(true, true, "", "買B", "賣B"),
                   Group(true, true, "事件C", "買C", "賣C")};
    std::string buys, sells;
    EXPECT_EQ(FunStr_DescribeStrategyGroups(side, "E", "B", "S", buys, sells), "\r\nE1：不指定\r\nB1：買B\r\nS1：賣B");
    EXPECT_EQ(buys, "買B");
    EXPECT_EQ(sells, "賣B");

    // With a count of one the missing tick does not matter: A is described although it was skipped
    // above.
    side.group_count_text = "1";
    buys.clear();
    sells.clear();
    EXPECT_EQ(FunStr_DescribeStrategyGroups(side, "E", "B", "S", buys, sells), "\r\nE1：事件A\r\nB1：買A\r\nS1：賣A");

    side.group_count_text = "3";
    // The hidden first group is described although it is unticked and blank, and gives a bare NOT
    // on both sides. The second has only a sell condition, so its buy text becomes NOT 賣T. The
    // third is visible but unticked and is skipped.
    side.groups = {Group(false, false, "", "", ""), Group(true, true, "", "", "賣T"), Group(true, false, "", "", "")};
    buys.clear();
    sells.clear();
    EXPECT_EQ(FunStr_DescribeStrategyGroups(side, "E", "B", "S", buys, sells),
              "\r\nE1：不指定\r\nB1：NOT \r\nS1：NOT \r\nE2：不指定\r\nB2：NOT 賣T\r\nS2：賣T");
    // The lists keep the order of the described groups and are joined by a semicolon, with none at
    // the end.
    EXPECT_EQ(buys, "NOT ;NOT 賣T");
    EXPECT_EQ(sells, "NOT ;賣T");
}

// The lists are given in the order long entry, long exit, short sale, short cover, whereas the
// text names the cover before the short sale.
struct ModeCase {
    const char* mode;
    bool separate;
    const char* text;
    ConditionLists lists;
};

TEST(ReportText, ModesDescribeTheirSides) {
    ReportDescription d;
    d.long_side.group_count_text = "1";
    d.long_side.groups = {Group(true, true, "", "多買", "多賣")};
    d.short_side.group_count_text = "1";
    d.short_side.groups = {Group(true, true, "", "空補", "空券")};
    // Both sides are filled in for each case, so a blank list means the mode left that side out,
    // not that it had no conditions. In 多空雙向 the short side appears only when separate short
    // strategies are switched on.
    const std::vector<ModeCase> cases = {
        {"作多",
         false,
         "\r\n    作多事件策略1：不指定\r\n    買進策略1：多買\r\n    賣出策略1：多賣",
         {"多買", "多賣", "", ""}},
        {"作空",
         false,
         "\r\n    作空事件策略1：不指定\r\n    回補策略1：空補\r\n    券空策略1：空券",
         {"", "", "空券", "空補"}},
        {"多空雙向",
         false,
         "\r\n    作多事件策略1：不指定\r\n    買進策略1：多買\r\n    賣出策略1：多賣",
         {"多買", "多賣", "", ""}},
        {"多空雙向",
         true,
         "\r\n    作多事件策略1：不指定\r\n    買進策略1：多買\r\n    賣出策略1：多賣"
         "\r\n    作空事件策略1：不指定\r\n    回補策略1：空補\r\n    券空策略1：空券",
         {"多買", "多賣", "空券", "空補"}},
    };
    for (const ModeCase& c : cases) {
        d.operation_mode = c.mode;
        d.separate_short_strategies = c.separate;
        // Fresh lists for each case, so that nothing left from the previous mode can satisfy a
        // comparison.
        ConditionLists lists;
        EXPECT_EQ(DescribeDecisionStrategies(d, lists), c.text) << c.mode << c.separate;
        EXPECT_EQ(lists.long_entry, c.lists.long_entry) << c.mode << c.separate;
        EXPECT_EQ(lists.long_exit, c.lists.long_exit) << c.mode << c.separate;
        EXPECT_EQ(lists.short_sale, c.lists.short_sale) << c.mode << c.separate;
        EXPECT_EQ(lists.short_cover, c.lists.short_cover) << c.mode << c.separate;
    }
}

}  // namespace
}  // namespace qv::backtest::testing

namespace qv::backtest::testing {
namespace {

TEST(ReportText, OverallStatisticsTakeThePlaceholdersPlace) {
    ReportDescription d;
    d.mode_letter = "B";
    const std::string report = ComposeReturnReport(ReturnStatistics{}, d, "", "", "", "");
    const std::string block = "---整體統計資訊---\r\n    總計進場次數：5";
    const std::string filled = FillOverallStatistics(report, block);
    // The block must close the report, exactly where the placeholder stood.
    EXPECT_EQ(filled.substr(filled.size() - block.size()), block);
    EXPECT_EQ(filled.find("尚未計算"), std::string::npos);
    // Found without regard to case; an empty text removes it.
    const std::string shouted = vb::Replace(report, "Excel", "EXCEL");
    // The expected text is cut from the unshouted report. This works because the replaced word
    // occurs only in the placeholder and keeps its length.
    EXPECT_EQ(FillOverallStatistics(shouted, ""),
              report.substr(0, report.size() - std::string(kOverallStatsPlaceholder).size()));
}

}  // namespace
}  // namespace qv::backtest::testing
