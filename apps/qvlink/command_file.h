// Reading a command's text from a file (the "@FILE" form of a COMMAND argument). Program's thread.
#pragma once

#include <string>

namespace qv::app {

// The UTF-8 text of file `path` without the line breaks that end it. A folder, a file that cannot be
// read or text that is not UTF-8 raises CLI::ValidationError naming the file and the reason.
std::string CommandFileText(const std::string& path);

// `text` without the line breaks that end it (an editor or echo adds one).
std::string WithoutFinalLineBreaks(std::string text);

}  // namespace qv::app
