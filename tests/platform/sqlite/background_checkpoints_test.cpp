// Write-ahead logs folded on a thread of the process: a log that small commits fill is folded into its
// database file beside them, the log still starts over under commits that never pause, and a child of fork()
// folds its own logs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/sqlite/background_checkpoints.h"
#include "platform/sqlite/engine_start.h"
#include "platform/sqlite/file_keeper.h"
#include "platform/sqlite/kept_descriptors.h"
#include "platform/sqlite/wal_format.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ExecOnHandle;
using testing::TextOnHandle;

namespace fs = std::filesystem;

constexpr std::uintmax_t kPageBytes = 4096;

// A handle on `file` as the engine opens its files (in WAL, the log not synced at commit), its logs folded
// in the background, holding table t.
sqlite3* OpenFolded(const fs::path& file) {
    StartEngine();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    ExecOnHandle(db,
                 "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                 "CREATE TABLE t(k INTEGER PRIMARY KEY, v)");
    CheckpointLogsInBackground(db);
    return db;
}

// The frames the log of `file` has room for: as many as it ever held since it was made.
std::uintmax_t LogFrames(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(file.string() + "-wal", error);
    return error || bytes < kWalHeaderBytes ? 0 : (bytes - kWalHeaderBytes) / (kFrameHeaderBytes + kPageBytes);
}

// The frames the log of `file` holds now, as its WAL index tells them to every connection (read without
// closing a descriptor of the index, which would drop this process's locks on it).
std::uint32_t FramesInTheLog(const fs::path& file) {
    constexpr off_t kFramesAt = 16;  // in the index's header, in the machine's byte order
    std::uint32_t frames = 0;
    return ReadKept(file.string() + "-shm", &frames, sizeof frames, kFramesAt) ? frames : 0;
}

// Whether `holds` comes true within ten seconds.
bool Eventually(const std::function<bool()>& holds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Commits a row of a page of its own at a time until the log holds `frames` frames; answers the rows.
int FillLog(sqlite3* db, const fs::path& file, std::uintmax_t frames) {
    int rows = 0;
    while (LogFrames(file) < frames &&
           ExecOnHandle(db, "INSERT INTO t VALUES (" + std::to_string(rows) + ", zeroblob(3000))"))
        ++rows;
    return rows;
}

// Whether the database file itself came to hold the pages of most of `rows` rows, which only a checkpoint
// copies there: the fold is asked for when the log holds 600 frames, some rows before the last.
bool MostlyFolded(const fs::path& file, int rows) {
    return Eventually([&] { return fs::file_size(file) >= static_cast<std::uintmax_t>(rows / 2) * kPageBytes; });
}

TEST(BackgroundCheckpoints, ALogThatSmallCommitsFillIsFoldedBesideThem) {
    qv::testing::TempHome home;
    const fs::path file = home.path() / "folded.db";
    sqlite3* db = OpenFolded(file);
    // Short of 4,000 frames, no commit folds the log itself.
    const int rows = FillLog(db, file, 700);
    EXPECT_TRUE(MostlyFolded(file, rows));
    EXPECT_LT(LogFrames(file), 4000u);
    EXPECT_EQ(TextOnHandle(db, "SELECT count(*) FROM t"), std::to_string(rows));
    sqlite3_close(db);
}

TEST(BackgroundCheckpoints, TheLogStartsOverUnderCommitsThatNeverPause) {
    qv::testing::TempHome home;
    const fs::path file = home.path() / "busy.db";
    sqlite3* db = OpenFolded(file);
    ASSERT_TRUE(ExecOnHandle(db, "INSERT INTO t VALUES (1, 0)"));
    // The thread's fold holds the file open in the process while it runs; a commit made while the process
    // holds it nowhere else (see LookWhileUnheld) meets no fold of the thread, and none begins until it ends.
    const fs::path folded = sqlite3_db_filename(db, "main");
    const auto commit = [&] { return ExecOnHandle(db, "UPDATE t SET v = v + 1"); };
    // One page a commit: a log folded only beside the commits would never be wholly folded when the next
    // one begins, and would grow to 12,000 frames. The commits fold it from 4,000 frames on; one that meets
    // the thread's fold in progress leaves it to the next, so near 4,000 frames each commit waits for the
    // thread's fold to end rather than racing it. Every commit that finds 4,000 frames then folds the whole
    // log, and the one after it starts the log over.
    for (int i = 0; i < 12000; ++i) {
        bool committed = false;
        if (FramesInTheLog(file) + 10 < 4000)
            committed = commit();
        else
            while (!LookWhileUnheld(folded, [&] { committed = commit(); })) std::this_thread::yield();
        ASSERT_TRUE(committed) << i;
    }
    EXPECT_LE(LogFrames(file), 4000u + 10u);
    EXPECT_EQ(TextOnHandle(db, "SELECT v FROM t"), "12000");
    sqlite3_close(db);
}

TEST(BackgroundCheckpoints, AChildOfForkFoldsItsOwnLogs) {
    qv::testing::TempHome home;
    const fs::path parents = home.path() / "parent.db";
    sqlite3* db = OpenFolded(parents);
    // The parent's thread is asked to fold as the child is made.
    const int rows = FillLog(db, parents, 700);
    const fs::path childs = home.path() / "child.db";
    EXPECT_TRUE(qv::testing::RunInOtherProcess([&] {
        sqlite3* own = OpenFolded(childs);
        const bool folded = MostlyFolded(childs, FillLog(own, childs, 700));
        sqlite3_close(own);
        return folded;
    }));
    EXPECT_TRUE(MostlyFolded(parents, rows));
    sqlite3_close(db);
}

}  // namespace
}  // namespace qv::sqlite
