// The settings registry: string values by root and key path ("HKLM\SOFTWARE\…\Drevona.exe\" names the
// key's default value, "HKCU\…\Shell Folders\Personal" the value Personal), kept in one file under the
// data folder. Names ignore letter case. Any thread and any process: writes are atomic and serialised.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::settings {

// A value's place: root ("HKLM", "HKCU", "HKCR", "HKU", "HKCC"), key path below the root (no leading or
// trailing "\") and value name (empty for the key's default value).
struct RegistryPath {
    std::string root;
    std::string key;
    std::string name;
};

// Splits a full path; the long root names (HKEY_LOCAL_MACHINE …) are accepted too. Nothing for an unknown
// root.
std::optional<RegistryPath> ParseRegistryPath(std::string_view path);

// The value at `path`; nothing when the path is invalid or no such value exists.
std::optional<std::string> ReadRegistry(std::string_view path);

// The value `name` directly in the key `full_key`, given with its short root and without a trailing "\"
// ("HKCU\Software\x"): what ReadRegistry answers for that key's path and a name without "\", read without
// splitting the path again. Nothing when no such value exists.
std::optional<std::string> ReadRegistryValue(std::string_view full_key, std::string_view name);

// Writes the value at `path`, making its key. Throws std::invalid_argument for an unknown root and
// std::system_error when the store cannot be written.
void WriteRegistry(std::string_view path, std::string_view value);

// Deletes the value at `path`; a path ending in "\" deletes the whole key with every key below it.
// True when something was deleted.
bool DeleteRegistry(std::string_view path);

// While one lives on a thread, that thread's reads of the store answer from one reading of its file, as a
// read transaction does: the file is looked at by the first read, not again by each one. A value this thread
// writes meanwhile is read at once (a write reads the file anew under its lock, and the next read looks at
// the file again); what another thread or process writes is read once the outermost StoreReading has ended.
// For a short run of reads, such as those of a call's preparation. This thread.
class StoreReading {
public:
    StoreReading();
    ~StoreReading();
    StoreReading(const StoreReading&) = delete;
    StoreReading& operator=(const StoreReading&) = delete;
};

// The file that holds the store: registry.txt in the data folder.
std::filesystem::path RegistryStoreFile();

// The values directly in the key `key_path` ("HKCU\Software\x", no trailing "\" needed), in the order
// they were first written; the default value appears under the empty name.
std::vector<std::pair<std::string, std::string>> RegistryValues(std::string_view key_path);

}  // namespace qv::settings
