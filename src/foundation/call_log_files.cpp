// Appends to log files, holding them open for a call and the next (see call_log_files.h).
#include "foundation/call_log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/unwritten_logs.h"

namespace qv::foundation {
namespace {

// A log file a thread holds open: its descriptor, the file it was opened on, and the last call that wrote it.
struct HeldFile {
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t call = 0;
};

struct HeldFiles {
    int depth = 0;                                            // CallLogFiles scopes alive on this thread
    std::uint64_t call = 0;                                   // the calls begun on this thread (outermost scopes)
    std::map<std::string, HeldFile, std::less<>> open_files;  // path → the file held
    ~HeldFiles() {
        for (const auto& [path, held] : open_files) ::close(held.descriptor);
    }
};

HeldFiles& Held() {
    thread_local HeldFiles held;
    return held;
}

int OpenForAppend(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

void WriteAll(const std::filesystem::path& file, int descriptor, std::string_view text) {
    const std::string_view line = text;
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            KeepUnwrittenLogLine(file, written < 0 ? errno : ENOSPC, line);
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Opens `file` for appending and notes which file it is; false when it does not open.
bool OpenHeld(const std::filesystem::path& file, HeldFile& held) {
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
// removed it or rolled it (renamed it and begun a new one) meanwhile.
bool StillAtItsPath(const std::string& path, const HeldFile& held) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == held.device && info.st_ino == held.inode;
}

// Closes the files no line of the call that ends wrote (a day's files once the next day begins, say).
void CloseUnwritten(HeldFiles& held) {
    std::erase_if(held.open_files, [&held](const auto& entry) {
        if (entry.second.call == held.call) return false;
        ::close(entry.second.descriptor);
        return true;
    });
}

// Appends `text` to `file` through the descriptor the thread holds for it, or one opened now (held from now
// on); 0 once written, the system error when the file did not open.
int Append(const std::filesystem::path& file, std::string_view text) {
    auto& held = Held();
    if (held.depth == 0) {
        const int descriptor = OpenForAppend(file);
        if (descriptor < 0) return errno;
        WriteAll(file, descriptor, text);
        ::close(descriptor);
        return 0;
    }
    auto found = held.open_files.find(file.native());
    if (found != held.open_files.end() && found->second.call != held.call) {
        // Held since an earlier call: looked at once a call.
        if (!StillAtItsPath(found->first, found->second)) {
            ::close(found->second.descriptor);
            held.open_files.erase(found);
            found = held.open_files.end();
        }
    }
    if (found == held.open_files.end()) {
        HeldFile opened;
        if (!OpenHeld(file, opened)) return errno;
        found = held.open_files.emplace(file.native(), opened).first;
    }
    found->second.call = held.call;
    WriteAll(file, found->second.descriptor, text);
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

void ReleaseHeldFile(const std::filesystem::path& file) {
    auto& held = Held();
    const auto found = held.open_files.find(file.native());
    if (found == held.open_files.end()) return;
    ::close(found->second.descriptor);
    held.open_files.erase(found);
}

void AppendToFile(const std::filesystem::path& file, std::string_view text) {
    if (const int error = Append(file, text); error != 0) KeepUnwrittenLogLine(file, error, text);
}

bool AppendIfFileOpens(const std::filesystem::path& file, std::string_view text) {
    return Append(file, text) == 0;
}

}  // namespace qv::foundation
