#include "platform/system/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/system/thread_state.h"

namespace qv::platform {
namespace {

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::filesystem::path HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return std::filesystem::temp_directory_path();
}

std::filesystem::path DataFolder() {
    // The variable is read on every call; the path is parsed again only when its text differs from the last.
    if (const char* home = NonEmptyEnv("QVLINK_HOME"))
        return LastMadeFor(std::string_view(home), [](std::string_view text) { return std::filesystem::path(text); });
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return std::filesystem::path(xdg) / "qvlink";
    return HomeFolder() / ".local" / "share" / "qvlink";
}

std::filesystem::path EnsureDataFolder() {
    auto folder = DataFolder();
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace qv::platform
