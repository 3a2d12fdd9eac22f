// The host program's back-test of a decision named by its id in another case than the stored one: the
// decision is found, and every row the run writes keeps the stored id.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/connection.h"
#include "platform/vb/conversions.h"
#include "sample_home.h"
#include "sampledb/sample_database.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// The distinct texts of the first column of `sql` on the home's sample database, in their order.
std::vector<std::string> Texts(const fs::path& home, const std::string& sql) {
    std::vector<std::string> texts;
    for (const auto& row : DatabaseRows(home, sql)) texts.push_back(row.front().second);
    return texts;
}

TEST(DecisionIdCase, ABacktestOfALowerCaseIdLeavesEveryStoredIdAsItWas) {
    const SampleHome home;
    const ProgramRun run = Host(home.path(), {"backtest", "s00143"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("☆☆☆決策報酬分析報告☆☆☆"), std::string::npos) << run.out;
    // The look-up ignores case, so each query finds the decision's rows whichever case they were written in.
    const std::vector<std::string> stored{"S00143"};
    EXPECT_EQ(Texts(home.path(), "select distinct 條件編號 from sysa049 where 條件編號='s00143'"), stored);
    EXPECT_EQ(Texts(home.path(), "select distinct 條件編號 from sysdisher where 條件編號='s00143'"), stored);
    EXPECT_EQ(Texts(home.path(), "select distinct 條件編號 from sysclece where 條件編號='s00143'"), stored);
    EXPECT_EQ(Texts(home.path(), "select distinct 代號 from sysa048 where 代號='s00143'"), stored);
    EXPECT_EQ(Texts(home.path(), "select distinct 代號 from sysb050 where 代號='s00143'"), stored);
    EXPECT_EQ(Texts(home.path(), "select distinct 條件代號 from sysa080 where 條件代號='s00143'"), stored);
    // The decision keeps its place among the decisions.
    const ProgramRun list = Host(home.path(), {"list", "decisions"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.find("s00143"), std::string::npos) << list.out;
    EXPECT_LT(list.out.find("S00143"), list.out.find("S00144")) << list.out;
}

}  // namespace
}  // namespace qv::app
