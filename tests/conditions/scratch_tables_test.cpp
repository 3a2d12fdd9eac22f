#include <gtest/gtest.h>

#include "conditions/background_marks.h"
#include "conditions/latest_period_value.h"
#include "conditions/scratch_table_save.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"

namespace qv::conditions::testing {
namespace {

using ScratchTables = ConditionsDatabase;

constexpr const char* kTable = "PC01_temp2024/06/28 09:30:00轉換日期單位";
constexpr const char* kTag = "錯誤'1'：";

bool QueryOk() {
    return foundation::QueryRunner().QueryOk;
}

TEST_F(ScratchTables, ReplaceRunTwiceMakesTheTableAfreshWithTheColumnsOfTheSelect) {
    const std::string first = "select 股票代號, 股票名稱 from sysb001 where 股票代號 in ('1101', '2330')";
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(FunBool_SaveQueryToTable(kTable, first, "取代", kTag)) << run;
        EXPECT_EQ(Rows(std::string("select * from [") + kTable + "] order by 股票代號"),
                  (std::vector<std::vector<std::string>>{
                      {"1101", Value("select 股票名稱 from sysb001 where 股票代號='1101'")},
                      {"2330", Value("select 股票名稱 from sysb001 where 股票代號='2330'")}}));
    }
    // The old rows and columns are gone.
    EXPECT_TRUE(FunBool_SaveQueryToTable(kTable, "select 1 as 數目", "取代", kTag));
    EXPECT_EQ(Rows(std::string("select * from [") + kTable + "]"), (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_F(ScratchTables, AppendRunTwiceAddsTheRowsTwiceAndNeedsAnExistingTable) {
    // Into a table that does not exist nothing goes, and that is no failure.
    EXPECT_TRUE(FunBool_SaveQueryToTable(kTable, "select '1101'", "加入", kTag));
    EXPECT_EQ(Value(std::string("select count(*) from sysobjects where name='") + kTable + "'"), "0");

    ASSERT_TRUE(FunBool_SaveQueryToTable(kTable, "select '0000' as 代號, 0 as 數目", "取代", kTag));
    for (int run = 0; run < 2; ++run)
        EXPECT_TRUE(FunBool_SaveQueryToTable(kTable, "select @代號, @數目", "加入", kTag,
                                             "declare @代號 nvarchar(10) = '2330' declare @數目 int = 7"));
    EXPECT_TRUE(FunBool_SaveQueryToTable(kTable, "select 9, '1101'", "加入", kTag, "", "(數目, 代號)"));
    EXPECT_EQ(Rows(std::string("select 代號, 數目 from [") + kTable + "] order by 代號, 數目"),
              (std::vector<std::vector<std::string>>{{"0000", "0"}, {"1101", "9"}, {"2330", "7"}, {"2330", "7"}}));
}

TEST_F(ScratchTables, AnyOtherModeLeavesTheExistenceTestToGovernTheSuffix) {
    // Without a suffix the test governs nothing and the statement fails.
    EXPECT_FALSE(FunBool_SaveQueryToTable(kTable, "select 1", "", kTag));
    EXPECT_FALSE(QueryOk());
    ASSERT_TRUE(FunBool_SaveQueryToTable(kTable, "select 1 as 數目", "取代", kTag));
    EXPECT_TRUE(
        FunBool_SaveQueryToTable(kTable, "", "清除", kTag, "", "", std::string(" delete from [") + kTable + "]"));
    EXPECT_EQ(Value(std::string("select count(*) from [") + kTable + "]"), "0");
}

TEST_F(ScratchTables, ReplaceThatFailsAfterTheDropLeavesNoTable) {
    ASSERT_TRUE(FunBool_SaveQueryToTable(kTable, "select 1 as 數目", "取代", kTag));
    EXPECT_FALSE(FunBool_SaveQueryToTable(kTable, "select 數目 from 沒有這個表", "取代", kTag));
    EXPECT_FALSE(QueryOk());
}

TEST_F(ScratchTables, NamesWithQuotesAndBracketsStayOneName) {
    const std::string odd = "PC01_temp'x]y";
    for (int run = 0; run < 2; ++run) EXPECT_TRUE(FunBool_SaveQueryToTable(odd, "select 1 as 數目", "取代", kTag));
    EXPECT_EQ(Value("select count(*) from sysobjects where name='PC01_temp''x]y'"), "1");
    EXPECT_TRUE(FunBool_SaveQueryToTable(odd, "select 2", "加入", kTag));
    EXPECT_EQ(Value("select sum(數目) from [PC01_temp'x]]y]"), "3");
}

TEST_F(ScratchTables, LatestValueNotAfterSnapsToTheLastPeriodThatExists) {
    Run("create table 期間表 (日期 nvarchar(8)) insert into 期間表 values ('20240603'), ('20240610'), ('20240617')"
        " create table 空表 (日期 nvarchar(8))");
    struct Case {
        std::string table, limit, expected;
    } cases[] = {
        {"期間表", "20240612", "20240610"},
        {"期間表", "20240610", "20240610"},
        {"期間表", "20991231", "20240617"},
        {"期間表", "20240101", "20240101"},  // earlier than every value: the limit itself
        {"期間表", "", "20240617"},
        {"空表", "", ""},
        {"空表", "20240612", "20240612"},
        {"沒有這個表", "20240612", "20240612"},            // a failed query
        {"期間表", "2024' or '1'='1", "2024' or '1'='1"},  // a quote stays inside the value
    };
    for (const Case& c : cases) EXPECT_EQ(FunStr_LatestValueNotAfter("日期", c.table, c.limit), c.expected) << c.limit;
}

TEST_F(ScratchTables, LatestValueNotAfterTrimsTheValue) {
    Run("create table 期間表 (年月 nvarchar(8)) insert into 期間表 values (' 202405 ')");
    EXPECT_EQ(FunStr_LatestValueNotAfter("年月", "期間表", ""), "202405");
}

TEST_F(ScratchTables, MarkBkConditionOpenedSetsTheOpenedMarkOfThatRowOnly) {
    Run("insert into sysBkCount (條件編號, 狀態, 已開啟) values ('S09001', '1', 0), ('S09002', '1', 0)");
    GSub_MarkBkConditionOpened("S09001");
    EXPECT_TRUE(QueryOk());
    // The sample's own request (S00142) is left as it was too.
    EXPECT_EQ(Rows("select 條件編號, 已開啟 from sysBkCount order by 條件編號"),
              (std::vector<std::vector<std::string>>{{"S00142", "0"}, {"S09001", "1"}, {"S09002", "0"}}));
    GSub_MarkBkConditionOpened("x' or '1'='1");
    EXPECT_TRUE(QueryOk());
    EXPECT_EQ(Value("select 已開啟 from sysBkCount where 條件編號='S09002'"), "0");
}

}  // namespace
}  // namespace qv::conditions::testing
