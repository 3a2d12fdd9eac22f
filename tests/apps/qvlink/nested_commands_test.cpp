// A command nested past what the parsers take is refused in the server's words (its error 191), never with a
// parser's own wording or after minutes; one nested within the limit answers.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample_home.h"
#include "support/nested_command.h"

namespace qv::app {
namespace {

constexpr const char* kNestedTooDeeply =
    "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.";

TEST(NestedCommands, ACommandNestedPastTheLimitIsRefusedInTheServersWords) {
    SampleHome home;
    struct Case {
        int levels;
        int status;
        bool refused;
    };
    // Nine subqueries inside one another run on the embedded engine; ten are past its parser; thousands past
    // the translator's.
    const Case cases[] = {{1, 0, false}, {9, 0, false}, {10, 3, true}, {200, 3, true}, {8000, 3, true}};
    for (const Case& c : cases) {
        // From a file: the deepest command is longer than one argument may be.
        const std::filesystem::path file = home.path() / "nested.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << qv::testing::NestedCommand(c.levels);
        const ProgramRun run = Host(home.path(), {"--format", "csv", "execute", "1", "@" + file.string()});
        EXPECT_EQ(run.status, c.status) << c.levels << "\n" << run.err;
        const std::string answer = run.out + run.err;
        EXPECT_EQ(answer.find(kNestedTooDeeply) != std::string::npos, c.refused) << c.levels << "\n" << answer;
        EXPECT_EQ(answer.find("parser stack overflow"), std::string::npos) << c.levels;
        if (!c.refused) {
            EXPECT_EQ(run.out, "股票代號\n2330\n") << c.levels;
        }
    }
}

}  // namespace
}  // namespace qv::app
