// A database file this process holds open through SQLite is never looked at from outside SQLite: the look
// waits until no connection of the process holds it, and a connection counts its files as held before
// SQLite opens any of them.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/file_keeper.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

namespace fs = std::filesystem;
using testing::ProviderSettings;

// Overwrites the first bytes of `file` (the header's "SQLite format 3") as no database file begins.
void SpoilHeader(const fs::path& file) {
    std::fstream data(file, std::ios::in | std::ios::out | std::ios::binary);
    data.write("not a database!!", 16);
}

TEST(HeldFiles, AFileThisProcessHoldsIsNotLookedAtFromOutside) {
    qv::testing::TempHome home;
    auto provider = OpenEmbeddedProvider(ProviderSettings(home, "test"));
    const fs::path file = home.path() / "database" / "d06.db";
    SpoilHeader(file);
    // From outside the file no longer looks like a database; while a connection holds it, SQLite keeps it
    // and no look is made.
    ASSERT_TRUE(UnheldDatabaseFileFault(file).has_value());
    EXPECT_EQ(DatabaseFileFault(file), std::nullopt);
}

// The files SQLite opened as databases while `watching`, each with whether a look from outside could have
// run at that moment (the file not yet counted as held by this process).
struct OpenWatch {
    bool watching = false;
    std::string folder;  // only the files of this folder: a keeper of another one opens its files under the lock
    int opened = 0;
    std::vector<std::string> looked_at_while_opening;
};
OpenWatch open_watch;
sqlite3_vfs* os_vfs = nullptr;
sqlite3_vfs watching_vfs;

int WatchingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    if (open_watch.watching && name != nullptr && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
        const std::string path(name);
        const bool watched = path.ends_with(".db") && path.rfind(open_watch.folder, 0) == 0;
        open_watch.opened += watched ? 1 : 0;
        if (watched && LookWhileUnheld(path, [] {})) open_watch.looked_at_while_opening.push_back(path);
    }
    return os_vfs->xOpen(os_vfs, name, file, flags, out_flags);
}

TEST(HeldFiles, AConnectionCountsItsFilesBeforeSqliteOpensThem) {
    qv::testing::TempHome home;
    // The engine is started (its own file system in place) before the watching one goes over it.
    OpenEmbeddedProvider(ProviderSettings(home, "first")).reset();
    os_vfs = sqlite3_vfs_find(nullptr);
    watching_vfs = *os_vfs;
    watching_vfs.zName = "qvlink-test-watching";
    watching_vfs.pNext = nullptr;
    watching_vfs.xOpen = WatchingOpen;
    ASSERT_EQ(sqlite3_vfs_register(&watching_vfs, 1), SQLITE_OK);
    qv::testing::TempHome other;
    const ado::ConnectionString settings = ProviderSettings(other, "second");
    open_watch.folder = other.path().string();
    open_watch.watching = true;
    auto provider = OpenEmbeddedProvider(settings);
    open_watch.watching = false;
    sqlite3_vfs_register(os_vfs, 1);
    sqlite3_vfs_unregister(&watching_vfs);
    EXPECT_GE(open_watch.opened, 3) << "the connection's files were not opened through the watching file system";
    EXPECT_EQ(open_watch.looked_at_while_opening, std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::sqlite
