#include "foundation/logs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <latch>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/component_folder.h"
#include "foundation/local_time.h"
#include "foundation/unwritten_logs.h"
#include "platform/system/thread_state.h"
#include "support/manual_clock.h"
#include "support/temp_home.h"

namespace qv::foundation {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetThreadState(); }
    void TearDown() override { ResetThreadState(); }

    fs::path DayFolder(const char* day) const { return home_.path() / "QvLink_LOG" / day; }
    std::string LogFolder() const { return home_.path().string(); }

    qv::testing::TempHome home_;
    qv::testing::ScopedClock clock_{{2024, 3, 5, 9, 7, 2, 45}};
};

TEST_F(LogsTest, TimestampHasAColonBeforeTheMilliseconds) {
    EXPECT_EQ(FunStr_LogTimestamp(), "2024-03-05 09:07:02:045");
}

TEST_F(LogsTest, TimestampPadsEachPartWithZerosToItsWidth) {
    const struct {
        platform::LocalTime now;
        const char* stamp;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7}, "0001-02-03 04:05:06:007"},
        {{2024, 12, 31, 23, 59, 59, 999}, "2024-12-31 23:59:59:999"},
        {{10, 10, 10, 10, 10, 10, 10}, "0010-10-10 10:10:10:010"},
        {{0, 0, 0, 0, 0, 0, 0}, "0000-00-00 00:00:00:000"},
        {{12345, 1, 1, 0, 0, 0, 1000}, "12345-01-01 00:00:00:1000"},
        {{-5, 1, 1, 0, 0, 0, -7}, "-005-01-01 00:00:00:-07"},
    };
    for (const auto& c : cases) {
        clock_->Set(c.now);
        EXPECT_EQ(FunStr_LogTimestamp(), c.stamp);
        EXPECT_EQ(FunStr_LogTimestamp(),
                  fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}:{:03}", c.now.year, c.now.month, c.now.day,
                              c.now.hour, c.now.minute, c.now.second, c.now.millisecond));
    }
}

TEST_F(LogsTest, LineGoesToTheFolderOfItsDayPaddedWithZeros) {
    clock_->Set({987, 1, 2, 3, 4, 5, 6});
    Sub_Log("訊息", LogFolder(), 0);
    EXPECT_EQ(ReadFile(DayFolder("0987-01-02") / "General.log"), "0987-01-02 03:04:05:006,訊息\r\n");
}

TEST_F(LogsTest, ALineMakesItsFoldersAgainWhenTheyWereRemovedAfterTheLastLine) {
    Sub_Log("一", LogFolder(), 0);
    for (const fs::path& removed : {DayFolder("2024-03-05"), home_.path() / "QvLink_LOG"}) {
        fs::remove_all(removed);
        Sub_Log("二", LogFolder(), 0);
        EXPECT_EQ(ReadFile(DayFolder("2024-03-05") / "General.log"), "2024-03-05 09:07:02:045,二\r\n") << removed;
    }
}

TEST_F(LogsTest, EachLevelGoesToItsOwnFile) {
    const struct {
        std::int32_t level;
        const char* file;
    } cases[] = {{0, "General.log"}, {1, "Unusual.log"}, {2, "CallFun.log"},
                 {3, "Connect.log"}, {7, "General.log"}, {-1, "General.log"}};
    for (const auto& c : cases) {
        const fs::path file = DayFolder("2024-03-05") / c.file;
        fs::remove(file);
        Sub_Log("訊息", LogFolder(), c.level);
        EXPECT_EQ(ReadFile(file), "2024-03-05 09:07:02:045,訊息\r\n") << c.level;
    }
}

TEST_F(LogsTest, EachLineGoesToTheFileOfItsOwnFolderDayAndLevel) {
    // Written in turn, so that what one line's file was found from never serves another line.
    const fs::path second = home_.path() / "second";
    fs::create_directory(second);
    const struct {
        int day;
        const fs::path* folder;
        std::int32_t level;
        const char* file;  // under the folder
    } lines[] = {{5, &home_.path(), 0, "QvLink_LOG/2024-03-05/General.log"},
                 {5, &second, 0, "QvLink_LOG/2024-03-05/General.log"},
                 {6, &second, 0, "QvLink_LOG/2024-03-06/General.log"},
                 {6, &home_.path(), 0, "QvLink_LOG/2024-03-06/General.log"},
                 {6, &home_.path(), 1, "QvLink_LOG/2024-03-06/Unusual.log"},
                 {5, &home_.path(), 1, "QvLink_LOG/2024-03-05/Unusual.log"}};
    int n = 0;
    for (const auto& line : lines) {
        clock_->Set({2024, 3, line.day, 9, 7, 2, 45});
        const std::string message = "第" + std::to_string(++n);
        Sub_Log(message, line.folder->string(), line.level);
        EXPECT_EQ(ReadFile(*line.folder / line.file),
                  fmt::format("2024-03-{:02} 09:07:02:045,{}\r\n", line.day, message))
            << n;
    }
}

