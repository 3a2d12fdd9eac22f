// Marks of looks at files and folders, answered from the kernel's change events.
#include "platform/system/path_watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_home.h"

namespace qv::platform {
namespace {
namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream(file, std::ios::binary | mode) << text;
}

// The mark of a look at a path asked for before: a path is watched from its second look on.
WatchMark Marked(const fs::path& path, Watched what) {
    MarkBeforeLook(path, what);
    return MarkBeforeLook(path, what);
}

class PathWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = home_.path() / "watched";
        fs::create_directories(folder_);
        Write(folder_ / "a.txt", "a");
        Write(folder_ / "b.txt", "b");
        if (Marked(folder_, Watched::Entries).instance == 0)
            GTEST_SKIP() << "the temporary folder's file system is not watched here";
    }

    testing::TempHome home_;
    fs::path folder_;
};

// Each kind of mark says "changed" after the changes its look depends on, and only after them.
TEST_F(PathWatchTest, AMarkChangesWithWhatItsLookDependsOn) {
    const fs::path folder = folder_;
    const fs::path a = folder / "a.txt";
    const struct {
        const char* change;
        std::function<void()> make;
        bool entry, content, entries;  // whether a mark of each kind on a.txt (the folder for Entries) changes
    } cases[] = {
        {"a.txt written", [&] { Write(a, "more", std::ios::app); }, false, true, false},
        {"a.txt's mode set", [&] { fs::permissions(a, fs::perms::owner_read, fs::perm_options::remove); }, false, true,
         false},
        {"a.txt replaced by a rename", [&] { Write(folder / "new", "n"), fs::rename(folder / "new", a); }, true, true,
         true},
        {"a.txt removed", [&] { fs::remove(a); }, true, true, true},
        {"a.txt renamed away", [&] { fs::rename(a, folder / "c.txt"); }, true, true, true},
        {"b.txt written", [&] { Write(folder / "b.txt", "more", std::ios::app); }, false, false, false},
        {"d.txt made", [&] { Write(folder / "d.txt", "d"); }, false, false, true},
        {"a folder made beside", [&] { fs::create_directory(folder / "sub"); }, false, false, true},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        Write(a, "a");
        Write(folder / "b.txt", "b");
        const WatchMark entry = Marked(a, Watched::Entry);
        const WatchMark content = Marked(a, Watched::Content);
        const WatchMark entries = Marked(folder, Watched::Entries);
        ASSERT_TRUE(UnchangedSince(entry) && UnchangedSince(content) && UnchangedSince(entries)) << c.change;
        c.make();
        EXPECT_EQ(!UnchangedSince(entry), c.entry) << c.change;
        EXPECT_EQ(!UnchangedSince(content), c.content) << c.change;
        EXPECT_EQ(!UnchangedSince(entries), c.entries) << c.change;
    }
}

// A file made where none was changes the mark of the look that found none.
TEST_F(PathWatchTest, AFileMadeWhereNoneWasChangesTheMarkOfItsAbsence) {
    const WatchMark mark = Marked(folder_ / "later.txt", Watched::Entry);
    ASSERT_TRUE(UnchangedSince(mark));
    Write(folder_ / "later.txt", "x");
    EXPECT_FALSE(UnchangedSince(mark));
}

// A folder that is not there cannot be watched; once made, it is.
TEST_F(PathWatchTest, AFolderMadeWhereNoneWasIsWatchedFromThenOn) {
    const fs::path file = folder_ / "later" / "f.txt";
    EXPECT_FALSE(UnchangedSince(Marked(file, Watched::Entry)));
    EXPECT_FALSE(UnchangedSince(MarkBeforeLook(file, Watched::Entry)));
    fs::create_directory(folder_ / "later");
    Write(file, "x");
    const WatchMark mark = MarkBeforeLook(file, Watched::Entry);
    EXPECT_TRUE(UnchangedSince(mark));
    fs::remove(file);
    EXPECT_FALSE(UnchangedSince(mark));
}

