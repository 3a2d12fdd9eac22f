// Names of archive entries: decoding (UTF-8, else the maker's CP950) and the check that an entry stays
// inside the folder it is extracted to. Pure; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::zip {

// The entry name as UTF-8: kept when it is valid UTF-8, otherwise read as CP950 (archives made by the
// maker's Windows programs). Backslashes become "/".
std::string DecodeEntryName(std::string_view raw);

// The relative path an entry may be written to, or nothing when the name would leave the target
// folder: empty names, absolute paths, drive letters ("C:"), and any "..", are refused. "." parts and
// repeated separators are dropped. A name ending in "/" stands for a folder.
std::optional<std::filesystem::path> SafeRelativePath(std::string_view name);

// True when `name` matches the "*" / "?" pattern (whole-name match, case-sensitive).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace qv::zip
