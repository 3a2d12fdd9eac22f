// Several host programs on one data folder at once, a damaged database and a folder that cannot be
// written: back-tests run beside other programs finish with the report a lone run gives, one on a damaged
// database fails with nothing saved changed, screens never answer an empty list they should not, and every
// failure names the file and the reason.
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/ado/connection.h"
#include "platform/sqlite/database_files.h"
#include "platform/vb/conversions.h"
#include "sample_home.h"
#include "sampledb/sample_database.h"
#include "support/shared_fixture.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// Every row that `sql` gives on the home's database, as text.
std::string Rows(const fs::path& home, const std::string& sql) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(home / "database"));
    auto rows = connection->Execute(sql);
    std::string text;
    for (; !rows->Eof(); rows->MoveNext()) {
        for (long i = 0; i < rows->Fields().Count(); ++i) {
            const vb::Variant& value = rows->Fields(i).Value();
            text += (value.IsNull() ? std::string("<null>") : vb::TextOf(value)) + "|";
        }
        text += "\n";
    }
    connection->Close();
    return text;
}

// What is saved of decision `id`: its settings, the period and count of its day records, its trades and
// its summary row.
std::string SavedDecision(const fs::path& home, const std::string& id) {
    return Rows(home, "select * from sysa049 where 條件編號='" + id + "'") +
           Rows(home, "select count(*), min(日期), max(日期) from sysa048 where 代號='" + id + "'") +
           Rows(home, "select count(*) from sysa080 where 條件代號='" + id + "'") +
           Rows(home, "select * from sysb050 where 代號='" + id + "'");
}

constexpr const char* kScreen = "技術面篩選/二十日新高/20240628";
constexpr const char* kQuery = "select top 3 股票代號 from 日收盤表排行 where 日期 = 20240628 order by 股票代號";

TEST(SharedDataFolder, BacktestsQueriesAndScreensOfEightProcessesLoseNoResultAndAnswerNoWrongEmptyList) {
    SampleHome sample;
    // What lone runs answer, on a copy of the same database.
    const fs::path alone = SecondHome(sample, "alone");
    std::map<std::string, std::string> reference;
    for (const std::string id : {"S00140", "S00141"}) {
        const ProgramRun run = Host(alone, {"backtest", id});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        reference[id] = ReportFigures(run.out);
        ASSERT_NE(ReportLine(run.out, "計算期間："), "") << run.out;
    }
    const ProgramRun screen = Host(alone, {"--format", "csv", "execute", "3", kScreen});
    ASSERT_EQ(screen.status, 0) << screen.err;
    ASSERT_GT(std::count(screen.out.begin(), screen.out.end(), '\n'), 1) << "the screen selects stocks";
    const ProgramRun query = Host(alone, {"--format", "csv", "execute", "1", kQuery});
    ASSERT_EQ(query.status, 0) << query.err;

    // Eight processes at once on the sample's folder: three back-tests (two of them on the same decision),
    // three screens, a query and a data lookup, the last five again and again until the back-tests end.
    const fs::path home = sample.path();
    std::mutex mutex;
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& what, const ProgramRun& run) {
        std::lock_guard lock(mutex);
        faults.push_back(fmt::format("{}: exit {}\n{}\n{}", what, run.status, run.out, run.err));
    };
    std::atomic<int> backtests_running{3};
    int backtests_done = 0, screens_done = 0;
    std::vector<std::thread> lanes;
    for (const std::string id : {"S00141", "S00140", "S00141"}) {
        lanes.emplace_back([&, id] {
            const ProgramRun run = Host(home, {"backtest", id});
            if (run.status == 0 && ReportFigures(run.out) == reference.at(id)) {
                std::lock_guard lock(mutex);
                ++backtests_done;
            } else {
                fault("backtest " + id, run);
            }
            --backtests_running;
        });
    }
    const auto repeat = [&](const std::function<void()>& call) {
        lanes.emplace_back([&, call] {
            do call();
            while (backtests_running > 0);
        });
    };
    for (int i = 0; i < 3; ++i) {
        repeat([&] {
            const ProgramRun run = Host(home, {"--format", "csv", "execute", "3", kScreen});
            if (run.status != 0 || run.out != screen.out) return fault("screen", run);
            std::lock_guard lock(mutex);
            ++screens_done;
        });
    }
    repeat([&] {
        const ProgramRun run = Host(home, {"--format", "csv", "execute", "1", kQuery});
        if (run.status != 0 || run.out != query.out) fault("query", run);
    });
    repeat([&] {
        const ProgramRun run = Host(home, {"data", "月營收表", "單月營收(千)", "1101", "202406"});
        if (run.status != 0) fault("data", run);
    });
    for (auto& lane : lanes) lane.join();
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_GE(screens_done, 3);
    EXPECT_EQ(backtests_done, 3) << "every back-test went through";

    // Whatever ran at the same time, the saved decisions still give the whole period and the same figures.
    for (const std::string id : {"S00140", "S00141"}) {
        const ProgramRun again = Host(home, {"backtest", id});
        ASSERT_EQ(again.status, 0) << again.out << again.err;
        EXPECT_EQ(ReportFigures(again.out), reference.at(id));
    }
}

// Writes random bytes over every page of table `table` and its indexes in the database file `file`.
void DamagePagesOf(const fs::path& file, const std::string& table) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::int64_t> pages;
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT pageno FROM dbstat WHERE name IN "
                                 "(SELECT name FROM sqlite_master WHERE tbl_name = ?1 COLLATE NOCASE)",
                                 -1, &statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr), SQLITE_OK);
    sqlite3_step(statement);
    const int page_size = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    ASSERT_FALSE(pages.empty()) << table;
    std::mt19937 random(34);
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    std::string bytes(static_cast<std::size_t>(page_size), '\0');
    for (const std::int64_t page : pages) {
        for (char& c : bytes) c = static_cast<char>(random());
        out.seekp((page - 1) * page_size);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

TEST(SharedDataFolder, ABacktestOnADamagedDatabaseFailsWithTheQueryAndChangesNothingSaved) {
    SampleHome home;
    // Saved results that end a month before the data: the next run continues from them.
    const ProgramRun first = Host(home.path(), {"backtest", "S00140"});
    ASSERT_EQ(first.status, 0) << first.err;
    {
        auto connection = ado::Connection::Create();
        connection->Open(sampledb::EmbeddedConnectionString(home.path() / "database"));
        connection->Execute("delete from sysa048 where 代號='S00140' and 日期 > '20240531'");
        connection->Close();
    }
    const std::string saved = SavedDecision(home.path(), "S00140");
    ASSERT_NE(saved.find("20240531"), std::string::npos) << saved;
    // The daily quotes destroyed, as a disk or a bad copy may leave them.
    sqlite::CheckpointDatabaseFiles(home.path() / "database");
    DamagePagesOf(home.path() / "database" / "northwind.db", "sysdbase");

    const ProgramRun run = Host(home.path(), {"backtest", "S00140"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("backtest: S00140: a query failed: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("the query: "), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("☆☆☆決策報酬分析報告☆☆☆"), std::string::npos) << run.out;
    EXPECT_EQ(SavedDecision(home.path(), "S00140"), saved);
}

}  // namespace
}  // namespace qv::app
