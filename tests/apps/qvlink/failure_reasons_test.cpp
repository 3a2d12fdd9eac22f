// Every host command that fails says what failed and why: the file and the operating system's reason,
// on standard error also when the error log cannot be written (a read-only folder, a full disk).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "foundation/connection_settings.h"
#include "sample_home.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> told;  // what standard error must hold
};

void ExpectCases(const fs::path& home, const std::vector<Case>& cases, const std::string& program = QVLINK_PROGRAM,
                 const std::vector<std::string>& before = {}) {
    for (const Case& c : cases) {
        std::vector<std::string> arguments = before;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun run = RunIn(home, program, arguments);
        const std::string command = fmt::format("{}", fmt::join(c.arguments, " "));
        EXPECT_EQ(run.status, c.status) << command << "\n" << run.out << run.err;
        for (const std::string& text : c.told)
            EXPECT_NE(run.err.find(text), std::string::npos) << command << ": " << text << "\n" << run.err;
    }
}

const std::vector<std::string> kQuery{"execute", "1", "select top 1 股票代號 from 日收盤表排行"};
const std::vector<std::string> kData{"data", "月營收表", "單月營收(千)", "1101", "202406"};

TEST(FailureReasons, AMissingDatabaseFileIsNamedByEveryCommand) {
    SampleHome home;
    foundation::WriteRememberedLogin("DEMO", "Demo-Pass1");
    const fs::path file = home.path() / "database" / "northwind.db";
    fs::remove(file);
    const std::string missing = "(" + file.string() + ": the file is missing)";
    ExpectCases(home.path(), {{kQuery, 3, {missing}},
                              {kData, 3, {missing}},
                              {{"login"}, 3, {missing}},
                              {{"backtest", "S00140"}, 3, {"backtest: the database cannot be reached", missing}}});
}

TEST(FailureReasons, ARegistryThatCannotBeWrittenIsToldWithTheReason) {
    SampleHome home;
    const fs::path not_a_folder = home.path() / "settings-file";
    std::ofstream(not_a_folder) << "x";
    const std::string log = "qvlink: the log " + (not_a_folder / "qvlink.log").string() + " cannot be written: ";
    ExpectCases(not_a_folder, {{{"register"}, 1, {"DllRegisterServer failed", log + "Not a directory"}},
                               {{"unregister"}, 1, {"DllUnregisterServer failed", log + "Not a directory"}}});
}

TEST(FailureReasons, ACommandFileThatCannotBeReadIsRefusedWithTheReason) {
    SampleHome home;
    const fs::path latin1 = home.path() / "latin1.txt";
    std::ofstream(latin1, std::ios::binary) << "select top 1 \xe9 from 日收盤表排行";
    const std::string folder = home.path().string();
    ExpectCases(
        home.path(),
        {{{"execute", "1", "@."}, 2, {"cannot read the command file .: it is a folder"}},
         {{"execute", "1", "@" + folder}, 2, {"cannot read the command file " + folder + ": it is a folder"}},
         // Reading at its start fails: nothing is mapped at address 0.
         {{"execute", "1", "@/proc/self/mem"}, 2, {"cannot read the command file /proc/self/mem: Input/output error"}},
         {{"translate", "1", "@" + latin1.string()},
          2,
          {"cannot read the command file " + latin1.string() + ": its text is not UTF-8"}}});
}

// A damaged page of the decision settings: the back-test names the database's own error and the query, not
// a symptom of it further on.
TEST(FailureReasons, ADamagedDecisionPageIsToldAsTheDatabaseSaysIt) {
    SampleHome home;
    const fs::path file = home.path() / "database" / "northwind.db";
    // The root page of the decision settings' table, zeroed as a failing disk would leave it.
    DamageRootPage(file, "sysa049", '\0');
    ExpectCases(home.path(), {{{"backtest", "S00140"},
                               1,
                               {"backtest: S00140: a query failed: database disk image is malformed", "the query: "}}});
}