TEST_F(LogsTest, UnusualMessagesAreAlsoCollectedWithoutTimestamp) {
    Sub_Log("資料庫查詢錯誤：x", LogFolder(), 1);
    Sub_Log("進度", LogFolder(), 0);
    Sub_Log("第二", LogFolder(), 1);
    EXPECT_EQ(Logs().UnusualLog, "資料庫查詢錯誤：x\r\n第二\r\n");
}

TEST_F(LogsTest, MissingLogFolderWritesNoFileButStillCollects) {
    const fs::path missing = home_.path() / "absent";
    Sub_Log("失敗", missing.string(), 1);
    EXPECT_FALSE(fs::exists(missing));
    // An empty log folder names no folder at all, not the current one.
    const fs::path previous = fs::current_path();
    fs::current_path(home_.path());
    fs::create_directories("QvLink_LOG/2024-03-05");
    Sub_Log("未設定", "", 1);
    fs::current_path(previous);
    EXPECT_FALSE(fs::exists(home_.path() / "QvLink_LOG/2024-03-05/Unusual.log"));
    EXPECT_EQ(Logs().UnusualLog, "失敗\r\n未設定\r\n");
}

TEST_F(LogsTest, ALineWithNoFolderToGoToIsNeitherWrittenNorKeptAsUnwritten) {
    // Each case puts a file where a folder of the line's path belongs, or leaves the log folder missing.
    const struct {
        const char* name;
        const char* file_in_the_way;  // relative to the log folder; nothing: the log folder is missing
    } cases[] = {{"missing log folder", nullptr},
                 {"a file named like the logs' folder", "QvLink_LOG"},
                 {"a file named like the day folder", "QvLink_LOG/2024-03-05"}};
    for (const auto& c : cases) {
        const fs::path folder = home_.path() / c.name;
        if (c.file_in_the_way) {
            fs::create_directories((folder / c.file_in_the_way).parent_path());
            std::ofstream(folder / c.file_in_the_way) << "not a folder";
        }
        Logs().UnusualLog.clear();
        Sub_Log("無處", folder.string(), 1);
        EXPECT_TRUE(TakeUnwrittenLogLines().empty()) << c.name;
        EXPECT_FALSE(fs::exists(folder / "QvLink_LOG/2024-03-05/Unusual.log")) << c.name;
        EXPECT_EQ(fs::exists(folder), c.file_in_the_way != nullptr) << c.name;
        EXPECT_EQ(Logs().UnusualLog, "無處\r\n") << c.name;
    }
}

TEST_F(LogsTest, ErrorLogRollsOnlyWhenPastOneMebibyte) {
    const struct {
        std::uintmax_t size;
        bool rolls;
    } cases[] = {{kRollingLogLimit, false}, {kRollingLogLimit + 1, true}};
    const fs::path log = home_.path() / "qvlink.log";
    const fs::path backup = home_.path() / "qvlink.bnk";
    const std::string line = "[2024-03-05 09:07:02:045]--查詢錯誤=x\r\n";
    for (const auto& c : cases) {
        fs::remove(backup);
        std::ofstream(backup) << "older backup";
        std::ofstream(log, std::ios::binary) << std::string(c.size, 'x');
        Sub_ErrorLog("查詢錯誤=x");
        if (c.rolls) {
            EXPECT_EQ(ReadFile(log), line);
            EXPECT_EQ(fs::file_size(backup), c.size);
        } else {
            EXPECT_EQ(fs::file_size(log), c.size + line.size());
            EXPECT_EQ(ReadFile(backup), "older backup");
        }
    }
}

// How many descriptors of this process are open on `file`.
int OpenDescriptorsOf(const fs::path& file) {
    int count = 0;
    std::error_code error;
    const fs::path target = fs::canonical(file, error);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (!error && fs::read_symlink(entry.path(), ignored) == target) ++count;
    }
    return count;
}

