// The statements a repeated call compiles: a kind "3" screening run again on the same day finds every
// statement it compiled the first time to keep kept on its engine connection, and compiles none of them
// again (its transaction control and the making and dropping of its scratch tables run straight). Once its
// scratch tables were dropped (and kept for reuse) SQLite recompiles none of its kept statements either: a
// scratch table made over a kept one leaves the database's schema as it is; and the statements that read
// such a table, under the new name each call gives it, are the same statements as the call before, and
// their T-SQL, and that of the batch that makes the table, is translated once, not once a call.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "foundation/scratch_tables.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/tsql/scratch_names.h"
#include "platform/tsql/translation_cache.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "support/manual_clock.h"

namespace qv::service::testing {
namespace {

class KeptStatements : public RoadDatabase {
protected:
    // The texts of the statements one kind "3" call of `command` compiled, and its counts.
    sqlite::StatementTally Call(const std::string& command) {
        sqlite::StatementTally& tally = sqlite::Statements();
        tally = {};
        tally.keep_texts = true;
        QvConnection connection;
        std::string kind = "3";
        auto rs = connection.QvExecute(kind, command);
        EXPECT_TRUE(rs && rs->RecordCount() > 0) << command;
        sqlite::StatementTally call = tally;
        tally = {};
        return call;
    }
};

TEST_F(KeptStatements, ARepeatedScreeningCompilesNoStatementItCompiledBefore) {
    // A clock that stands still: the usage record's two times are always one value, so each call writes it
    // with the same statement whatever second the calls fall in.
    const qv::testing::ScopedClock clock({2024, 7, 1, 10, 0, 0, 0});
    for (const std::string command : {"技術面篩選/二十日新高/20240628", "技術面篩選/收盤價百元以上/20240628"}) {
        const sqlite::StatementTally first = Call(command);
        const sqlite::StatementTally second = Call(command);
        EXPECT_GT(first.executions, 0u);
        EXPECT_GT(first.prepares, 0u);
        std::set<std::string> again;
        for (const std::string& text : second.prepared_texts)
            if (std::count(first.prepared_texts.begin(), first.prepared_texts.end(), text) > 0) again.insert(text);
        EXPECT_TRUE(again.empty()) << command << ": " << again.size() << " compiled again, the first:\n"
                                   << (again.empty() ? std::string() : *again.begin());
        const sqlite::StatementTally third = Call(command);
        EXPECT_EQ(third.reprepares, 0u) << command;
        for (const std::string& text : third.prepared_texts)
            EXPECT_EQ(std::count(second.prepared_texts.begin(), second.prepared_texts.end(), text), 0) << text;
        // Each call names its scratch tables anew; stored in the tables the call before gave back, they
        // leave the statements that read them as they were, so a later call compiles none of those.
        const sqlite::StatementTally fourth = Call(command);
        for (const std::string& text : fourth.prepared_texts)
            EXPECT_TRUE(text.find("_temp") == std::string::npos && text.find("tsql_table.") == std::string::npos &&
                        text.find("tsql_rows.") == std::string::npos)
                << command << ": " << text;
    }
}

TEST_F(KeptStatements, TheQueriesOfARepeatedScreeningsScratchTablesAreTranslatedOnce) {
    const tsql::ScratchNameTest scratch = tsql::ScratchNames();
    ASSERT_NE(scratch, nullptr);
    foundation::TagNewCall();
    EXPECT_TRUE(scratch(foundation::HostScratchTableName("新高1")));
    EXPECT_FALSE(scratch("sysdbase"));
    // From the third call on, only the batch that drops the call's scratch table is translated (a batch
    // that drops a table is not kept); the one that makes it is served from the translation kept for the
    // names of the call before.
    std::uint64_t fewest = UINT64_MAX;
    for (int call = 1; call <= 6; ++call) {
        const std::uint64_t before = tsql::BatchesTranslated();
        Call("技術面篩選/二十日新高/20240628");
        if (call >= 3) fewest = std::min(fewest, tsql::BatchesTranslated() - before);
    }
    EXPECT_LE(fewest, 1u);
}

// The number of the call `foundation::TagNewCall` tagged last on this thread, read from a scratch name.
std::uint64_t LastCallNumber() {
    const std::string name = foundation::HostScratchTableName("");
    const std::size_t close = name.rfind(')'), dash = name.rfind('-', close);
    return std::stoull(name.substr(dash + 1, close - dash - 1));
}

TEST_F(KeptStatements, ACallWhoseNumberGainsADigitTranslatesNoMoreThanTheCallBefore) {
    for (int call = 1; call <= 2; ++call) Call("技術面篩選/二十日新高/20240628");
    // The next calls are numbered 10^k - 1 and 10^k (every call of the process counts, the tests' own too).
    foundation::TagNewCall();
    std::uint64_t power = 10;
    while (power <= LastCallNumber() + 1) power *= 10;
    while (LastCallNumber() + 2 < power) foundation::TagNewCall();
    std::uint64_t translated[2] = {};
    for (std::uint64_t& count : translated) {
        const std::uint64_t before = tsql::BatchesTranslated();
        Call("技術面篩選/二十日新高/20240628");
        count = tsql::BatchesTranslated() - before;
    }
    EXPECT_EQ(LastCallNumber(), power);
    EXPECT_LE(translated[1], translated[0]);
}

}  // namespace
}  // namespace qv::service::testing