// Settings that are missing or cannot be read, beside a whole database: every command says so, names the
// file, and points to the way that keeps the data; that way works.
TEST(FailureReasons, LostSettingsAreToldWithAWayThatKeepsTheData) {
    SampleHome home;
    const fs::path settings = home.path() / "registry.txt";
    const std::string told = "the connection settings in " + settings.string() + " are missing or cannot be read";
    const std::vector<Case> cases{{kQuery, 3, {told, "qvlink sample-db --settings-only"}},
                                  {{"execute", "2", "select * from 台積電月營收"}, 1, {told}},
                                  {{"login"}, 3, {told}},
                                  {{"list", "tables"}, 3, {"list: the database cannot be reached", told}},
                                  {{"backtest", "S00140"}, 3, {"backtest: the database cannot be reached", told}},
                                  {{"sample-db"}, 1, {"--settings-only writes only the settings"}}};
    fs::remove(settings);
    ExpectCases(home.path(), cases);
    std::ofstream(settings, std::ios::binary) << "\x01\x02 not a settings file\n";
    ExpectCases(home.path(), cases);
    ExpectCases(home.path(), {{{"sample-db", "--settings-only"}, 0, {}}, {kQuery, 0, {}}});
}

// A build that was killed leaves its work folder; the next build removes those of ended processes, whether
// it builds or not.
TEST(FailureReasons, AKilledSampleBuildLeavesNoWorkFolderBehindTheNextBuild) {
    SampleHome home;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const fs::path abandoned = home.path() / fmt::format("database.building-{}", child);
    const fs::path live = home.path() / fmt::format("database.building-{}", ::getpid());
    for (const fs::path& folder : {abandoned, live}) {
        fs::create_directories(folder);
        std::ofstream(folder / "northwind.db") << "half built";
    }
    ExpectCases(home.path(), {{{"sample-db"}, 1, {"a database already exists"}}});
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(live)) << "the work folder of a live process was removed";
}

// Whether this machine lets the test mount in a mount namespace of its own (unshare), where the cases
// below spoil the data folder without touching anything outside.
bool MountNamespaceWorks() {
    return RunIn(fs::temp_directory_path(), "unshare", {"-rm", "sh", "-c", "mount -t tmpfs tmpfs /mnt"}).status == 0;
}