TEST_F(LogsTest, ACallOpensEachLogFileOnceAndEveryLineIsInTheFileAtOnce) {
    const fs::path general = DayFolder("2024-03-05") / "General.log";
    const fs::path unusual = DayFolder("2024-03-05") / "Unusual.log";
    std::string expected;
    {
        CallLogFiles call;
        for (int i = 0; i < 3; ++i) {
            Sub_Log("第" + std::to_string(i), LogFolder(), 0);
            expected += "2024-03-05 09:07:02:045,第" + std::to_string(i) + "\r\n";
            EXPECT_EQ(ReadFile(general), expected);
        }
        Sub_Log("異常", LogFolder(), 1);
        EXPECT_EQ(ReadFile(unusual), "2024-03-05 09:07:02:045,異常\r\n");
        EXPECT_EQ(OpenDescriptorsOf(general), 1);
        EXPECT_EQ(OpenDescriptorsOf(unusual), 1);
    }
    EXPECT_EQ(OpenDescriptorsOf(general), 1) << "held for the next call";
    Sub_Log("之後", LogFolder(), 0);
    EXPECT_EQ(ReadFile(general), expected + "2024-03-05 09:07:02:045,之後\r\n");
    EXPECT_EQ(OpenDescriptorsOf(general), 1) << "outside a call a line opens and closes a file of its own";
}

TEST_F(LogsTest, LinesLoggedTogetherReachEachOfTheirFilesAtTheEndOfTheScopeInTheirOrder) {
    const fs::path general = DayFolder("2024-03-05") / "General.log";
    const fs::path calls = DayFolder("2024-03-05") / "CallFun.log";
    const auto line = [](const char* text) { return std::string("2024-03-05 09:07:02:045,") + text + "\r\n"; };
    CallLogFiles call;
    Sub_Log("之前", LogFolder(), 0);
    {
        LogLinesTogether together;
        Sub_Log("一", LogFolder(), 0);
        Sub_Log("呼叫", LogFolder(), 2);
        {
            LogLinesTogether inner;
            Sub_Log("二", LogFolder(), 0);
        }
        EXPECT_EQ(ReadFile(general), line("之前")) << "an inner scope's end writes nothing yet";
        EXPECT_TRUE(fs::exists(calls)) << "a file opens at its first line gathered";
        EXPECT_EQ(ReadFile(calls), "");
        Sub_Log("三", LogFolder(), 0);
    }
    EXPECT_EQ(ReadFile(general), line("之前") + line("一") + line("二") + line("三"));
    EXPECT_EQ(ReadFile(calls), line("呼叫"));
    Sub_Log("之後", LogFolder(), 0);
    EXPECT_EQ(ReadFile(general), line("之前") + line("一") + line("二") + line("三") + line("之後"));
}

TEST_F(LogsTest, LinesLoggedTogetherOutsideACallAreWrittenAtOnce) {
    const fs::path general = DayFolder("2024-03-05") / "General.log";
    LogLinesTogether together;
    Sub_Log("一", LogFolder(), 0);
    EXPECT_EQ(ReadFile(general), "2024-03-05 09:07:02:045,一\r\n");
}

TEST_F(LogsTest, ALineOfALaterCallGoesToTheFileNowAtItsPath) {
    const fs::path general = DayFolder("2024-03-05") / "General.log";
    const fs::path rolled = general.string() + ".old";
    const auto line = [](const char* text) { return std::string("2024-03-05 09:07:02:045,") + text + "\r\n"; };
    const auto call = [this](const char* text, std::int32_t level) {
        CallLogFiles files;
        Sub_Log(text, LogFolder(), level);
    };
    call("一", 0);
    fs::remove(general);  // removed by another process between calls
    call("二", 0);
    EXPECT_EQ(ReadFile(general), line("二"));
    fs::rename(general, rolled);  // rolled: renamed, and a new file begun at the path
    std::ofstream(general, std::ios::binary) << "新\r\n";
    call("三", 0);
    EXPECT_EQ(ReadFile(general), "新\r\n" + line("三"));
    EXPECT_EQ(ReadFile(rolled), line("二"));
    EXPECT_EQ(OpenDescriptorsOf(general), 1);
    call("四", 1);  // a call that writes another file only
    EXPECT_EQ(OpenDescriptorsOf(general), 0) << "a file no line of a call wrote is closed at its end";
    call("五", 0);
    EXPECT_EQ(ReadFile(general), "新\r\n" + line("三") + line("五"));
}

