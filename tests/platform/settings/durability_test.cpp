// The settings files under stress: writers on two threads at once, and a writer killed at any moment,
// which must leave the last complete store and no obstacle for the next writer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/settings/atomic_file.h"
#include "platform/settings/profile_file.h"
#include "platform/settings/registry.h"
#include "platform/settings/vb_settings.h"
#include "support/temp_home.h"

namespace qv::settings {
namespace {

constexpr int kWritesPerThread = 60;

TEST(SettingsDurability, TwoThreadsSavingAtOnceLoseNothing) {
    testing::TempHome home;
    auto writer = [](const std::string& name) {
        for (int i = 0; i < kWritesPerThread; ++i) SaveSetting("App", "S", name + std::to_string(i), std::to_string(i));
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    const auto all = GetAllSettings("App", "S");
    EXPECT_EQ(all.size(), 2u * kWritesPerThread);
    for (int i = 0; i < kWritesPerThread; ++i) {
        EXPECT_EQ(GetSetting("App", "S", "a" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(GetSetting("App", "S", "b" + std::to_string(i)), std::to_string(i));
    }
}

TEST(SettingsDurability, TwoThreadsWritingOneIniFileLoseNothing) {
    testing::TempHome home;
    const auto file = (home.path() / "shared.ini").string();
    auto writer = [&](const std::string& section) {
        for (int i = 0; i < kWritesPerThread; ++i)
            ASSERT_TRUE(WritePrivateProfileString(section, "k" + std::to_string(i), std::to_string(i), file));
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    for (const char* section : {"A", "B"}) {
        EXPECT_EQ(GetPrivateProfileKeyNames(section, file).size(), std::size_t{kWritesPerThread});
        EXPECT_EQ(GetPrivateProfileString(section, "k7", "", 100, file), "7");
    }
}

// A value whose two ends name the same round, so a torn write would show.
std::string Payload(int round) {
    const auto mark = std::to_string(round);
    return mark + ":" + std::string(200000, 'x') + ":" + mark;
}

bool IsWholePayload(const std::string& value) {
    const auto colon = value.find(':');
    if (colon == std::string::npos || value.size() != 2 * colon + 2 + 200000) return false;
    return value.substr(0, colon) == value.substr(value.size() - colon) &&
           value.find_first_not_of('x', colon + 1) == colon + 1 + 200000;
}

TEST(SettingsDurability, AWriterKilledAtAnyMomentLeavesACompleteStore) {
    testing::TempHome home;
    SaveSetting("App", "S", "big", Payload(0));
    for (int round = 0; round < 10; ++round) {
        // The writer reports each write it completed; it is killed once it has completed 1 to 4 of them,
        // while it is busy with the next.
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            for (int i = 1;; ++i) {
                SaveSetting("App", "S", "big", Payload(i));
                if (write(reports[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(1);
            }
        }
        close(reports[1]);
        int completed = 0;
        while (completed < 1 + round % 4)
            ASSERT_EQ(read(reports[0], &completed, sizeof completed), static_cast<ssize_t>(sizeof completed));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(reports[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        const auto value = GetSetting("App", "S", "big");
        EXPECT_TRUE(IsWholePayload(value)) << "round " << round << ", length " << value.size();
        EXPECT_GE(std::stoi(value.substr(0, value.find(':'))), completed) << "round " << round;
        // The lock died with the writer: the next write goes through and clears what it left.
        SaveSetting("App", "S", "after", std::to_string(round));
        EXPECT_EQ(GetSetting("App", "S", "after"), std::to_string(round));
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            EXPECT_FALSE(IsTemporaryFileOf(entry.path().filename().string(), "registry.txt")) << entry.path();
    }
}

TEST(SettingsDurability, ReadsSeeEveryWriteOfOtherThreadsAndProcesses) {
    testing::TempHome home;
    SaveSetting("App", "S", "k", "v0");
    for (int round = 1; round <= 20; ++round) {
        ASSERT_EQ(GetSetting("App", "S", "k"), "v" + std::to_string(round - 1));
        const auto value = "v" + std::to_string(round);  // often the same length as the last one
        if (round % 2 == 0) {
            std::thread([&] { SaveSetting("App", "S", "k", value); }).join();
        } else {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SaveSetting("App", "S", "k", value);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    EXPECT_EQ(GetSetting("App", "S", "k"), "v20");
}

TEST(SettingsDurability, AHalfWrittenTemporaryFileIsIgnoredThenRemoved) {
    testing::TempHome home;
    SaveSetting("App", "S", "k", "complete");
    const auto leftover = home.path() / "registry.txt.tmp-99999-0";
    std::ofstream(leftover, std::ios::binary)
        << "qvlink registry 1\nHKCU\\Software\\VB and VBA Program Settings\\App\\S\tk\thalf";
    EXPECT_EQ(GetSetting("App", "S", "k"), "complete");
    SaveSetting("App", "S", "k2", "v");
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(GetSetting("App", "S", "k"), "complete");
}

}  // namespace
}  // namespace qv::settings