TEST(FailureReasons, AReadOnlyFolderAndAFullDiskAreToldWithTheFileAndTheReason) {
    if (!MountNamespaceWorks()) GTEST_SKIP() << "no mount namespace can be made here";
    SampleHome home;
    foundation::WriteRememberedLogin("DEMO", "Demo-Pass1");
    const std::string path = home.path().string();
    const std::vector<std::string> read_only{
        "-rm", "sh", "-c",
        "mount --bind \"$QVLINK_HOME\" \"$QVLINK_HOME\" && mount -o remount,bind,ro \"$QVLINK_HOME\" && "
        "exec \"$0\" \"$@\"",
        QVLINK_PROGRAM};
    const std::vector<std::string> told{"Read-only file system", path};
    ExpectCases(
        home.path(),
        {{kQuery, 3, told},
         {kData, 3, told},
         {{"login"}, 3, told},
         {{"backtest", "S00140"}, 3, told},
         {{"sample-db", "--settings-only"}, 1, {"qvlink: the data folder " + path + " is on a read-only file system"}}},
        "unshare", read_only);
    // The reason comes first, and nothing is tried that cannot help (no server, no log written).
    for (const auto& command : {kQuery, std::vector<std::string>{"login"}}) {
        std::vector<std::string> arguments = read_only;
        arguments.insert(arguments.end(), command.begin(), command.end());
        const ProgramRun run = RunIn(home.path(), "unshare", arguments);
        EXPECT_EQ(run.err.rfind("qvlink: the data folder " + path + " is on a read-only file system", 0), 0u)
            << run.err;
        EXPECT_EQ(run.out.find("主機未開機"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("cannot be written"), std::string::npos) << run.err;
    }

    // A disk with room for the data folder and nothing more.
    const fs::path full = home.path().parent_path() / (home.path().filename().string() + "-full");
    fs::create_directories(full);
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        if (entry.is_regular_file()) bytes += entry.file_size();
    const std::vector<std::string> full_disk{
        "-rm", "sh", "-c",
        fmt::format("mount -t tmpfs -o size={}k tmpfs \"$QVLINK_HOME\" && cp -a '{}/.' \"$QVLINK_HOME/\" && "
                    "(dd if=/dev/zero of=\"$QVLINK_HOME/filler\" bs=4096 2>/dev/null; true) && exec \"$0\" \"$@\"",
                    bytes / 1024 + 1024, path),
        QVLINK_PROGRAM};
    // The login only reads, and succeeds. The others must write their usage rows and their logs: they stop
    // while connecting (1) where master's file finds no room for their row in the open-connection list, fail
    // their preparation (3) where the catalogue's own tables find none, or answer (0) where the write-ahead
    // log, restarted, takes the rows in place of older ones; either way they say that the disk is full and
    // which log it refused.
    const std::vector<std::string> no_room{"database or disk is full", "No space left on device", full.string()};
    for (const auto& command : {kQuery, kData}) {
        std::vector<std::string> arguments = full_disk;
        arguments.insert(arguments.end(), command.begin(), command.end());
        const ProgramRun run = RunIn(full, "unshare", arguments);
        EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 3) << run.status << "\n" << run.err;
        for (const std::string& text : no_room)
            EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
        // The embedded database's folder is named with the disk's reason; no server is sought in its place.
        EXPECT_NE(run.err.find("database or disk is full (" + (full / "database").string() + ": No space left"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("Adaptive Server"), std::string::npos) << run.err;
    }
    ExpectCases(full, {{{"login"}, 0, {}}}, "unshare", full_disk);
    // The back-test can find room for its first writes inside the database's files, so it stops either while
    // connecting (3) or at its first scratch table (1); either way it fails and says the disk is full.
    std::vector<std::string> backtest = full_disk;
    backtest.insert(backtest.end(), {"backtest", "S00140"});
    const ProgramRun run = RunIn(full, "unshare", backtest);
    EXPECT_TRUE(run.status == 3 || run.status == 1) << run.status << "\n" << run.err;
    EXPECT_NE(run.err.find("backtest: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("database or disk is full"), std::string::npos) << run.err;
    fs::remove_all(full);
}

// A back-test on a disk that fills up at any point of its run: where it fails, it says that the disk is full,
// never that a table of its own statistics is missing because it could not be written.
TEST(FailureReasons, ABacktestOnAFillingDiskIsToldAsAFullDiskAtEveryLevel) {
    if (!MountNamespaceWorks()) GTEST_SKIP() << "no mount namespace can be made here";
    SampleHome home;
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home.path()))
        if (entry.is_regular_file()) bytes += entry.file_size();
    // Each level runs on a disk of its own holding a copy of the data folder and `free` kilobytes more.
    const auto start_level = [&](int free, const fs::path& folder) {
        fs::create_directories(folder);
        const std::vector<std::string> arguments{
            "-rm",
            "sh",
            "-c",
            fmt::format("mount -t tmpfs -o size={}k tmpfs \"$QVLINK_HOME\" && cp -a '{}/.' \"$QVLINK_HOME/\" && "
                        "dd if=/dev/zero of=\"$QVLINK_HOME/filler\" bs=1024 count=$(( $(df -k --output=avail "
                        "\"$QVLINK_HOME\" | tail -1) - {} )) 2>/dev/null; exec \"$0\" \"$@\"",
                        bytes / 1024 + 1024, home.path().string(), free),
            QVLINK_PROGRAM,
            "backtest",
            "S00143"};
        const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t child = StartIn(folder, "unshare", arguments, out, folder.string() + ".err");
        ::close(out);
        return child;
    };
    int failed = 0;
    constexpr int kAtOnce = 6;
    for (int first = 0; first <= 800; first += 16 * kAtOnce) {
        std::vector<std::pair<int, pid_t>> levels;
        for (int free = first; free < first + 16 * kAtOnce && free <= 800; free += 16) {
            const fs::path folder =
                home.path().parent_path() / fmt::format("{}-free-{}", home.path().filename().string(), free);
            levels.emplace_back(free, start_level(free, folder));
        }
        for (const auto& [free, child] : levels) {
            const int status = WaitFor(child);
            const fs::path folder =
                home.path().parent_path() / fmt::format("{}-free-{}", home.path().filename().string(), free);
            std::ifstream in(folder.string() + ".err");
            const std::string err{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // The back-test's own word on the failure (its statistics tables that could not be written among
            // them) is the disk's, not a table missing.
            const std::size_t told = err.find("backtest: ");
            const std::string reason = told == std::string::npos ? "" : err.substr(told, err.find('\n', told) - told);
            EXPECT_EQ(reason.find("Invalid object name"), std::string::npos) << free << " KB free\n" << err;
            if (status != 0) {
                ++failed;
                EXPECT_NE(err.find("database or disk is full"), std::string::npos) << free << " KB free\n" << err;
            }
            fs::remove_all(folder);
            fs::remove(folder.string() + ".err");
        }
    }
    EXPECT_GT(failed, 0) << "no level filled the disk";
}

}  // namespace
}  // namespace qv::app