// Thirty threads that each wrote three log files in a call and wait: past 64 files held in the process, a
// call's end closes its thread's files.
TEST_F(LogsTest, ThreadsBetweenCallsHoldAtMostSixtyFourLogFiles) {
    constexpr int kThreads = 30;
    std::latch called(kThreads), counted(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            {
                CallLogFiles call;
                for (std::int32_t level = 0; level < 3; ++level) Sub_Log("線程", LogFolder(), level);
            }
            called.count_down();
            counted.wait();
        });
    called.wait();
    int held = 0;
    const std::string home = fs::canonical(home_.path()).string() + "/";
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored).string().starts_with(home)) ++held;
    }
    counted.count_down();
    for (std::thread& thread : threads) thread.join();
    EXPECT_GT(held, 0);
    EXPECT_LE(held, 64);
}

TEST_F(LogsTest, ALogRolledDuringACallTakesTheNextLinesInTheNewFile) {
    const fs::path log = home_.path() / "qvlink.log";
    const fs::path backup = home_.path() / "qvlink.bnk";
    const std::string line = "[2024-03-05 09:07:02:045]--查詢錯誤=x\r\n";
    CallLogFiles call;
    Sub_ErrorLog("查詢錯誤=x");
    std::ofstream(log, std::ios::binary | std::ios::app) << std::string(kRollingLogLimit, 'x');
    Sub_ErrorLog("查詢錯誤=x");
    Sub_ErrorLog("查詢錯誤=x");
    EXPECT_EQ(ReadFile(log), line + line);
    EXPECT_EQ(fs::file_size(backup), line.size() + kRollingLogLimit);
}

TEST_F(LogsTest, LinesGatheredForALogRolledBeforeTheScopeEndsStayInTheRolledFile) {
    const fs::path log = home_.path() / "qvlink.log";
    const fs::path backup = home_.path() / "qvlink.bnk";
    const std::string line = "[2024-03-05 09:07:02:045]--查詢錯誤=x\r\n";
    const std::string gathered = "[2024-03-05 09:07:02:045]--查詢錯誤=y\r\n";
    CallLogFiles call;
    Sub_ErrorLog("查詢錯誤=x");
    {
        LogLinesTogether together;
        Sub_ErrorLog("查詢錯誤=y");  // gathered for the file that rolls before the scope ends
        std::ofstream(log, std::ios::binary | std::ios::app) << std::string(kRollingLogLimit, 'x');
        Sub_ErrorLog("查詢錯誤=x");
    }
    EXPECT_EQ(ReadFile(backup), line + std::string(kRollingLogLimit, 'x') + gathered);
    EXPECT_EQ(ReadFile(log), line);
}

TEST_F(LogsTest, NowSerialFollowsEachPartOfTheClock) {
    // Day serials count from 1899-12-30: 2024-03-05 is day 45356.
    const struct {
        platform::LocalTime now;
        double day;
        int seconds;
    } cases[] = {
        {{2024, 3, 5, 10, 0, 0, 100}, 45356, 36000}, {{2024, 3, 5, 10, 0, 0, 900}, 45356, 36000},
        {{2024, 3, 5, 10, 0, 1, 0}, 45356, 36001},   {{2024, 3, 5, 10, 1, 1, 0}, 45356, 36061},
        {{2024, 3, 5, 11, 1, 1, 0}, 45356, 39661},   {{2024, 3, 6, 11, 1, 1, 0}, 45357, 39661},
        {{2024, 4, 6, 11, 1, 1, 0}, 45388, 39661},   {{2025, 4, 6, 11, 1, 1, 0}, 45753, 39661},
        {{2024, 3, 5, 10, 0, 0, 0}, 45356, 36000},
    };
    for (const auto& c : cases) {
        clock_->Set(c.now);
        EXPECT_NEAR(NowSerial(), c.day + c.seconds / 86400.0, 1e-9) << c.now.year << "-" << c.now.month;
    }
}

TEST_F(LogsTest, SlowQueryCountsSecondBoundariesPassed) {
    const fs::path log = home_.path() / "qvlink_Spend.log";
    clock_->Set({2024, 3, 5, 10, 0, 0, 100});
    double start = NowSerial();
    clock_->Set({2024, 3, 5, 10, 0, 0, 999});
    Sub_SlowQueryLog(start, "select 1");
    EXPECT_FALSE(fs::exists(log));

    clock_->Set({2024, 3, 5, 10, 0, 0, 900});
    start = NowSerial();
    clock_->Set({2024, 3, 5, 10, 0, 1, 100});
    Sub_SlowQueryLog(start, "select 2");
    EXPECT_EQ(ReadFile(log), "2024-03-05 10:00:01:100\r\n[1 s] \r\nselect 2\r\n");

    clock_->Set({2024, 3, 5, 10, 2, 5, 0});
    Sub_SlowQueryLog(start, "select 3");
    EXPECT_NE(ReadFile(log).find("[125 s] \r\nselect 3\r\n"), std::string::npos);
}

