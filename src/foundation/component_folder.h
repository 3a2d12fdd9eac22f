// Where the files "beside the component" go: the error, slow-query and timestamp logs, the index log
// and the component's ini file. The library's own folder is not writable on this platform, so they live
// in the data folder (QVLINK_HOME), named after the component. Any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace qv::foundation {

// The component's file name without extension.
inline constexpr std::string_view kComponentName = "qvlink";

// The data folder, created when missing; the data folder as named when it cannot be created.
std::filesystem::path ComponentFolder();

// The data folder as named, not made: for files that are only read there (a missing folder holds none).
std::filesystem::path ComponentFolderAsNamed();

}  // namespace qv::foundation
