// Log lines that could not be written (a read-only folder, a full disk), kept with the file and the
// operating system's reason, so that a host program can tell its user what its logs could not. The latest
// 100 of each client thread are kept.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::foundation {

struct UnwrittenLogLine {
    std::filesystem::path file;
    std::string reason;
    std::string text;
};

// Keeps `text`, which could not be written to `file` for the system error `error`.
void KeepUnwrittenLogLine(const std::filesystem::path& file, int error, std::string_view text);

// The lines this thread could not write since it last took them, oldest first.
std::vector<UnwrittenLogLine> TakeUnwrittenLogLines();

}  // namespace qv::foundation
