// A process that ends normally after its calls leaves none of its scratch tables behind: a host that only
// runs back-tests has no later call of its own that would drop them.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "sample_home.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// The names of this computer's scratch tables in the main database file, one a line.
std::string ScratchTables(const fs::path& home) {
    const ProgramRun listing =
        RunIn(home, "sqlite3",
              {(home / "database" / "northwind.db").string(),
               "select name from sqlite_master where type = 'table' and name like 'PC01\\_temp%' escape '\\'"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    return listing.out;
}

TEST(ScratchTables, ABacktestProcessDropsItsOwnScratchTablesWhenItEnds) {
    SampleHome home;
    ASSERT_EQ(ScratchTables(home.path()), "");
    const ProgramRun run = Host(home.path(), {"backtest", "S00140"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ScratchTables(home.path()), "");
}

}  // namespace
}  // namespace qv::app
