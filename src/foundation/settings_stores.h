// Readers and the one writer of the settings the component keeps outside its code: the server's
// settings table Northwind.dbo.sysdata, the recommendation texts, ini files and single registry values.
// Database readers go through the query runner and answer a default on failure. Caller's thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::foundation {

// The setting, trimmed; `default_value` as passed when there is no row or the query fails.
std::string GFunStr_GetSysData(std::string_view appname, std::string_view sectionname, std::string_view keyname,
                               std::string_view default_value);

// Inserts or updates the row of the setting; the outcome is not examined.
void GSub_SaveSysData(std::string_view appname, std::string_view sectionname, std::string_view keyname,
                      std::string_view setting);

// The text of recommendation number 1, trimmed; the empty text when there is none.
std::string GFunStr_ReadRecommendText();

// The value of `key` in `section` of the ini file, trimmed; the empty text when it is missing. An empty
// `ini_path` means the component's own ini file, whose path is handed back in it.
std::string FunStr_GetIniValue(const std::string& section, const std::string& key, std::string& ini_path);

// The value of `key` in `section` of ini text already in memory, cleaned as FunStr_GetIniValue cleans
// it; the empty text when it is missing.
std::string IniTextValue(std::string_view text, std::string_view section, std::string_view key);

// A registry value as text ("HKEY_CURRENT_USER" or "HKCU" as root); the empty text when it is missing or
// longer than the 255-byte buffer of the reader.
std::string FunStr_RegQueryValue(std::string_view root_key, std::string_view sub_key, std::string_view value_name);

}  // namespace qv::foundation
