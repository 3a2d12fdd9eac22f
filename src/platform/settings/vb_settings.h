// VB's per-user settings store (GetSetting, SaveSetting, DeleteSetting, GetAllSettings) by application,
// section and key, kept in the settings registry under HKCU\Software\VB and VBA Program Settings as on
// Windows. Names ignore letter case. Any thread and any process.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::settings {

// The stored text, or `default_value` when the application, section or key is missing.
std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view default_value = {});

// Stores the text; raises VB error 5 when the application, section or key is empty.
void SaveSetting(std::string_view app, std::string_view section, std::string_view key, std::string_view value);

// Deletes one key, a whole section (empty key) or the whole application (empty section and key).
// True when something was deleted.
bool DeleteSetting(std::string_view app, std::string_view section = {}, std::string_view key = {});

// Every key of the section with its text, in the order the keys were first saved; empty when the
// section does not exist.
std::vector<std::pair<std::string, std::string>> GetAllSettings(std::string_view app, std::string_view section);

}  // namespace qv::settings
