// A decision computed by the host program at once and the same decision computed in two parts (its end
// date moved back, run and saved, the end date set back, run again so the run continues after the saved
// days) store the same day records, summary, trades and report, and print the same report.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/connection.h"
#include "platform/vb/conversions.h"
#include "sample_home.h"
#include "sampledb/sample_database.h"
#include "support/shared_fixture.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// Every row of `sql` on the home's sample database, the columns of a row joined by " | " (NULL as "<null>").
std::vector<std::string> Rows(const fs::path& home, const std::string& sql) {
    std::vector<std::string> table;
    for (const auto& columns : DatabaseRows(home, sql)) {
        std::string row;
        for (const auto& [name, value] : columns) row += (row.empty() ? "" : " | ") + name + "=" + value;
        table.push_back(row);
    }
    return table;
}

void SetEndDate(const fs::path& home, const std::string& id, const std::string& date) {
    RunStatement(home, "UPDATE sysa049 SET 期間迄=N'" + date + "' WHERE 條件編號=N'" + id + "'");
}

// What a computed decision leaves behind: the report it printed and what it stored.
struct StoredDecision {
    std::string report;
    std::vector<std::string> days, summary, trades, settings;
};

// `text` without the seconds the computation took, which the report states and no two runs need share.
std::string WithoutElapsedTime(const std::string& text) {
    static const std::regex elapsed("此次運算共歷時：[0-9.]+ 秒");
    return std::regex_replace(text, elapsed, "此次運算共歷時：… 秒");
}

StoredDecision Stored(const fs::path& home, const std::string& id, const std::string& report) {
    std::vector<std::string> settings = Rows(home, "select * from sysa049 where 條件編號='" + id + "'");
    for (std::string& row : settings) row = WithoutElapsedTime(row);
    return {WithoutElapsedTime(report), Rows(home, "select * from sysa048 where 代號='" + id + "' order by 日期"),
            Rows(home, "select * from sysb050 where 代號='" + id + "'"),
            Rows(home, "select * from sysa080 where 條件代號='" + id +
                           "' order by 買進日或券空日, 代號, 作多作空, 賣出日或回補日"),
            std::move(settings)};
}

// Runs decision `id` on `home` with the host program; its report.
std::string Compute(const fs::path& home, const std::string& id) {
    const ProgramRun run = Host(home, {"backtest", id});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

void ExpectSame(const StoredDecision& in_parts, const StoredDecision& at_once) {
    EXPECT_EQ(in_parts.report, at_once.report);
    EXPECT_EQ(in_parts.summary, at_once.summary);
    EXPECT_EQ(in_parts.trades, at_once.trades);
    EXPECT_EQ(in_parts.settings, at_once.settings);
    ASSERT_EQ(in_parts.days.size(), at_once.days.size());
    for (std::size_t i = 0; i < at_once.days.size(); ++i) EXPECT_EQ(in_parts.days[i], at_once.days[i]);
}

class ContinuedBacktest : public ::testing::TestWithParam<const char*> {};

// Split days: early in 2024 (the first days of the sample's 2024 decisions, where a portfolio that has not
// yet risen above its start still has its maximum at the start), in the middle, and near the end.
TEST_P(ContinuedBacktest, ComputedInTwoPartsStoresAndReportsWhatOneRunDoes) {
    const std::string id = GetParam();
    const SampleHome home;
    const std::string end_row = Rows(home.path(), "select 期間迄 from sysa049 where 條件編號='" + id + "'").at(0);
    const std::string end = end_row.substr(end_row.find('=') + 1);
    const StoredDecision at_once = Stored(home.path(), id, Compute(home.path(), id));
    ASSERT_FALSE(at_once.report.empty());
    for (const std::string split : {"20240110", "20240320", "20240607"}) {
        SCOPED_TRACE(split);
        fs::remove_all(home.path() / "database");
        qv::testing::CopyFolder(TemplateDatabase(), home.path() / "database");
        SetEndDate(home.path(), id, split);
        Compute(home.path(), id);
        SetEndDate(home.path(), id, end);
        ExpectSame(Stored(home.path(), id, Compute(home.path(), id)), at_once);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleDecisions, ContinuedBacktest,
                         ::testing::Values("S00140", "S00141", "S00142", "S00143", "S00144", "S00145", "S00146",
                                           "S00147"));

}  // namespace
}  // namespace qv::app
