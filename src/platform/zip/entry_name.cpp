// Decoding and checking archive entry names.
#include "platform/zip/entry_name.h"

#include <algorithm>
#include <vector>

#include "platform/vb/cp950.h"
#include "platform/vb/utf8.h"

namespace qv::zip {
namespace {

bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = vb::utf8::CharLength(text, at);
        if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return false;
        at += length;
    }
    return true;
}

}  // namespace

std::string DecodeEntryName(std::string_view raw) {
    std::string name = IsValidUtf8(raw) ? std::string(raw) : vb::FromCp950(raw);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::optional<std::filesystem::path> SafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '/') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;  // a drive letter
    std::filesystem::path path;
    std::size_t from = 0;
    while (from <= name.size()) {
        std::size_t slash = name.find('/', from);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(from, slash - from);
        if (part == "..") return std::nullopt;
        if (part.find('\0') != std::string_view::npos) return std::nullopt;
        if (!part.empty() && part != ".") path /= std::string(part);
        from = slash + 1;
    }
    if (path.empty()) return std::nullopt;
    return path;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Classic two-pointer match with backtracking to the last "*".
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace qv::zip
