// A host program holds SQLite's locks on the database files to its very end, whether its call answered or
// failed: the explanation of a failed call looks at the files without dropping a lock of the connections the
// program still holds, so no other process rebuilds a WAL index under them.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "platform/sqlite/kept_descriptors.h"
#include "sample_home.h"
#include "support/held_locks.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// The locks a program held on each of `files` when it stopped at its last write.
struct LocksAtTheEnd {
    pid_t process = -1;
    int status = -1;
    std::string err;
    std::vector<std::vector<std::string>> locks;  // by file
};

// Whether `process` is inside a write to its standard output, or has ended (it is then reaped).
bool WritingItsAnswerOrEnded(pid_t process, int& status) {
    std::ifstream in(fmt::format("/proc/{}/syscall", process));
    std::string call, descriptor;
    in >> call >> descriptor;
    if (call == std::to_string(SYS_write) && descriptor == "0x1") return true;
    int wait_status = 0;
    if (::waitpid(process, &wait_status, WNOHANG) != process) return false;
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return true;
}

// Runs the host program with its standard output a pipe that is full already. Standard output to a pipe is
// written when the program ends, after its call, its explanation and the folding of its logs: the program
// stops there, and the locks on SQLite's bytes of `files` are read then (through descriptors kept open, as
// this process holds none of the files' locks to lose anyway) before the pipe is emptied and it may end.
LocksAtTheEnd RunToItsLastWrite(const fs::path& home, const std::vector<std::string>& arguments,
                                const std::vector<fs::path>& files) {
    LocksAtTheEnd end;
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0) return end;
    ::fcntl(pipe[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    while (::write(pipe[1], filler.data(), filler.size()) > 0) {
    }
    ::fcntl(pipe[1], F_SETFL, 0);
    const fs::path err = home / fmt::format("kept-locks-{}.err", ::getpid());
    const pid_t process = StartIn(home, QVLINK_PROGRAM, arguments, pipe[1], err);
    ::close(pipe[1]);
    int status = -1;
    while (process > 0 && !WritingItsAnswerOrEnded(process, status))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const fs::path& file : files)
        end.locks.push_back(testing::LocksOnBytes(sqlite::KeptDescriptor(file), testing::WalIndexLockBytes()));
    end.process = process;
    std::array<char, 65536> drained{};
    while (::read(pipe[0], drained.data(), drained.size()) > 0) {
    }
    ::close(pipe[0]);
    end.status = status >= 0 || process <= 0 ? status : WaitFor(process);
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    end.err = text.str();
    return end;
}

TEST(KeptLocks, ACallThatFailsHoldsItsLocksOnEveryWalIndexToItsEndAsOneThatAnswers) {
    SampleHome home;
    const fs::path database = home.path() / "database";
    const std::vector<fs::path> indexes{database / "northwind.db-shm", database / "d06.db-shm",
                                        database / "master.db-shm"};
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const Case cases[] = {
        {{"execute", "1", "select top 1 股票代號 from 日收盤表排行"}, 0},
        {{"execute", "2", "seL"}, 3},
        {{"execute", "1", "select * from 沒有這張表"}, 3},
        {{"execute", "3", "技術面篩選/沒有這個條件/20240628"}, 3},
    };
    for (const Case& c : cases) {
        const std::string command = fmt::format("{}", fmt::join(c.arguments, " "));
        const LocksAtTheEnd end = RunToItsLastWrite(home.path(), c.arguments, indexes);
        ASSERT_EQ(end.status, c.status) << command << "\n" << end.err;
        for (std::size_t i = 0; i < indexes.size(); ++i)
            EXPECT_NE(std::find(end.locks[i].begin(), end.locks[i].end(), testing::SharedIndexLock(end.process)),
                      end.locks[i].end())
                << command << ": " << indexes[i].filename().string() << " holds "
                << fmt::format("{}", fmt::join(end.locks[i], ", "));
    }
}

}  // namespace
}  // namespace qv::app
