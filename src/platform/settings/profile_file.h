// Ini files with the Windows profile-string rules: sections and keys ignore letter case and surrounding
// blanks, values lose surrounding blanks and one pair of enclosing quotes, results are cut to the
// buffer size. Files may be CP950 (the maker's other programs) or UTF-8; a rewrite keeps the file's
// encoding and line ends and replaces the file atomically. Any thread and any process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::settings {

// The value of `key` in `section` of `file`, or `default_value` (its trailing blanks removed) when the
// file, section or key is missing; at most size - 1 characters. A file name without a folder is looked
// for in the Windows folder; "\" in `file` separates folders.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view default_value,
                                    std::size_t size, std::string_view file);

// The same reading of ini text already in memory (a file's bytes, CP950 or UTF-8): the value of `key`
// in `section`, or `default_value` as above.
std::string GetProfileStringFromText(std::string_view bytes, std::string_view section, std::string_view key,
                                     std::string_view default_value, std::size_t size);

// Sets `key` in `section` to `value`, adding the section and key when missing. No key deletes the whole
// section; no value deletes the key. False when the file cannot be written or a name or value would
// change the file's structure (a line break, "=" in a key, "]" in a section name, an empty section).
bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file);

// The section names of the file in file order (each once).
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view file);

// The key names of a section in file order (each once).
std::vector<std::string> GetPrivateProfileKeyNames(std::string_view section, std::string_view file);

}  // namespace qv::settings
