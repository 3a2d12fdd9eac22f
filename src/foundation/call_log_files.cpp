// Appends to log files, holding them open for the length of a call (see call_log_files.h).
#include "foundation/call_log_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "foundation/unwritten_logs.h"

namespace qv::foundation {
namespace {

struct HeldFiles {
    int depth = 0;                                       // CallLogFiles scopes alive on this thread
    std::map<std::string, int, std::less<>> open_files;  // path → descriptor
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

void CloseAll(HeldFiles& held) {
    for (const auto& [path, descriptor] : held.open_files) ::close(descriptor);
    held.open_files.clear();
}

// Appends `text` to `file` through the descriptor the call holds for it, or one opened now (held for the rest
// of a call); 0 once written, the system error when the file did not open.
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
    if (found == held.open_files.end()) {
        const int descriptor = OpenForAppend(file);
        if (descriptor < 0) return errno;
        found = held.open_files.emplace(file.native(), descriptor).first;
    }
    WriteAll(file, found->second, text);
    return 0;
}

}  // namespace

CallLogFiles::CallLogFiles() {
    ++Held().depth;
}

CallLogFiles::~CallLogFiles() {
    auto& held = Held();
    if (--held.depth == 0) CloseAll(held);
}

void ReleaseHeldFile(const std::filesystem::path& file) {
    auto& held = Held();
    const auto found = held.open_files.find(file.native());
    if (found == held.open_files.end()) return;
    ::close(found->second);
    held.open_files.erase(found);
}

void AppendToFile(const std::filesystem::path& file, std::string_view text) {
    if (const int error = Append(file, text); error != 0) KeepUnwrittenLogLine(file, error, text);
}

bool AppendIfFileOpens(const std::filesystem::path& file, std::string_view text) {
    return Append(file, text) == 0;
}

}  // namespace qv::foundation
