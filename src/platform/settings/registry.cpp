#include "platform/settings/registry.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include "platform/settings/atomic_file.h"
#include "platform/system/data_folder.h"
#include "platform/system/path_watch.h"
#include "platform/system/thread_state.h"
#include "platform/vb/ascii.h"

namespace qv::settings {
namespace {

// One line per value: key path, value name and value separated by tabs; "%", tab, CR and LF inside a
// field are written as %25, %09, %0D and %0A so that a field never breaks a line.
constexpr std::string_view kHeader = "qvlink registry 1\n";
constexpr const char* kStoreFile = "registry.txt";

struct Entry {
    std::string key;  // root and key path, "HKCU\Software\x"
    std::string name;
    std::string value;
};

// True when `key` is `parent` or lies below it.
bool IsWithin(std::string_view key, std::string_view parent) {
    if (key.size() < parent.size() || !vb::ascii::EqualsNoCase(key.substr(0, parent.size()), parent)) return false;
    return key.size() == parent.size() || key[parent.size()] == '\\';
}

std::string Escape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (char c : field) {
        switch (c) {
            case '%': out += "%25"; break;
            case '\t': out += "%09"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            const auto code = field.substr(i + 1, 2);
            if (code == "25")
                out += '%';
            else if (code == "09")
                out += '\t';
            else if (code == "0D")
                out += '\r';
            else if (code == "0A")
                out += '\n';
            else {
                out += field[i];
                continue;
            }
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The store file of the data folder now: built again only when the folder's text changed, since building a
// path splits every part of it again and the store is read several times a call.
const std::filesystem::path& StorePath() {
    struct BuiltPath {
        std::string folder;
        std::filesystem::path store;
    };
    BuiltPath& built = ThreadState<BuiltPath>();
    std::filesystem::path folder = platform::DataFolder();
    if (built.store.empty() || built.folder != folder.native()) {
        built.folder = folder.native();
        built.store = std::move(folder) / kStoreFile;
    }
    return built.store;
}

// The entries of the store text; lines that are not three fields are skipped.
std::vector<Entry> Parse(std::string_view content) {
    std::vector<Entry> entries;
    if (!content.starts_with(kHeader)) return entries;
    std::string_view rest = content.substr(kHeader.size());
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const auto line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        const auto tab1 = line.find('\t');
        const auto tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) continue;
        entries.push_back({Unescape(line.substr(0, tab1)), Unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                           Unescape(line.substr(tab2 + 1))});
    }
    return entries;
}

// The last store this thread read, kept while the file stays the same one: every write replaces the
// file, which changes its identity and times.
struct StoreCache {
    std::filesystem::path path;
    std::optional<FileIdentity> identity;
    platform::WatchMark watch;  // made before the look that found `identity`
    std::vector<Entry> entries;
    int readings = 0;        // StoreReading objects alive on this thread
    bool looked_at = false;  // the file of `path` was looked at within them: `entries` answer for it
};

StoreCache& Cache() {
    return ThreadState<StoreCache>();
}

// The entries of the store file; a missing or unreadable store is empty. Within a StoreReading the file,
// and the data folder it is in, are looked at once, unless `anew` (a write reads it under its lock).
const std::vector<Entry>& Load(bool anew = false) {
    auto& cache = Cache();
    if (!anew && cache.looked_at) return cache.entries;
    const std::filesystem::path& path = StorePath();
    const bool same_path = cache.path.native() == path.native();
    cache.looked_at = cache.readings > 0;
    if (cache.identity && same_path && platform::UnchangedSince(cache.watch)) return cache.entries;
    cache.watch = platform::MarkBeforeLook(path, platform::Watched::Content);
    if (const auto identity = IdentifyFile(path);
        identity && cache.identity && same_path && *cache.identity == *identity)
        return cache.entries;
    auto snapshot = ReadFileSnapshot(path);
    cache.path = path;
    if (!snapshot) {
        cache.identity.reset();
        cache.entries.clear();
        return cache.entries;
    }
    cache.entries = Parse(snapshot->content);
    cache.identity = snapshot->identity;
    return cache.entries;
}

void Save(const std::vector<Entry>& entries) {
    std::string content(kHeader);
    for (const auto& e : entries) {
        content += Escape(e.key);
        content += '\t';
        content += Escape(e.name);
        content += '\t';
        content += Escape(e.value);
        content += '\n';
    }
    ReplaceFileAtomically(StorePath(), content);
    // The entries kept are those before the write: the next read looks at the new file.
    Cache().looked_at = false;
    Cache().watch = {};
}

std::string FullKey(const RegistryPath& p) {
    return p.key.empty() ? p.root : p.root + "\\" + p.key;
}

// Runs `change` on the store's entries under the folder lock and saves them when it reports a change.
template <typename Change>
bool Update(Change change) {
    const auto folder = platform::EnsureDataFolder();
    FolderLock lock(folder);
    auto entries = Load(true);
    if (!change(entries)) return false;
    Save(entries);
    return true;
}

}  // namespace

std::optional<RegistryPath> ParseRegistryPath(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kRoots = {{
        {"HKLM", "HKLM"},
        {"HKEY_LOCAL_MACHINE", "HKLM"},
        {"HKCU", "HKCU"},
        {"HKEY_CURRENT_USER", "HKCU"},
        {"HKCR", "HKCR"},
        {"HKEY_CLASSES_ROOT", "HKCR"},
        {"HKU", "HKU"},
        {"HKEY_USERS", "HKU"},
        {"HKCC", "HKCC"},
        {"HKEY_CURRENT_CONFIG", "HKCC"},
    }};
    const auto first = path.find('\\');
    if (first == std::string_view::npos) return std::nullopt;
    const auto root_name = path.substr(0, first);
    const auto root = std::find_if(kRoots.begin(), kRoots.end(),
                                   [&](const auto& r) { return vb::ascii::EqualsNoCase(r.first, root_name); });
    if (root == kRoots.end()) return std::nullopt;
    auto rest = path.substr(first + 1);
    RegistryPath result{std::string(root->second), {}, {}};
    if (rest.ends_with('\\')) {
        rest.remove_suffix(1);
        result.key = rest;
    } else {
        const auto last = rest.rfind('\\');
        result.key = last == std::string_view::npos ? std::string() : std::string(rest.substr(0, last));
        result.name = last == std::string_view::npos ? rest : rest.substr(last + 1);
    }
    while (result.key.ends_with('\\')) result.key.pop_back();
    return result;
}

StoreReading::StoreReading() {
    ++Cache().readings;
}

StoreReading::~StoreReading() {
    auto& cache = Cache();
    if (--cache.readings == 0) cache.looked_at = false;
}

std::optional<std::string> ReadRegistry(std::string_view path) {
    const auto place = ParseRegistryPath(path);
    if (!place) return std::nullopt;
    return ReadRegistryValue(FullKey(*place), place->name);
}

std::optional<std::string> ReadRegistryValue(std::string_view full_key, std::string_view name) {
    for (const auto& e : Load())
        if (vb::ascii::EqualsNoCase(e.name, name) && vb::ascii::EqualsNoCase(e.key, full_key)) return e.value;
    return std::nullopt;
}

void WriteRegistry(std::string_view path, std::string_view value) {
    const auto place = ParseRegistryPath(path);
    if (!place) throw std::invalid_argument("unknown registry root in \"" + std::string(path) + "\"");
    const auto key = FullKey(*place);
    Update([&](std::vector<Entry>& entries) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
            return vb::ascii::EqualsNoCase(e.name, place->name) && vb::ascii::EqualsNoCase(e.key, key);
        });
        if (found == entries.end())
            entries.push_back({key, place->name, std::string(value)});
        else if (found->value == value)
            return false;
        else
            found->value = value;
        return true;
    });
}

bool DeleteRegistry(std::string_view path) {
    const auto place = ParseRegistryPath(path);
    if (!place) return false;
    const auto key = FullKey(*place);
    const bool whole_key = path.ends_with('\\');
    return Update([&](std::vector<Entry>& entries) {
        const auto removed = std::erase_if(entries, [&](const Entry& e) {
            return whole_key ? IsWithin(e.key, key)
                             : vb::ascii::EqualsNoCase(e.name, place->name) && vb::ascii::EqualsNoCase(e.key, key);
        });
        return removed > 0;
    });
}

std::vector<std::pair<std::string, std::string>> RegistryValues(std::string_view key_path) {
    std::string path(key_path);
    if (!path.ends_with('\\')) path += '\\';
    std::vector<std::pair<std::string, std::string>> values;
    const auto place = ParseRegistryPath(path);
    if (!place) return values;
    const auto key = FullKey(*place);
    for (const auto& e : Load())
        if (vb::ascii::EqualsNoCase(e.key, key)) values.emplace_back(e.name, e.value);
    return values;
}

std::filesystem::path RegistryStoreFile() {
    return StorePath();
}

}  // namespace qv::settings
