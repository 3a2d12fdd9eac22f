// Appends to log files, holding them open for a call and the next (see call_log_files.h).
#include "foundation/call_log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/unwritten_logs.h"
#include "platform/system/path_watch.h"

namespace qv::foundation {
namespace {

// A log file a thread holds open: its descriptor, the file it was opened on (and the mark of that look at its
// path), the last call that wrote it, and the lines LogLinesTogether gathered for it.
struct HeldFile {
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
    platform::WatchMark mark;
    std::uint64_t call = 0;
    std::string gathered;                    // the lines, one after another
    std::vector<std::size_t> gathered_ends;  // where each of them ends
};

// The log files the process's threads hold open. Past kHeldAtMost the end of a call closes every file its
// thread holds, as calls did before they kept them, so that a host of many threads keeps few descriptors.
constexpr int kHeldAtMost = 64;

std::atomic<int>& HeldInProcess() {
    static std::atomic<int> held{0};
    return held;
}

// Writes all of `text`; 0 once written, else the system error that stopped it.
int WriteAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : ENOSPC;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void WriteLine(const std::filesystem::path& file, int descriptor, std::string_view line) {
    if (const int error = WriteAll(descriptor, line); error != 0) KeepUnwrittenLogLine(file, error, line);
}

// Appends the lines gathered for the held file `entry` in one write and forgets them (their room stays for the
// next ones).
void WriteGathered(std::pair<const std::string, HeldFile>& entry) {
    HeldFile& file = entry.second;
    if (file.gathered.empty()) return;
    if (const int error = WriteAll(file.descriptor, file.gathered); error != 0) {
        std::size_t begin = 0;
        for (const std::size_t end : file.gathered_ends) {
            KeepUnwrittenLogLine(entry.first, error, std::string_view(file.gathered).substr(begin, end - begin));
            begin = end;
        }
    }
    file.gathered.clear();
    file.gathered_ends.clear();
}

struct HeldFiles {
    using Files = std::map<std::string, HeldFile, std::less<>>;
    int depth = 0;           // CallLogFiles scopes alive on this thread
    std::uint64_t call = 0;  // the calls begun on this thread (outermost scopes)
    Files open_files;        // path → the file held
    int gathering = 0;       // LogLinesTogether scopes alive on this thread

    Files::iterator Hold(const std::string& path, const HeldFile& file) {
        ++HeldInProcess();
        return open_files.emplace(path, file).first;
    }
    Files::iterator Close(Files::iterator entry) {
        WriteGathered(*entry);
        ::close(entry->second.descriptor);
        --HeldInProcess();
        return open_files.erase(entry);
    }
    ~HeldFiles() {
        while (!open_files.empty()) Close(open_files.begin());
    }
};

HeldFiles& Held() {
    thread_local HeldFiles held;
    return held;
}

int OpenForAppend(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

// Opens `file` for appending and notes which file it is; false when it does not open.
bool OpenHeld(const std::filesystem::path& file, HeldFile& held) {
    held.mark = platform::MarkBeforeLook(file, platform::Watched::Entry);
    held.descriptor = OpenForAppend(file);
    if (held.descriptor < 0) return false;
    struct stat info {};
    if (::fstat(held.descriptor, &info) == 0) {
        held.device = info.st_dev;
        held.inode = info.st_ino;
    }
    return true;
}

// Whether the path of a file held since an earlier call still names that file: another process may have
// removed it or rolled it (renamed it and begun a new one) meanwhile. Nothing changed at the path since the
// last look answers without a look.
bool StillAtItsPath(const std::string& path, HeldFile& held) {
    if (platform::UnchangedSince(held.mark)) return true;
    held.mark = platform::MarkBeforeLook(path, platform::Watched::Entry);
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == held.device && info.st_ino == held.inode;
}

// Closes the files no line of the call that ends wrote (a day's files once the next day begins, say), and
// every file the thread holds while the process holds too many.
void CloseUnwritten(HeldFiles& held) {
    for (auto entry = held.open_files.begin(); entry != held.open_files.end();)
        entry = entry->second.call != held.call || HeldInProcess() > kHeldAtMost ? held.Close(entry) : std::next(entry);
}

// Appends `text` to `file` through the descriptor the thread holds for it, or one opened now (held from now
// on); 0 once written, the system error when the file did not open.
int Append(const std::filesystem::path& file, std::string_view text) {
    auto& held = Held();
    if (held.depth == 0) {
        const int descriptor = OpenForAppend(file);
        if (descriptor < 0) return errno;
        WriteLine(file, descriptor, text);
        ::close(descriptor);
        return 0;
    }
    auto found = held.open_files.find(file.native());
    if (found != held.open_files.end() && found->second.call != held.call) {
        // Held since an earlier call: looked at once a call.
        if (!StillAtItsPath(found->first, found->second)) {
            held.Close(found);
            found = held.open_files.end();
        }
    }
    if (found == held.open_files.end()) {
        HeldFile opened;
        if (!OpenHeld(file, opened)) return errno;
        found = held.Hold(file.native(), opened);
    }
    found->second.call = held.call;
    if (held.gathering > 0) {
        // The file is open: only its write waits for the scope's end.
        found->second.gathered += text;
        found->second.gathered_ends.push_back(found->second.gathered.size());
        return 0;
    }
    WriteLine(file, found->second.descriptor, text);
    return 0;
}

}  // namespace

CallLogFiles::CallLogFiles() {
    auto& held = Held();
    if (held.depth++ == 0) ++held.call;
}

CallLogFiles::~CallLogFiles() {
    auto& held = Held();
    if (--held.depth == 0) CloseUnwritten(held);
}

LogLinesTogether::LogLinesTogether() {
    ++Held().gathering;
}

LogLinesTogether::~LogLinesTogether() {
    auto& held = Held();
    if (--held.gathering > 0) return;
    for (auto& entry : held.open_files) WriteGathered(entry);
}

void ReleaseHeldFile(const std::filesystem::path& file) {
    auto& held = Held();
    const auto found = held.open_files.find(file.native());
    if (found != held.open_files.end()) held.Close(found);
}

void AppendToFile(const std::filesystem::path& file, std::string_view text) {
    if (const int error = Append(file, text); error != 0) KeepUnwrittenLogLine(file, error, text);
}

bool AppendIfFileOpens(const std::filesystem::path& file, std::string_view text) {
    return Append(file, text) == 0;
}

}  // namespace qv::foundation
