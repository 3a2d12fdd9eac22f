// Which command a command line runs, read before its parser is built, so that the program builds the
// parser of that command alone instead of every command's options, checks and help texts. Any thread.
#pragma once

#include <span>
#include <string_view>

namespace qv::app {

// The entry of `commands` that `arguments` (the command line without the program's name) runs: the
// program's own options (--verbose, --format VALUE, --format=VALUE) and then that command's name, with no
// later argument that is a command's name or asks for help or the version. Empty for any other line (no
// command, an unknown word, help), whose parser needs every command to answer as it always did.
std::string_view NamedCommand(std::span<const char* const> arguments, std::span<const std::string_view> commands);

}  // namespace qv::app
