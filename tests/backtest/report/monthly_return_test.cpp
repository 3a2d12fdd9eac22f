// The monthly analysis over day records in the database: months compounded from the day changes, the
// decline spans opened, deepened and closed day by day, the annualised trend return of element 29, and
// an analysis that fails leaving what it had not rebuilt.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backtest/report/monthly_return.h"
#include "foundation/query_runner.h"
#include "hand_series.h"
#include "platform/vb/conversions.h"

namespace qv::backtest::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

// Feeds day records to the monthly analysis and reads back the two tables it builds, one of months
// and one of decline spans, along with element 29 of the summary. A test stores its records first
// and then calls Analyse, which works out the count and mean the analysis expects. Expected
// figures come from hand calculation or from the plain arithmetic in hand_series.h.
class MonthlyReturn : public ReportDatabase {
protected:
    // Runs the analysis over the day table with the count and mean of the records, as the report does.
    void Analyse() {
        const auto summary_row = Rows("SELECT COUNT(*), AVG([投資組合累計報酬率(%)]) FROM " + DayTable());
        const int count = std::stoi(summary_row[0][0]);
        // With no records the average is NULL, so the mean is set to zero instead of being parsed.
        const float mean = count == 0 ? 0.0F : static_cast<float>(vb::Val(summary_row[0][1]));
        // Date order matters, because months and spans are built up from one day to the next.
        auto records = foundation::FunRs_Execute("select * from " + DayTable() + " order by 日期", "");
        ASSERT_TRUE(records);
        // An empty result means that the analysis ended without an error text.
        EXPECT_EQ(FunStr_MonthlyReturn(*records, count, mean, summary), "");
    }

    Table Months() {
        return Rows(
            "SELECT 年月, 投資組合報酬率, 相對大盤報酬率 FROM [PC01_temp2024/06/28 20:00:00每月報酬分析] "
            "ORDER BY 年月");
    }
    Table Spans() {
        return Rows(
            "SELECT 起跌日, 起跌價, 止跌日, 止跌價, 期間最大, 交易日 FROM "
            "[PC01_temp2024/06/28 20:00:00延伸報酬資料] ORDER BY 起跌日");
    }
    // Kept apart from Spans because the depth is a fraction that needs a tolerance. The span must
    // exist, as the first row is read without a check.
    double SpanDepth(const std::string& start) {
        return vb::Val(Rows("SELECT 期間最大幅度 FROM [PC01_temp2024/06/28 20:00:00延伸報酬資料] WHERE 起跌日='" +
                            start + "'")[0][0]);
    }

    // Shared by all Analyse calls of one test, so a value put in beforehand shows whether the
    // analysis touched it.
    DecisionSummaryValues summary;
};

// The day changes are zero, so only the cumulative level can open, deepen or close a span.
DayRecord Cumulative(const std::string& date, double cumulative) {
    DayRecord r;
    r.date = date;
    r.portfolio_change = 0;
    r.market_change = 0;
    r.portfolio_cumulative = cumulative;
    return r;
}

TEST_F(MonthlyReturn, OverlappingSpansCloseTogetherWhenTheOlderLevelIsRegained) {
    PutDayRecords(
        {Cumulative("20240102", 0), Cumulative("20240103", -1), Cumulative("20240104", -2), Cumulative("20240105", 1)});
    Analyse();
    // The fall to -1 opens a span from 20240102, and the fall to -2 opens one from 20240103 and
    // deepens the first. The level 1 on 20240105 is above both starts, so both close that day,
    // after 3 and 2 trading days.
    EXPECT_EQ(Spans(),
              (Table{{"20240102", "0", "20240105", "1", "-2", "3"}, {"20240103", "-1", "20240105", "1", "-2", "2"}}));
    EXPECT_NEAR(SpanDepth("20240102"), 2.0, 1e-5);
    // On a base of 100 the wealth falls from 99 to 98, which is 1 / 99 or about 1.01 percent.
    EXPECT_NEAR(SpanDepth("20240103"), 100.0 / 99.0, 1e-5);
}

TEST_F(MonthlyReturn, MonthsCompoundTheirOwnDaysAndRestartFromOneHundred) {
    const auto series = HandSeries();
    PutDayRecords(series);
    Analyse();
    std::vector<double> jan_p, jan_m, feb_p, feb_m;
    for (const DayRecord& r : series) {
        const bool january = r.date.substr(0, 6) == "202401";
        (january ? jan_p : feb_p).push_back(*r.portfolio_change);
        (january ? jan_m : feb_m).push_back(*r.market_change);
    }
    const Table months = Months();
    ASSERT_EQ(months.size(), 2U);
    EXPECT_EQ(months[0][0], "202401");
    EXPECT_EQ(months[1][0], "202402");
    // Storing two decimals can shift a figure by 0.005; the rest of the tolerance covers single
    // precision.
    EXPECT_NEAR(vb::Val(months[0][1]), Compounded(jan_p), 0.006);
    // The relative return is the difference of the two compounded returns, not a compounding of
    // daily differences.
    EXPECT_NEAR(vb::Val(months[0][2]), Compounded(jan_p) - Compounded(jan_m), 0.006);
    EXPECT_NEAR(vb::Val(months[1][1]), Compounded(feb_p), 0.006);
    EXPECT_NEAR(vb::Val(months[1][2]), Compounded(feb_p) - Compounded(feb_m), 0.006);
    // Stored with two decimals.
    for (const auto& row : months)
        for (int column = 1; column <= 2; ++column)
            EXPECT_NEAR(vb::Val(row[column]) * 100, std::round(vb::Val(row[column]) * 100), 1e-3) << row[column];
}

