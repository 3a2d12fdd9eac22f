// The statements of a call on an engine connection opened for it: SQLite compiles each of them once. The
// system views a call names (sysobjects, master.dbo.sysprocesses) stand before the connection compiles
// anything, so naming them makes SQLite compile none of the connection's kept statements again.
#include <gtest/gtest.h>

#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/statement_tally.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"

namespace qv::service::testing {
namespace {

class FreshConnectionStatements : public RoadDatabase {};

TEST_F(FreshConnectionStatements, ACallOnANewEngineConnectionCompilesNoStatementTwice) {
    const std::string command =
        "select top 3 股票代號,收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1> order by 股票代號, 日期";
    // The computer's first call makes its stock-group tables and the change counters of the catalogue
    // tables: schema changes, after which SQLite compiles again what it kept.
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        sqlite::CloseKeptConnections();
        sqlite::StatementTally& tally = sqlite::Statements();
        tally = {};
        QvConnection connection;
        std::string kind = "1";
        const auto rs = connection.QvExecute(kind, command);
        ASSERT_TRUE(rs && rs->RecordCount() == 3);
        // The call's clean-up reads sysobjects and sysprocesses.
        EXPECT_GT(tally.executions, 0u);
        if (call > 0) {
            EXPECT_EQ(tally.reprepares, 0u);
        }
        tally = {};
    }
}

TEST_F(FreshConnectionStatements, TheSystemViewsAnswerOnEveryDatabase) {
    EXPECT_EQ(Value("select count(*) from sysobjects where name = 'sysqan'"), "1");
    EXPECT_EQ(Value("select count(*) from D06.dbo.sysobjects where name = 'sysqan'"), "0");
    EXPECT_EQ(Value("select count(*) from master.dbo.sysprocesses where hostname = 'PC01'"), "1");
}

}  // namespace
}  // namespace qv::service::testing
