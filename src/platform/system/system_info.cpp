#include "platform/system/system_info.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/system/data_folder.h"

extern char** environ;

namespace qv::platform {
namespace {

// Letters A-Z match a-z, every other byte only itself: the fold of the "C" locale, whatever locale the
// client program set, done in place of a library call for each byte of each variable's name.
bool SameIgnoringCase(unsigned char x, unsigned char y) {
    const auto upper = [](unsigned char c) {
        return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    };
    return upper(x) == upper(y);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameIgnoringCase);
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// The file this code was loaded from: the shared library when linked into it, else the program.
std::filesystem::path LoadedObjectFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LoadedObjectFile), &info) != 0 && info.dli_fname != nullptr &&
        *info.dli_fname != '\0') {
        std::error_code error;
        auto resolved = std::filesystem::canonical(info.dli_fname, error);
        if (!error) return resolved;
    }
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

// A variable of the environment, exact name first, then the first one equal ignoring case.
const char* FindVariable(std::string_view name) {
    const std::string exact(name);
    if (const char* value = std::getenv(exact.c_str())) return value;
    // An entry is compared only as far as the name goes: its value, which may be long, is not measured.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* text = *entry;
        std::size_t at = 0;
        while (at < name.size() && text[at] != '\0' && text[at] != '=' && SameIgnoringCase(text[at], name[at])) ++at;
        if (at == name.size() && text[at] == '=') return text + at + 1;
    }
    return nullptr;
}

}  // namespace

std::string ComputerName() {
    if (const char* name = std::getenv("QVLINK_COMPUTERNAME"); name != nullptr && *name != '\0') return name;
    return HostName();
}

std::string UserName() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr)
        return found->pw_name;
    if (const char* user = std::getenv("USER")) return user;
    return {};
}

std::string Environ(std::string_view name) {
    if (name.empty()) return {};
    if (const char* value = FindVariable(name)) return value;
    if (EqualsIgnoringCase(name, "APPDATA")) return DataFolder().string();
    if (EqualsIgnoringCase(name, "COMPUTERNAME")) return ComputerName();
    if (EqualsIgnoringCase(name, "USERNAME")) return UserName();
    if (EqualsIgnoringCase(name, "USERPROFILE")) return HomeFolder().string();
    if (EqualsIgnoringCase(name, "TEMP") || EqualsIgnoringCase(name, "TMP")) {
        std::error_code error;
        auto temp = std::filesystem::temp_directory_path(error);
        return error ? std::string() : temp.string();
    }
    return {};
}

std::string AppPath() {
    auto folder = LoadedObjectFile().parent_path().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string ExeName() {
    std::string name = LoadedObjectFile().filename().string();
    if (const auto so = name.find(".so"); so != std::string::npos)
        name.erase(so);
    else if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    if (name.size() > 3 && name.starts_with("lib")) name.erase(0, 3);
    return name;
}

}  // namespace qv::platform