// A folder on the way renamed and made again: the path names another folder, whose changes the next marks
// follow.
TEST_F(PathWatchTest, AFolderOnTheWayMadeAgainIsWatchedAfresh) {
    const fs::path deep = folder_ / "x" / "y";
    fs::create_directories(deep);
    Write(deep / "f.txt", "old");
    const WatchMark old_mark = Marked(deep / "f.txt", Watched::Content);
    ASSERT_TRUE(UnchangedSince(old_mark));

    fs::rename(folder_ / "x", folder_ / "x.old");
    fs::create_directories(deep);
    Write(deep / "f.txt", "new");
    EXPECT_FALSE(UnchangedSince(old_mark));

    const WatchMark new_mark = Marked(deep / "f.txt", Watched::Content);
    ASSERT_TRUE(UnchangedSince(new_mark));
    Write(deep / "f.txt", "newer");
    EXPECT_FALSE(UnchangedSince(new_mark));
    // The renamed folder is not followed: its changes say nothing of the path.
    const WatchMark after = Marked(deep / "f.txt", Watched::Content);
    Write(folder_ / "x.old" / "y" / "f.txt", "elsewhere");
    EXPECT_TRUE(UnchangedSince(after));
}

// Paths whose changes may not reach the watch of their folder are never trusted.
TEST_F(PathWatchTest, PathsItCannotFollowAreNeverUnchanged) {
    fs::create_symlink(folder_ / "a.txt", folder_ / "link.txt");
    fs::create_directory_symlink(folder_, home_.path() / "folder-link");
    fs::create_hard_link(folder_ / "b.txt", folder_ / "b-again.txt");
    const struct {
        fs::path path;
        Watched what;
    } cases[] = {
        {"watched/a.txt", Watched::Entry},                         // relative
        {folder_ / ".." / "watched" / "a.txt", Watched::Entry},    // through a parent folder
        {folder_ / "link.txt", Watched::Entry},                    // a symbolic link
        {home_.path() / "folder-link" / "a.txt", Watched::Entry},  // a folder on the way is a link
        {home_.path() / "folder-link", Watched::Entries},
        {folder_ / "b.txt", Watched::Content},  // the content of a file with another link
    };
    for (const auto& c : cases) EXPECT_FALSE(UnchangedSince(Marked(c.path, c.what))) << c.path;
    // The same file's links do not matter to which file a path names.
    EXPECT_TRUE(UnchangedSince(Marked(folder_ / "b.txt", Watched::Entry)));
}

// Within a round the marks are answered from the queue as the round first read it; the next round sees what
// changed meanwhile.
TEST_F(PathWatchTest, ARoundSeesChangesMadeBeforeItBegan) {
    const WatchMark mark = Marked(folder_ / "a.txt", Watched::Content);
    {
        const WatchRound round;
        ASSERT_TRUE(UnchangedSince(mark));
        Write(folder_ / "a.txt", "changed within the round");
        EXPECT_TRUE(UnchangedSince(mark));
    }
    const WatchRound next;
    EXPECT_FALSE(UnchangedSince(mark));
}

// A forked child reads a queue of its own: the changes it makes and reads do not leave the parent's queue.
TEST_F(PathWatchTest, AForkedChildLeavesTheParentsEventsToIt) {
    const WatchMark mark = Marked(folder_ / "a.txt", Watched::Content);
    ASSERT_TRUE(UnchangedSince(mark));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const WatchMark own = Marked(folder_ / "a.txt", Watched::Content);
        Write(folder_ / "a.txt", "written by the child");
        const bool seen = !UnchangedSince(own) && !UnchangedSince(mark);
        ::_exit(seen ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(UnchangedSince(mark));
}

// A path looked at once is not watched; from its second look on it is.
TEST_F(PathWatchTest, APathIsWatchedFromItsSecondLook) {
    EXPECT_FALSE(UnchangedSince(MarkBeforeLook(folder_ / "once.txt", Watched::Entry)));
    EXPECT_TRUE(UnchangedSince(MarkBeforeLook(folder_ / "once.txt", Watched::Entry)));
}

// A kept look is looked at again only after a change, or for another path (and once more for a path looked at
// for the first time).
TEST_F(PathWatchTest, AKeptLookIsMadeAgainOnlyAfterAChange) {
    KeptLook<int> kept;
    int looks = 0;
    const auto look = [&](const fs::path&) { return ++looks; };
    for (const int expected : {1, 2, 2})
        EXPECT_EQ(LookAgainIfChanged(kept, folder_ / "a.txt", Watched::Entry, look), expected);
    for (const int expected : {3, 4, 4})
        EXPECT_EQ(LookAgainIfChanged(kept, folder_ / "b.txt", Watched::Entry, look), expected);
    fs::remove(folder_ / "b.txt");
    EXPECT_EQ(LookAgainIfChanged(kept, folder_ / "b.txt", Watched::Entry, look), 5);
}

}  // namespace
}  // namespace qv::platform