TEST_F(MonthlyReturn, OnlyClosedSpansAreStoredWithTheirDepthAndLength) {
    PutDayRecords(HandSeries());
    Analyse();
    // The decline from 20240202 is missing because the series ends at 2.12, below its start of
    // 2.43.
    EXPECT_EQ(Spans(), (Table{{"20240125", "1", "20240131", "1.43", "-2.01", "4"},
                              {"20240126", "-1.02", "20240130", "0.93", "-2.01", "2"},
                              {"20240131", "1.43", "20240202", "2.43", "0.92", "2"}}));
    // Depth in percent of the starting wealth on a base of 100.
    EXPECT_NEAR(SpanDepth("20240125"), (101.0 - 97.99) * 100 / 101.0, 1e-4);
    EXPECT_NEAR(SpanDepth("20240126"), (98.98 - 97.99) * 100 / 98.98, 1e-4);
    EXPECT_NEAR(SpanDepth("20240131"), (101.43 - 100.92) * 100 / 101.43, 1e-4);
}

TEST_F(MonthlyReturn, TrendOfTheCumulativeReturnIsAnnualisedOverTheRecordCount) {
    const auto series = HandSeries();
    PutDayRecords(series);
    Analyse();
    const std::vector<double> y = Column(series, &DayRecord::portfolio_cumulative);
    const double n = static_cast<double>(y.size());
    // The records are numbered from 1, so for eight of them the mean position is 4.5.
    const double mean_x = (n + 1) / 2;
    const double mean_y = Mean(y);
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        sxy += (i + 1 - mean_x) * (y[i] - mean_y);
        sxx += (i + 1 - mean_x) * (i + 1 - mean_x);
    }
    const double slope = sxy / sxx;
    // The slope is in percent per record and is compounded 250 / n times. Here it is 17.19 / 42,
    // about 0.409, and 1.00409 to the power 31.25 gives roughly 13.6 percent.
    const double expected = (std::pow(1 + slope / 100, 250 / n) - 1) * 100;
    ASSERT_TRUE(summary[29].IsString());
    EXPECT_NEAR(vb::Val(vb::CStr(summary[29])), expected, std::fabs(expected) * 1e-5 + 1e-4);
    // Four decimals at most.
    const std::string text = vb::CStr(summary[29]);
    const auto point = text.find('.');
    EXPECT_TRUE(point == std::string::npos || text.size() - point - 1 <= 4) << text;
}

TEST_F(MonthlyReturn, SingleRecordGivesOneMonthNoSpanAndLeavesElement29) {
    DayRecord day = Cumulative("20240105", 2);
    day.portfolio_change = 2;
    day.market_change = 0.5;
    PutDayRecord(day);
    // A marker value: a single record has no slope, so the element must keep what it held.
    summary[29] = "earlier";
    Analyse();
    // The relative return is 2 - 0.5 = 1.5.
    EXPECT_EQ(Months(), (Table{{"202401", "2", "1.5"}}));
    EXPECT_TRUE(Spans().empty());
    EXPECT_EQ(vb::CStr(summary[29]), "earlier");
}

TEST_F(MonthlyReturn, EmptyRecordsEndTheAnalysisWithoutRebuildingTheTables) {
    PutDayRecords(HandSeries());
    Analyse();
    const Table months = Months();
    // Removes the records but not the result tables, so the months of the first analysis can be
    // compared with what is there after the second.
    Run("DELETE FROM " + DayTable());
    summary[29] = "earlier";
    Analyse();
    EXPECT_EQ(Months(), months);
    EXPECT_EQ(vb::CStr(summary[29]), "earlier");
}

TEST(SpanDepth, StartingLevelOfMinusOneHundredGivesTheDifferenceOfWealthLevels) {
    DeclineSpan span;
    // The starting wealth is 100 - 100 = 0, which cannot serve as a divisor, so the result is the
    // plain difference 0 - (-3) = 3.
    span.起跌價 = -100;
    span.期間最大 = -103;
    EXPECT_FLOAT_EQ(SpanDepthPercent(span), 3.0F);
}

TEST(ApplyPercent, CompoundsOneDayInSinglePrecision) {
    // 100 × 1.025 = 102.5, and a loss of 10 percent from there gives 102.5 × 0.9 = 92.25.
    EXPECT_FLOAT_EQ(FunSng_ApplyPercent(100.0F, 2.5F), 102.5F);
    EXPECT_FLOAT_EQ(FunSng_ApplyPercent(102.5F, -10.0F), 92.25F);
}

}  // namespace
}  // namespace qv::backtest::testing
