// Machine facts, folders, environment and tick arithmetic of the system layer.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/data_folder.h"
#include "platform/system/native_path.h"
#include "platform/system/processes.h"
#include "platform/system/system_info.h"
#include "platform/system/ticks.h"
#include "support/temp_home.h"

namespace qv::platform {
namespace {

// Sets (or clears) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(previous_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> previous_;
};

TEST(DataFolder, FollowsQvlinkHomeThenXdgThenHome) {
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv qv("QVLINK_HOME", std::nullopt);
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(DataFolder(), "/home/tester/.local/share/qvlink");
        ScopedEnv xdg_set("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(DataFolder(), "/data/xdg/qvlink");
        ScopedEnv qv_empty("QVLINK_HOME", "");
        EXPECT_EQ(DataFolder(), "/data/xdg/qvlink");
    }
    testing::TempHome temp;
    EXPECT_EQ(DataFolder(), temp.path());
}

TEST(DataFolder, EnsureCreatesTheFolder) {
    testing::TempHome temp;
    ScopedEnv qv("QVLINK_HOME", (temp.path() / "a" / "b").string());
    EXPECT_FALSE(std::filesystem::exists(DataFolder()));
    EXPECT_EQ(EnsureDataFolder(), temp.path() / "a" / "b");
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "a" / "b"));
}

TEST(ThisProcessId, IsTheProcesssOwnInTheParentAndInAChildOfFork) {
    EXPECT_EQ(ThisProcessId(), ::getpid());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(ThisProcessId() == ::getpid() && ThisProcessId() != ::getppid() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ThisProcessId(), ::getpid());
}

TEST(ComputerName, OverrideWinsElseHostName) {
    {
        ScopedEnv name("QVLINK_COMPUTERNAME", "pc-Test01");
        EXPECT_EQ(ComputerName(), "pc-Test01");
    }
    ScopedEnv name("QVLINK_COMPUTERNAME", std::nullopt);
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(ComputerName(), host);
}

TEST(Environ, MatchesExactlyThenIgnoringCase) {
    ScopedEnv exact("QvTestVar", "exact");
    ScopedEnv upper("QVTESTVAR", "upper");
    ScopedEnv other("QVOTHERVAR", "other");
    EXPECT_EQ(Environ("QvTestVar"), "exact");
    EXPECT_EQ(Environ("QVTESTVAR"), "upper");
    EXPECT_EQ(Environ("qvothervar"), "other");
    EXPECT_EQ(Environ("QV_NO_SUCH_VARIABLE"), "");
    EXPECT_EQ(Environ(""), "");
}

TEST(Environ, IgnoringCaseMatchesTheWholeNameOnly) {
    ScopedEnv other("QVOTHERVAR", "other=more");
    EXPECT_EQ(Environ("qvothervar"), "other=more");
    EXPECT_EQ(Environ("qvotherva"), "");    // a shorter name
    EXPECT_EQ(Environ("qvothervarx"), "");  // a longer name
    EXPECT_EQ(Environ("qvothervar=other"), "");
}

TEST(Environ, WindowsVariablesHaveStandIns) {
    testing::TempHome temp;
    ScopedEnv appdata("APPDATA", std::nullopt);
    ScopedEnv computer("COMPUTERNAME", std::nullopt);
    ScopedEnv override_name("QVLINK_COMPUTERNAME", "BOX7");
    ScopedEnv profile("USERPROFILE", std::nullopt);
    ScopedEnv home("HOME", "/home/tester");
    EXPECT_EQ(Environ("AppData"), temp.path().string());
    EXPECT_EQ(Environ("ComputerName"), "BOX7");
    EXPECT_EQ(Environ("USERPROFILE"), "/home/tester");
    EXPECT_FALSE(Environ("TEMP").empty());
    ScopedEnv appdata_set("APPDATA", "/somewhere");
    EXPECT_EQ(Environ("AppData"), "/somewhere");
}

TEST(AppPath, IsTheFolderOfTheRunningCodeWithoutTrailingSeparator) {
    const auto program = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(AppPath(), program.parent_path().string());
    EXPECT_NE(AppPath().back(), '/');
    EXPECT_EQ(ExeName(), program.stem().string());
}

TEST(TickCount, DifferenceIsCorrectAcrossTheWrap) {
    struct Case {
        std::uint32_t start, now, elapsed;
    };
    const Case cases[] = {
        {100, 350, 250},
        {std::numeric_limits<std::uint32_t>::max() - 9, 10, 20},
        {std::numeric_limits<std::uint32_t>::max(), 0, 1},
        {5, 5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TicksElapsed(c.start, c.now), c.elapsed) << c.start << " " << c.now;
}

class FixedTicks final : public Clock {
public:
    explicit FixedTicks(std::uint32_t ticks) : ticks_(ticks) {}
    LocalTime Now() const override { return {}; }
    std::uint32_t TickCount() const override { return ticks_; }

private:
    std::uint32_t ticks_;
};

TEST(TickCount, ComesFromThisThreadsClock) {
    SetClock(std::make_shared<FixedTicks>(4294967290u));
    EXPECT_EQ(TickCount(), 4294967290u);
    SetClock(nullptr);
    const auto before = TickCount();
    Sleep(20);
    EXPECT_GE(TicksElapsed(before, TickCount()), 20u);
}

TEST(NativePath, TurnsBackslashesIntoSeparators) {
    struct Case {
        const char* given;
        const char* native;
    };
    const Case cases[] = {
        {"/home/u/logs\\QvLink.ini", "/home/u/logs/QvLink.ini"},
        {"/data\\UPDATEfiles\\", "/data/UPDATEfiles/"},
        {"plain.ini", "plain.ini"},
        {"/\xe8\xb3\x87\xe6\x96\x99\\a", "/\xe8\xb3\x87\xe6\x96\x99/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(NativePath(c.given).string(), c.native) << c.given;
}

}  // namespace
}  // namespace qv::platform