TEST_F(LogsTest, TimestampLogKeepsToItsLevel) {
    const fs::path log = home_.path() / "qvlink_Timestamp.log";
    Logs().TimestampLogLevel = 1;
    Sub_TimestampLog("步驟", 2);
    EXPECT_FALSE(fs::exists(log));
    Sub_TimestampLog("步驟", 1);
    EXPECT_EQ(ReadFile(log), "[2024-03-05 09:07:02:045]--步驟\r\n");
}

TEST_F(LogsTest, PruningDeletesDayFoldersAMonthOldOrOlder) {
    const struct {
        platform::LocalTime now;
        const char* deleted;
        const char* kept;
    } cases[] = {{{2024, 3, 15, 10, 0, 0, 0}, "2024-02-15", "2024-02-16"},
                 {{2024, 3, 31, 10, 0, 0, 0}, "2024-02-29", "2024-03-01"},
                 {{2024, 1, 10, 0, 0, 0, 0}, "2023-12-10", "2023-12-11"}};
    for (const auto& c : cases) {
        fs::create_directories(DayFolder(c.deleted));
        std::ofstream(DayFolder(c.deleted) / "General.log") << "x";
        fs::create_directories(DayFolder(c.kept));
        fs::create_directories(DayFolder("notes"));
        clock_->Set(c.now);
        Sub_PurgeOldLogs(LogFolder());
        EXPECT_FALSE(fs::exists(DayFolder(c.deleted))) << c.deleted;
        EXPECT_TRUE(fs::exists(DayFolder(c.kept))) << c.kept;
        EXPECT_TRUE(fs::exists(DayFolder("notes")));
        fs::remove_all(home_.path() / "QvLink_LOG");
    }
}

TEST_F(LogsTest, ASingleDayFolderIsNeverExamined) {
    fs::create_directories(DayFolder("2020-01-01"));
    Sub_PurgeOldLogs(LogFolder());
    EXPECT_TRUE(fs::exists(DayFolder("2020-01-01")));
}

// Between two calls the day folders' parent lies unchanged for a while: a pruning that found nothing to
// delete there is followed by one that deletes a folder that aged past the limit since, or that another
// program made since.
TEST_F(LogsTest, AFolderThatAgesOrComesAfterAPruningThatFoundNothingIsDeletedByTheNextOne) {
    const fs::path logs = home_.path() / "QvLink_LOG";
    const auto an_hour_ago = [] { return fs::file_time_type::clock::now() - std::chrono::hours(1); };
    clock_->Set({2024, 3, 15, 10, 0, 0, 0});
    fs::create_directories(DayFolder("2024-02-16"));
    fs::create_directories(DayFolder("2024-03-15"));
    fs::last_write_time(logs, an_hour_ago());
    for (int i = 0; i < 2; ++i) {
        Sub_PurgeOldLogs(LogFolder());
        EXPECT_TRUE(fs::exists(DayFolder("2024-02-16")));
    }
    clock_->Set({2024, 3, 16, 0, 0, 1, 0});
    Sub_PurgeOldLogs(LogFolder());
    EXPECT_FALSE(fs::exists(DayFolder("2024-02-16")));

    fs::last_write_time(logs, an_hour_ago());
    Sub_PurgeOldLogs(LogFolder());
    fs::create_directories(DayFolder("2024-01-02"));
    Sub_PurgeOldLogs(LogFolder());
    EXPECT_FALSE(fs::exists(DayFolder("2024-01-02")));
    EXPECT_TRUE(fs::exists(DayFolder("2024-03-15")));
}

TEST_F(LogsTest, SubFolderNamesListsFoldersOnly) {
    fs::create_directories(home_.path() / "a");
    fs::create_directories(home_.path() / "b");
    std::ofstream(home_.path() / "file.txt") << "x";
    auto names = FunAry_SubFolderNames(home_.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(FunAry_SubFolderNames(home_.path() / "missing").empty());
}

}  // namespace
}  // namespace qv::foundation
