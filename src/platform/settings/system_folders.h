// The Windows folder and the user's documents folder of this machine. Both are registry values that a
// user may set; by default they are folders under the data folder, made on first use. Any thread.
#pragma once

#include <filesystem>

namespace qv::settings {

// Registry values that name the two folders.
inline constexpr const char* kWindowsFolderValue = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\SystemRoot";
inline constexpr const char* kMyDocumentsValue =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\Personal";

// The registry value kWindowsFolderValue, else <data folder>/Windows.
std::filesystem::path WindowsFolder();

// The registry value kMyDocumentsValue, else <data folder>/My Documents.
std::filesystem::path MyDocumentsFolder();

}  // namespace qv::settings
