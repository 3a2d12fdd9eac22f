#include "indexes/ifrs_quarter.h"

#include <gtest/gtest.h>

#include "aggregate_database.h"
#include "foundation/query_runner.h"
#include "statement_rows.h"

namespace qv::indexes::testing {
namespace {

class IfrsQuarter : public AggregateDatabase {
protected:
    std::map<std::string, std::string> Compute(const std::string& q) {
        auto values = Sub_ComputeIndexQuarterIFRS(q, "sysqesly_ifrs", "'T1','T2'");
        EXPECT_TRUE(values.has_value());
        if (!values) return {};
        EXPECT_EQ(values->size(), 66u);  // 65 columns and RTIME
        return ValueTexts(*values);
    }
};

// The first quarter of 2015: two members, the fourth quarter of 2014 and the first of 2014 before it.
TEST_F(IfrsQuarter, QuarterOfTwoMembersWithItsRatiosAndGrowth) {
    Run(StatementInsert("T1", "201501",
                        {{"營業收入淨額(千)", 1200000},
                         {"營業毛利(千)", 300000},
                         {"營業利益(千)", -60000},
                         {"稅前純益(千)", 100000},
                         {"稅後純益(千)", 90000},
                         {"　母公司業主–稅後純益(千)", 80000},
                         {"其他綜合損益(千)", 1500},
                         {"　母公司業主–綜合損益(千)", 85000},
                         {"營業收入淨額累計(千)", 1200000},
                         {"稅後純益累計(千)", 90000},
                         {"　母公司業主–稅後純益累計(千)", 80000},
                         {"　普通股股本(千)", 500000},
                         {"母公司業主權益(千)", 1500000}}) +
        StatementInsert("T2", "201501",
                        {{"營業收入淨額(千)", 800000},
                         {"營業毛利(千)", 200000},
                         {"稅前純益(千)", 20000},
                         {"稅後純益(千)", 20000},
                         {"　母公司業主–稅後純益(千)", 20000},
                         {"其他綜合損益(千)", 1000},
                         {"營業收入淨額累計(千)", 800000},
                         {"　母公司業主–稅後純益累計(千)", 20000},
                         {"　普通股股本(千)", 500000},
                         {"母公司業主權益(千)", 500000}}) +
        StatementInsert("T1", "201404", {{"營業收入淨額(千)", 1600000}, {"母公司業主權益(千)", 1800000}}) +
        StatementInsert("T2", "201404", {{"營業收入淨額(千)", 900000}, {"母公司業主權益(千)", 200000}}) +
        StatementInsert("T1", "201401", {{"營業收入淨額(千)", 1500000}, {"營業收入淨額累計(千)", 1500000}}));
    auto v = Compute("201501");
    EXPECT_EQ(v["IFRS營業收入淨額(百萬)"], "2000");
    EXPECT_EQ(v["IFRS營業毛利(百萬)"], "500");
    EXPECT_EQ(v["IFRS營業利益(百萬)"], "-60");
    EXPECT_EQ(v["IFRS歸屬於母公司稅後純益(百萬)"], "100");
    EXPECT_EQ(v["IFRS其他綜合損益(百萬)"], "2");  // 2,500 thousand: to the even million
    EXPECT_EQ(v["IFRS股本(百萬)"], "1000");
    EXPECT_EQ(v["IFRS原始每股稅前盈餘(元)"], "1.2");
    EXPECT_EQ(v["IFRS原始每股稅後盈餘(元)"], "1");
    EXPECT_EQ(v["IFRS原始每股綜合盈餘(元)"], "0.85");
    EXPECT_EQ(v["IFRS原始累計每股稅後盈餘(元)"], "1");
    EXPECT_EQ(v["IFRS原始每股淨值(元)"], "20");
    EXPECT_EQ(v["IFRS毛利率(%)"], "25");
    EXPECT_EQ(v["IFRS營業利益率(%)"], "-3");
    EXPECT_EQ(v["IFRS稅前純益率(%)"], "6");
    EXPECT_EQ(v["IFRS稅後純益率(%)"], "5");
    // Parent profit over this and the previous quarter's parent equity, times 50: 100 / 4000 × 50.
    EXPECT_EQ(v["IFRS股東權益報酬率(%)"], "1.25");
    EXPECT_EQ(v["IFRS股東權益報酬率累季(%)"], "1.25");
    EXPECT_EQ(v["IFRS營收季變動(%)"], "-20");    // against 2,500
    EXPECT_EQ(v["IFRS營收年成長(%)"], "33.33");  // against 1,500
    EXPECT_EQ(v["IFRS營收年成長累季(%)"], "33.33");
    EXPECT_EQ(v["IFRS毛利率累季(%)"], "0");
    EXPECT_EQ(v["IFRS稅後純益率累季(%)"], "5");  // the parent's cumulative profit over cumulative revenue
    EXPECT_EQ(v["IFRS非流動資產(百萬)"], "NULL");
    EXPECT_NE(v["RTIME"], "NULL");
}

TEST_F(IfrsQuarter, NoPreviousQuarterRowDividesByTheQuarterEquityAlone) {
    Run(StatementInsert(
        "T1", "199002",
        {{"營業收入淨額(千)", 1000000}, {"　母公司業主–稅後純益(千)", 40000}, {"母公司業主權益(千)", 1000000}}));
    auto v = Compute("199002");
    EXPECT_EQ(v["IFRS股東權益報酬率(%)"], "2");
    EXPECT_EQ(v["IFRS營收季變動(%)"], "NULL");
    EXPECT_EQ(v["IFRS營收年成長(%)"], "NULL");
    EXPECT_EQ(v["IFRS原始每股稅後盈餘(元)"], "NULL");
}

TEST_F(IfrsQuarter, FailedSumsGiveNoValues) {
    EXPECT_FALSE(Sub_ComputeIndexQuarterIFRS("201501", "no_such_source", "'T1'").has_value());
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
}

}  // namespace
}  // namespace qv::indexes::testing
