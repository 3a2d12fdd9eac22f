// The compilation driver over the sample database's index definitions: which reports it computes, in
// which order, and what it reports when a definition is missing or a computation fails.
#include "indexes/index_compilation.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "aggregate_runs.h"
#include "foundation/query_runner.h"

namespace qv::indexes::testing {
namespace {

class IndexCompilation : public AggregateRun {
protected:
    std::string Compile(const std::string& codes, const std::string& report, bool allow = true,
                        bool auto_recalc = true) {
        std::string out_text;
        GSub_ComputeIndexTables(codes, bar_, label_, allow, "QvLink", out_text, auto_recalc, report, "H");
        return out_text;
    }
    // The number of rows of `code` in each report: chips, quarters, months, daily series.
    std::vector<std::string> Counts(const std::string& code) {
        std::vector<std::string> counts;
        for (const char* table : {"sysdctcs", "sysqproperty", "sysmndbsic", "sysindexcomp"})
            counts.push_back(Value(std::string("SELECT COUNT(*) FROM ") + table + " WHERE 代號 = N'" + code + "'"));
        return counts;
    }
};

TEST_F(IndexCompilation, EitherSwitchOffComputesNothingAndLeavesTheText) {
    std::string out_text = "earlier";
    GSub_ComputeIndexTables("'S00130'", bar_, label_, false, "QvLink", out_text, true, "ALL", "H");
    GSub_ComputeIndexTables("'NO_SUCH'", bar_, label_, true, "QvLink", out_text, false, "ALL", "H");
    EXPECT_EQ(out_text, "earlier");
    EXPECT_EQ(Counts("S00130"), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_TRUE(ErrorLog().empty());
}

TEST_F(IndexCompilation, ARefreshAskedForWithoutACodeSaysSoInTheIndexLog) {
    EXPECT_EQ(IndexLog().find("指數彙編未計算"), std::string::npos);
    for (const char* codes : {"", "''"}) EXPECT_EQ(Compile(codes, "B021"), "") << codes;
    const std::string log = IndexLog();
    EXPECT_NE(log.find("指數彙編未計算"), std::string::npos) << log;
    EXPECT_NE(log.find("報表：B021，沒有可計算的指數代號。"), std::string::npos) << log;
    EXPECT_EQ(Counts("S00130"), (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST_F(IndexCompilation, AllComputesEveryReportFromNothingThenFindsNothingDue) {
    EXPECT_EQ(Compile("'S00130'", "ALL"), "");
    const std::vector<std::string> counts = Counts("S00130");
    for (const std::string& count : counts) EXPECT_NE(count, "0");
    const std::string daily_last = Value("SELECT MAX(日期) FROM sysindexcomp WHERE 代號 = N'S00130'");
    EXPECT_EQ(daily_last, Value("SELECT MAX(日期) FROM sysdbase WHERE 股票代號 = 'TWA00'"));
    EXPECT_EQ(Compile("S00130", "ALL"), "");
    EXPECT_EQ(Counts("S00130"), counts);
}

TEST_F(IndexCompilation, ReportCodeSelectsOneComputation) {
    EXPECT_EQ(Compile("'S00130','S00131'", "M144"), "");
    EXPECT_EQ(Counts("S00130")[0], "0");
    EXPECT_NE(Counts("S00130")[2], "0");
    EXPECT_NE(Counts("S00131")[2], "0");
    EXPECT_EQ(Counts("S00130")[3], "0");
    EXPECT_EQ(Compile("'S00130'", "B021"), "");
    EXPECT_NE(Counts("S00130")[3], "0");
    EXPECT_EQ(Counts("S00130")[1], "0");
}

TEST_F(IndexCompilation, MissingDefinitionsAreLoggedAndOnlyTheFirstIsDescribed) {
    EXPECT_EQ(Compile("'NO1','S00130','NO2'", "M151"), "某檔[NO1]指數計算有問題!");
    EXPECT_NE(Counts("S00130")[0], "0");
    const auto log = ErrorLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "代號'NO1'查詢指數彙編資本資料失敗，未進行指數彙編計算。"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "代號'NO2'查詢指數彙編資本資料失敗，未進行指數彙編計算。"), log.end());
}

TEST_F(IndexCompilation, FailedStatementIsDescribedWithTheIndexCode) {
    Run("DROP TABLE sysmndbsic");
    const std::string out_text = Compile("'S00130'", "M144");
    EXPECT_EQ(out_text.rfind("[S00130]", 0), 0u) << out_text;
    EXPECT_GT(out_text.size(), std::string("[S00130]").size());
}

TEST_F(IndexCompilation, ErrorOfOneComputationIsLoggedOnceAndTheOthersStillRun) {
    // An amount beyond a 32-bit number of millions in the newest quarter of a member.
    Run("UPDATE sysqesly_ifrs SET [營業收入淨額(千)] = 3000000000000 WHERE 股票代號 = '1101' AND 年季 = "
        "(SELECT setting FROM sysdata WHERE keyname = 'NewQuarter')");
    EXPECT_EQ(Compile("'S00130'", "ALL"), "");
    const auto log = ErrorLog();
    ASSERT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("時發生錯誤：") != std::string::npos; }),
              1);
    const auto error = std::find_if(
        log.begin(), log.end(), [](const std::string& line) { return line.find("時發生錯誤：") != std::string::npos; });
    EXPECT_EQ(error->rfind("代號'S00130'計算[產業季財報]時發生錯誤：", 0), 0u) << *error;
    const std::vector<std::string> counts = Counts("S00130");
    EXPECT_NE(counts[0], "0");
    EXPECT_NE(counts[2], "0");
    EXPECT_NE(counts[3], "0");
}

}  // namespace
}  // namespace qv::indexes::testing
