// The settings files of a data folder (the registry store and the setup archive that holds the embedded
// database's account): a write interrupted at any moment leaves each of them whole, old or new; one that
// cannot be written is told, never a crash; a missing or unreadable archive is told with the way to write it
// again; two sample-db runs in one empty folder take turns, and the password printed is the one kept.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/connection_settings.h"
#include "foundation/credential_archives.h"
#include "platform/settings/registry.h"
#include "platform/zip/zip_control.h"
#include "sample_home.h"
#include "support/temp_home.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kQuery{"execute", "1", "select top 1 股票代號 from 日收盤表排行"};

// Why the registry store is not a whole store file: its header, then lines of key, name and value.
std::string RegistryFault(const fs::path& file) {
    const std::string text = FileText(file);
    if (text.rfind("qvlink registry 1\n", 0) != 0) return "no header";
    if (text.back() != '\n') return "cut short";
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line != "qvlink registry 1" && std::count(line.begin(), line.end(), '\t') != 2)
            return "a line that is not a setting: " + line;
    return {};
}

// Starts `sample-db --settings-only` in `home` and ends it with `signal` after `delay`; its exit status.
int InterruptedSettingsWrite(const fs::path& home, int signal, std::chrono::microseconds delay) {
    const fs::path err = home / "interrupted.err";
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = StartIn(home, QVLINK_PROGRAM, {"sample-db", "--settings-only"}, out, err);
    ::close(out);
    std::this_thread::sleep_for(delay);
    ::kill(child, signal);
    return WaitFor(child);
}

TEST(SettingsFiles, AnInterruptedSettingsWriteLeavesEveryFileWholeOldOrNew) {
    SampleHome home;
    const fs::path registry = settings::RegistryStoreFile();
    const fs::path archive = foundation::SetupArchivePath();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Host(home.path(), {"sample-db", "--settings-only"}).status, 0);
    const auto whole_run =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::mt19937 random(81);
    std::uniform_int_distribution<long> moment(0, whole_run.count());
    const int signals[] = {SIGKILL, SIGTERM, SIGINT};
    int interrupted = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int signal = signals[attempt % 3];
        const int status = InterruptedSettingsWrite(home.path(), signal, std::chrono::microseconds(moment(random)));
        interrupted += status == 128 + signal ? 1 : 0;
        const std::string when = fmt::format("attempt {} (signal {}, status {})", attempt, signal, status);
        ASSERT_TRUE(fs::is_regular_file(registry)) << when;
        EXPECT_EQ(RegistryFault(registry), "") << when;
        EXPECT_EQ(foundation::ReadClientData("servername"), "(embedded)") << when;
        ASSERT_TRUE(fs::is_regular_file(archive)) << when;
        zip::ZipControl zip;
        std::string account;
        std::string password;
        EXPECT_TRUE(foundation::GFunBool_ReadSetupArchive(&zip, account, password)) << when;
        const ProgramRun call = Host(home.path(), kQuery);
        ASSERT_EQ(call.status, 0) << when << "\n" << call.err;
    }
    EXPECT_GT(interrupted, 0) << "no write was interrupted";
}

TEST(SettingsFiles, SettingsThatCannotBeWrittenAreToldNotCrashedOn) {
    SampleHome home;
    const fs::path registry = settings::RegistryStoreFile();
    fs::remove(registry);
    fs::create_directory(registry);
    const ProgramRun run = Host(home.path(), {"sample-db", "--settings-only"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("sample-db: the connection settings could not be written"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(registry.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Is a directory"), std::string::npos) << run.err;
}

TEST(SettingsFiles, AMissingOrUnreadableSetupArchiveIsToldWithTheWayToWriteItAgain) {
    SampleHome home;
    const fs::path archive = foundation::SetupArchivePath();
    const std::string repair = "qvlink sample-db --settings-only";
    for (const std::string state : {"missing", "garbled"}) {
        if (state == "missing")
            fs::remove(archive);
        else
            std::ofstream(archive, std::ios::binary | std::ios::trunc) << "PK\x03\x04 not an archive";
        const ProgramRun run = Host(home.path(), kQuery);
        EXPECT_EQ(run.status, 3) << state << "\n" << run.err;
        EXPECT_NE(run.err.find(archive.string()), std::string::npos) << state << "\n" << run.err;
        EXPECT_NE(run.err.find(repair), std::string::npos) << state << "\n" << run.err;
        ASSERT_EQ(Host(home.path(), {"sample-db", "--settings-only"}).status, 0);
        EXPECT_EQ(Host(home.path(), kQuery).status, 0) << state;
    }
}

// The password a successful sample-db printed ("… has the password P (shown this once …").
std::string PrintedPassword(const std::string& out) {
    const std::string before = "has the password ";
    const std::size_t at = out.find(before);
    if (at == std::string::npos) return {};
    const std::size_t from = at + before.size();
    return out.substr(from, out.find(' ', from) - from);
}

TEST(SettingsFiles, TwoSampleBuildsInOneEmptyFolderTakeTurnsAndThePrintedPasswordIsTheOneKept) {
    qv::testing::TempHome home;
    const fs::path outs[] = {home.path().parent_path() / (home.path().filename().string() + "-1.out"),
                             home.path().parent_path() / (home.path().filename().string() + "-2.out")};
    pid_t builds[2];
    for (int i = 0; i < 2; ++i) {
        const int out = ::open(outs[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        builds[i] = StartIn(home.path(), QVLINK_PROGRAM, {"sample-db"}, out, outs[i].string() + ".err");
        ::close(out);
    }
    int built = 0;
    std::string password;
    for (int i = 0; i < 2; ++i) {
        const int status = WaitFor(builds[i]);
        const std::string out = FileText(outs[i]);
        const std::string err = FileText(outs[i].string() + ".err");
        if (status == 0) {
            ++built;
            password = PrintedPassword(out);
        } else {
            EXPECT_EQ(status, 1) << err;
            EXPECT_NE(err.find("a database already exists"), std::string::npos) << err;
            EXPECT_EQ(PrintedPassword(out), "") << out;
        }
        fs::remove(outs[i]);
        fs::remove(outs[i].string() + ".err");
    }
    ASSERT_EQ(built, 1);
    ASSERT_FALSE(password.empty());
    const ProgramRun stored =
        RunIn(home.path(), "sqlite3",
              {(home.path() / "database" / "northwind.db").string(), "select ID || ' ' || PassWord from syslogininfo"});
    EXPECT_EQ(stored.out, "DEMO " + password + "\n") << stored.err;
    const ProgramRun login = Host(home.path(), {"login"});
    EXPECT_EQ(login.status, 0) << login.out << login.err;
    EXPECT_EQ(login.out, "login accepted\n");
}

}  // namespace
}  // namespace qv::app
