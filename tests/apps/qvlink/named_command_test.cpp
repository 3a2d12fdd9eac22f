// The command a command line runs, read before the parser is built: only a line that names one command
// after the program's own options, and asks for no help, builds that command's parser alone.
#include "named_command.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace qv::app {
namespace {

constexpr std::string_view kCommands[] = {"sample-db", "execute", "translate", "list"};

TEST(NamedCommand, OnlyALineThatRunsOneCommandByNameAndAsksForNoHelpNamesIt) {
    struct Case {
        std::vector<const char*> arguments;
        std::string_view named;
    };
    const Case cases[] = {
        {{"execute", "1", "select 1"}, "execute"},
        {{"--format", "csv", "execute", "1", "select 1"}, "execute"},
        {{"--format=json", "--verbose", "list", "tables"}, "list"},
        {{"--verbose", "--format", "table", "translate", "1", "q"}, "translate"},
        {{"execute", "--format", "csv", "1", "q"}, "execute"},
        {{"--format", "execute", "1", "q"}, ""},  // the format's value, not a command
        {{}, ""},
        {{"--help"}, ""},
        {{"--version"}, ""},
        {{"execute", "--help"}, ""},
        {{"execute", "1", "q", "-h"}, ""},
        {{"execute", "1", "translate"}, ""},  // another command's name later on
        {{"execute", "1", "execute"}, ""},
        {{"--format"}, ""},
        {{"unknown", "execute"}, ""},
        {{"-v", "execute", "1", "q"}, ""},
        {{"--", "execute", "1", "q"}, ""},
        {{"Execute", "1", "q"}, ""},
        {{"exec", "1", "q"}, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* argument : c.arguments) line += std::string(argument) + " ";
        EXPECT_EQ(NamedCommand(c.arguments, kCommands), c.named) << line;
    }
}

}  // namespace
}  // namespace qv::app
