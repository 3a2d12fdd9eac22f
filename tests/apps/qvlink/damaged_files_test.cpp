// A damaged page of the settings, the catalogue, the engine's object list or master: every command fails,
// says that the file is malformed and which file it is, and never lists or answers what the damaged rows
// would have hidden.
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "sample_home.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// The table the settings hide (its code is the main table's setting), asked for by name.
const std::vector<std::string> kHiddenTable{"execute", "1", "select top 3 * from 主力進出明細表"};

// Commands of every kind that read the settings and the catalogue, with their status on an intact copy.
struct Command {
    std::vector<std::string> arguments;
    int intact_status;
};

const std::vector<Command> kCommands{
    {{"list", "tables"}, 0},
    {kHiddenTable, 3},
    {{"execute", "1", "select top 1 股票代號 from 日收盤表排行"}, 0},
    {{"execute", "2", "select * from 台積電月營收"}, 0},
    {{"execute", "3", "技術面篩選/二十日新高/20240628"}, 0},
    {{"data", "月營收表", "單月營收(千)", "1101", "202406"}, 0},
    {{"backtest", "S00143"}, 0},
};

// A damaged table: its file in the database folder and its name there.
struct Damage {
    std::string file;
    std::string table;
};

TEST(DamagedFiles, EveryCommandFailsNamingTheMalformedFileAndShowsNoHiddenTable) {
    {
        SampleHome intact;
        for (const Command& command : kCommands) {
            const ProgramRun run = Host(intact.path(), command.arguments);
            EXPECT_EQ(run.status, command.intact_status) << fmt::format("{}", fmt::join(command.arguments, " ")) << "\n"
                                                         << run.out << run.err;
        }
    }
    const std::vector<Damage> damages{{"northwind.db", "sysdata"},
                                      {"northwind.db", "sysclece"},
                                      {"northwind.db", "sysqan"},
                                      {"northwind.db", "tsql_objects"},
                                      {"master.db", "tsql_connections"}};
    for (const Damage& damage : damages) {
        SampleHome home;
        const fs::path file = home.path() / "database" / damage.file;
        DamageRootPage(file, damage.table, '\xA5');
        for (const Command& command : kCommands) {
            const std::string called =
                fmt::format("{} of {}: {}", damage.table, damage.file, fmt::join(command.arguments, " "));
            const ProgramRun run = Host(home.path(), command.arguments);
            EXPECT_NE(run.status, 0) << called << "\n" << run.out << run.err;
            EXPECT_LT(run.status, 128) << called << " ended by a signal\n" << run.err;
            const bool malformed = run.err.find("malformed") != std::string::npos ||
                                   run.err.find("file is not a database") != std::string::npos;
            EXPECT_TRUE(malformed) << called << "\n" << run.err;
            EXPECT_NE(run.err.find(file.string()), std::string::npos) << called << "\n" << run.err;
            EXPECT_EQ(run.out.find("主力進出明細表"), std::string::npos) << called << "\n" << run.out;
            EXPECT_EQ(run.out.find("M438"), std::string::npos) << called << "\n" << run.out;
        }
    }
}

}  // namespace
}  // namespace qv::app
