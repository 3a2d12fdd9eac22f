#include "platform/settings/profile_file.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/settings/atomic_file.h"
#include "platform/settings/system_folders.h"
#include "platform/system/native_path.h"
#include "platform/vb/ascii.h"
#include "platform/vb/cp950.h"
#include "platform/vb/utf8.h"

namespace qv::settings {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class Encoding { kUtf8, kUtf8WithMark, kCp950 };

// A profile file as lines of UTF-8 text, with what a rewrite needs to keep the file's form.
struct ProfileText {
    std::vector<std::string> lines;
    Encoding encoding = Encoding::kUtf8;
    std::string line_end = "\n";
};

// What one line of the file is.
struct Line {
    enum Kind { kOther, kSection, kKey } kind = kOther;
    std::string_view name;
    std::string_view value;
};

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view TrimRight(std::string_view text) {
    const auto last = text.find_last_not_of(kBlanks);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::filesystem::path ProfilePath(std::string_view file) {
    auto path = platform::NativePath(file);
    if (!path.has_parent_path()) path = WindowsFolder() / path;
    return path;
}

ProfileText Decode(std::string_view bytes) {
    ProfileText text;
    std::string decoded;
    if (bytes.starts_with(kUtf8Mark)) {
        text.encoding = Encoding::kUtf8WithMark;
        decoded = bytes.substr(kUtf8Mark.size());
    } else if (vb::utf8::IsValid(bytes)) {
        decoded = bytes;
    } else {
        text.encoding = Encoding::kCp950;
        decoded = vb::FromCp950(bytes);
    }
    if (decoded.find("\r\n") != std::string::npos) text.line_end = "\r\n";
    std::string_view rest(decoded);
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        text.lines.emplace_back(line);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return text;
}

// The file's bytes in its own encoding; nothing when a character has no CP950 form.
std::optional<std::string> Encode(const ProfileText& text) {
    std::string joined;
    for (const auto& line : text.lines) {
        joined += line;
        joined += text.line_end;
    }
    switch (text.encoding) {
        case Encoding::kUtf8: return joined;
        case Encoding::kUtf8WithMark: return std::string(kUtf8Mark) + joined;
        case Encoding::kCp950: {
            auto bytes = vb::ToCp950(joined);
            if (vb::FromCp950(bytes) != joined) return std::nullopt;
            return bytes;
        }
    }
    return std::nullopt;
}

std::optional<ProfileText> Load(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return Decode(*bytes);
}

Line Classify(std::string_view raw) {
    const auto line = Trim(raw);
    if (line.empty() || line.front() == ';') return {};
    if (line.front() == '[') {
        auto name = line.substr(1);
        if (const auto close = name.rfind(']'); close != std::string_view::npos) name = name.substr(0, close);
        return {Line::kSection, Trim(name), {}};
    }
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return {Line::kKey, line, {}};
    return {Line::kKey, TrimRight(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// The lines of the first section named `section`: [header, end); nothing when it is missing.
std::optional<std::pair<std::size_t, std::size_t>> FindSection(const ProfileText& text, std::string_view section) {
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const auto line = Classify(text.lines[i]);
        if (line.kind != Line::kSection || !vb::ascii::EqualsNoCase(line.name, section)) continue;
        std::size_t end = i + 1;
        while (end < text.lines.size() && Classify(text.lines[end]).kind != Line::kSection) ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const ProfileText& text, std::pair<std::size_t, std::size_t> range,
                                   std::string_view key) {
    for (std::size_t i = range.first + 1; i < range.second; ++i) {
        const auto line = Classify(text.lines[i]);
        if (line.kind == Line::kKey && vb::ascii::EqualsNoCase(line.name, key)) return i;
    }
    return std::nullopt;
}

std::string_view WithoutEnclosingQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// True when writing these names and value keeps one line per entry and the section and key findable.
bool IsWritable(std::string_view section, std::optional<std::string_view> key, std::optional<std::string_view> value) {
    if (section.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos) return false;
    if (key && (key->empty() || HasLineBreak(*key) || key->find('=') != std::string_view::npos || key->front() == '[' ||
                key->front() == ';'))
        return false;
    return !(value && HasLineBreak(*value));
}

// The section names (kind kSection) or the key names of one section, each once, in file order.
std::vector<std::string> Names(const ProfileText& text, std::size_t first, std::size_t end, Line::Kind kind) {
    std::vector<std::string> names;
    for (std::size_t i = first; i < end; ++i) {
        const auto line = Classify(text.lines[i]);
        if (line.kind != kind) continue;
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return vb::ascii::EqualsNoCase(n, line.name); }))
            names.emplace_back(line.name);
    }
    return names;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view default_value,
                                    std::size_t size, std::string_view file) {
    // A missing file reads as an empty one: neither has the section.
    return GetProfileStringFromText(ReadWholeFile(ProfilePath(file)).value_or(std::string()), section, key,
                                    default_value, size);
}

std::string GetProfileStringFromText(std::string_view bytes, std::string_view section, std::string_view key,
                                     std::string_view default_value, std::size_t size) {
    if (size == 0) return {};
    const auto cut = [size](std::string_view text) {
        return std::string(text.substr(0, vb::utf8::ByteOffset(text, size - 1)));
    };
    const auto text = Decode(bytes);
    const auto range = FindSection(text, Trim(section));
    if (!range) return cut(TrimRight(default_value));
    const auto index = FindKey(text, *range, Trim(key));
    if (!index) return cut(TrimRight(default_value));
    return cut(WithoutEnclosingQuotes(Classify(text.lines[*index]).value));
}

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file) {
    section = Trim(section);
    if (key) key = Trim(*key);
    if (!IsWritable(section, key, value)) return false;
    try {
        auto path = ProfilePath(file);
        if (std::filesystem::is_symlink(path)) path = std::filesystem::canonical(path);  // rewrite the target
        const auto folder = path.parent_path();
        std::filesystem::create_directories(folder);
        FolderLock lock(folder);
        auto loaded = Load(path);
        const bool deleting = !key || !value;
        if (!loaded && deleting) return true;
        auto text = loaded ? std::move(*loaded) : ProfileText{};
        const auto range = FindSection(text, section);
        auto& lines = text.lines;
        if (!key) {
            if (!range) return true;
            lines.erase(lines.begin() + range->first, lines.begin() + range->second);
        } else if (!value) {
            const auto index = range ? FindKey(text, *range, *key) : std::nullopt;
            if (!index) return true;
            lines.erase(lines.begin() + *index);
        } else if (!range) {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + std::string(section) + "]");
            lines.push_back(std::string(*key) + "=" + std::string(*value));
        } else if (const auto index = FindKey(text, *range, *key)) {
            lines[*index] = std::string(Classify(lines[*index]).name) + "=" + std::string(*value);
        } else {
            auto at = range->second;
            while (at > range->first + 1 && Trim(lines[at - 1]).empty()) --at;
            lines.insert(lines.begin() + at, std::string(*key) + "=" + std::string(*value));
        }
        const auto bytes = Encode(text);
        if (!bytes) return false;
        ReplaceFileAtomically(path, *bytes);
        return true;
    } catch (const std::system_error&) {  // also every filesystem_error
        return false;
    }
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view file) {
    const auto text = Load(ProfilePath(file));
    return text ? Names(*text, 0, text->lines.size(), Line::kSection) : std::vector<std::string>{};
}

std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, std::string_view file) {
    const auto text = Load(ProfilePath(file));
    if (!text) return {};
    const auto range = FindSection(*text, Trim(section));
    return range ? Names(*text, range->first + 1, range->second, Line::kKey) : std::vector<std::string>{};
}

}  // namespace qv::settings
