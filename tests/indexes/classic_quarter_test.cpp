/*
 * Checks how one quarter of an index is computed from its members' statements. The tests write
 * statement rows in thousands, run the calculation and compare the resulting column texts. Amounts
 * are summed over the members and rounded to whole millions first, and ratios follow from the
 * rounded sums, so a new expected value must be worked in that order. A quarter without statements
 * still gives the full set of columns, while a failed query gives no values.
 */
#include "indexes/classic_quarter.h"

#include <gtest/gtest.h>

#include "aggregate_database.h"
#include "foundation/query_runner.h"
#include "statement_rows.h"

namespace qv::indexes::testing {
namespace {

class ClassicQuarter : public AggregateDatabase {
protected:
    // Returns an empty map when the calculation fails, so the optional is not dereferenced and
    // later lookups compare against empty text and fail.
    std::map<std::string, std::string> Compute(const std::string& q) {
        auto values = Sub_ComputeIndexQuarter(q, "sysqesly_ifrs", "'T1','T2'");
        EXPECT_TRUE(values.has_value());
        if (!values) return {};
        EXPECT_EQ(values->size(), 53u);
        return ValueTexts(*values);
    }
};

// Two members in the third quarter of 2010, the second quarter of 2010 and the third of 2009.
TEST_F(ClassicQuarter, SumsMembersInWholeMillionsAndDerivesRatiosFromTheRoundedMillions) {
    // The leading blanks in two of the column names below are part of the names. T3 is not in the
    // member list, so its huge revenue would show up in the sums if the member filter failed.
    Run(StatementInsert("T1", "201003",
                        {{"營業收入淨額(千)", 600000},
                         {"營業毛利(千)", 1500},
                         {"營業費用(千)", 1500},
                         {"營業利益(千)", -1500},
                         {"稅前純益(千)", -300000},
                         {"稅後純益(千)", 150000},
                         {"股本(千)", 600000},
                         {"母公司業主權益(千)", 1200000},
                         {" 存貨(千)", 3500},
                         {"　長期投資合計(千)", 2500},
                         {"營業收入淨額累計(千)", 1800000},
                         {"稅後純益累計(千)", 400000}}) +
        StatementInsert("T2", "201003",
                        {{"營業收入淨額(千)", 400000},
                         {"營業毛利(千)", 1000},
                         {"稅後純益(千)", 100000},
                         {"股本(千)", 400000},
                         {"母公司業主權益(千)", 800000},
                         {"營業收入淨額累計(千)", 1200000},
                         {"稅後純益累計(千)", 200000}}) +
        StatementInsert("T1", "201002", {{"營業收入淨額(千)", 800000}}) +
        StatementInsert("T1", "200903", {{"營業收入淨額(千)", 500000}, {"營業收入淨額累計(千)", 2400000}}) +
        StatementInsert("T3", "201003", {{"營業收入淨額(千)", 999999999}}));
    auto v = Compute("201003");
    EXPECT_EQ(v["營業收入淨額(百萬)"], "1000");
    EXPECT_EQ(v["營業毛利(百萬)"], "2");  // 2,500 thousand: the half goes to the even million
    EXPECT_EQ(v["營業費用(百萬)"], "2");  // 1,500 thousand
    EXPECT_EQ(v["營業利益(百萬)"], "-2");
    EXPECT_EQ(v["存貨(百萬)"], "4");
    EXPECT_EQ(v["基金及投資(百萬)"], "2");
    EXPECT_EQ(v["股本(百萬)"], "1000");
    // Profit over capital, times 10: -300 / 1000 * 10 = -3, and likewise 250 / 1000 * 10 = 2.5
    // after tax.
    EXPECT_EQ(v["原始每股稅前盈餘(元)"], "-3");
    EXPECT_EQ(v["原始每股稅後盈餘(元)"], "2.5");
    EXPECT_EQ(v["原始每股淨值(元)"], "20");
    // 2 / 1000 * 100 from the rounded million; the unrounded 2.5 million would give 0.25.
    EXPECT_EQ(v["營業毛利率(%)"], "0.2");
    EXPECT_EQ(v["營業利益率(%)"], "-0.2");
    EXPECT_EQ(v["稅前純益率(%)"], "NULL");  // a loss gives no margin
    EXPECT_EQ(v["稅後純益率(%)"], "25");
    EXPECT_EQ(v["股東權益報酬率(%)"], "12.5");
    EXPECT_EQ(v["股東權益報酬率累季(%)"], "30");
    EXPECT_EQ(v["稅後純益率累季(%)"], "20");
    EXPECT_EQ(v["營收季變動(%)"], "25");
    EXPECT_EQ(v["營收年成長(%)"], "100");
    EXPECT_EQ(v["營收年成長累季(%)"], "25");
    EXPECT_EQ(v["營業外收入(百萬)"], "NULL");
    // No cumulative gross profit was written, and the ratio to the cumulative revenue of 3,000
    // million is 0, not NULL.
    EXPECT_EQ(v["營業毛利率累季(%)"], "0");
}

TEST_F(ClassicQuarter, QuarterWithoutMemberStatementsGivesNullInEveryColumn) {
    auto v = Compute("199001");
    // Stops here on a failed calculation, whose empty map would let the loop pass without checking
    // anything.
    ASSERT_EQ(v.size(), 53u);
    for (const auto& [column, text] : v) EXPECT_EQ(text, "NULL") << column;
}

TEST_F(ClassicQuarter, CapitalOfZeroLeavesPerShareValuesNullAndPreviousQuarterIsTheLatestHeld) {
    Run(StatementInsert("T1", "201101", {{"營業收入淨額(千)", 300000}, {"股本(千)", 400}, {"稅後純益(千)", 9000}}) +
        StatementInsert("T2", "200904", {{"營業收入淨額(千)", 200000}}));
    auto v = Compute("201101");
    // 400 thousand rounds to 0 million, so the divisor of the per-share values is zero although
    // the stored capital is not.
    EXPECT_EQ(v["股本(百萬)"], "0");
    EXPECT_EQ(v["原始每股稅後盈餘(元)"], "NULL");
    EXPECT_EQ(v["稅後純益率(%)"], "3");
    // The source holds no quarter of 2010: the previous quarter is the latest earlier one, 200904.
    EXPECT_EQ(v["營收季變動(%)"], "50");
}

TEST_F(ClassicQuarter, FailedStatementGivesNoValues) {
    EXPECT_FALSE(Sub_ComputeIndexQuarter("201003", "no_such_source", "'T1'").has_value());
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
}

}  // namespace
}  // namespace qv::indexes::testing
