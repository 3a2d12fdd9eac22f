// Turns a path written the Windows way ("C:\x\QvLink.ini" built by joining with "\") into this
// machine's form: every "\" becomes "/". Any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace qv::platform {

std::filesystem::path NativePath(std::string_view path);

}  // namespace qv::platform
