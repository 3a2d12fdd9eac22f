// Reading a command's text from a file (the "@FILE" form of a COMMAND argument). Program's thread.
#pragma once

#include <string>

namespace qv::app {

// The UTF-8 text of file `path` as a command (see CommandTextAsWritten). A folder, a file that cannot be
// read or text that is not UTF-8 raises CLI::ValidationError naming the file and the reason.
std::string CommandFileText(const std::string& path);

// `text` without the byte-order mark that starts it (as Windows editors write) and the line breaks that end
// it (an editor or echo adds one): the command its writer meant.
std::string CommandTextAsWritten(std::string text);

}  // namespace qv::app
