// Command files (see command_file.h). Program's thread.
#include "command_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include <CLI/CLI.hpp>

#include "platform/vb/utf8.h"

namespace qv::app {
namespace {

[[noreturn]] void CannotRead(const std::string& path, const std::string& reason) {
    throw CLI::ValidationError("COMMAND", "cannot read the command file " + path + ": " + reason);
}

std::string SystemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::string CommandFileText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CannotRead(path, SystemReason(errno));
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        CannotRead(path, "it is a folder");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read == 0) break;
        if (read < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            CannotRead(path, SystemReason(error));
        }
        text.append(buffer, static_cast<std::size_t>(read));
    }
    ::close(fd);
    if (!vb::utf8::IsValid(text)) CannotRead(path, "its text is not UTF-8");
    return CommandTextAsWritten(std::move(text));
}

std::string CommandTextAsWritten(std::string text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace qv::app
