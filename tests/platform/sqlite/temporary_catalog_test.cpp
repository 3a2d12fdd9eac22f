// tempdb's catalogue tables are made by the first statement that names them, not when a connection opens:
// a connection that makes no #table makes nothing in tempdb, and whatever names tempdb's objects finds them
// as it did when the tables were always there, a transaction that took them back included.
#include <gtest/gtest.h>

#include <string>

#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/session.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

TEST(TemporaryCatalog, ANewConnectionMakesNothingInTempdbUntilAStatementNamesItsObjects) {
    qv::testing::TempHome home;
    CloseKeptConnections();
    EngineConnection engine = TakeEngineConnection(testing::OptionsIn(home));
    const std::string listing = "SELECT name FROM tempdb.sqlite_master WHERE type = 'table' ORDER BY name";
    engine.session->Translations().Run("SELECT 1", *engine.session);
    EXPECT_EQ(testing::Rows(*engine.connection, listing), "");
    engine.session->Translations().Run("CREATE TABLE #暫存(甲 int) INSERT INTO #暫存 VALUES (1)", *engine.session);
    EXPECT_EQ(testing::Rows(*engine.connection, listing), "#暫存\ntsql_columns\ntsql_objects");
}

// Each case runs on a connection of its own, after `before` on it, and answers `value`.
TEST(TemporaryCatalog, TempdbsObjectsAreFoundAsBeforeOnAConnectionThatMadeNone) {
    qv::testing::TempHome home;
    struct Case {
        const char* name;
        bool rolled_back_table;  // a #table made first in a transaction that is rolled back
        std::string batch;
        std::string value;
    };
    const Case cases[] = {
        {"the object list", false, "SELECT COUNT(*) FROM tempdb..sysobjects", "0"},
        {"an object's id", false, "SELECT ISNULL(OBJECT_ID('tempdb..#甲'), -1)", "-1"},
        {"a #table made", false, "CREATE TABLE #甲(甲 int) INSERT INTO #甲 VALUES (5) SELECT SUM(甲) FROM #甲", "5"},
        {"the list after a rollback", true, "SELECT COUNT(*) FROM tempdb..sysobjects", "0"},
        {"a #table made after a rollback", true,
         "CREATE TABLE #甲(甲 int, 乙 int) INSERT INTO #甲 VALUES (1, 2) SELECT SUM(乙) FROM #甲", "2"},
    };
    for (const Case& c : cases) {
        CloseKeptConnections();
        auto provider = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
        if (c.rolled_back_table) {
            provider->BeginTrans();
            provider->Execute("CREATE TABLE #甲(甲 int) INSERT INTO #甲 VALUES (7)");
            EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM tempdb..sysobjects"), "1") << c.name;
            provider->RollbackTrans();
        }
        EXPECT_EQ(Scalar(*provider, c.batch), c.value) << c.name;
        provider->Close();
    }
    CloseKeptConnections();
}

// A kept connection that made #tables starts its next client on an empty tempdb; a view of the database that
// reads tempdb's object list, made a TEMP view on that connection before, still reads it.
TEST(TemporaryCatalog, AViewReadingTempdbsObjectListServesTheNextClientOfAKeptConnection) {
    qv::testing::TempHome home;
    CloseKeptConnections();
    auto first = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    first->Execute("CREATE VIEW 暫存表數 AS SELECT COUNT(*) AS 數 FROM tempdb..sysobjects");
    first->Execute("CREATE TABLE #甲(甲 int)");
    EXPECT_EQ(Scalar(*first, "SELECT 數 FROM 暫存表數"), "1");
    first->Close();
    auto next = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    EXPECT_EQ(Scalar(*next, "SELECT 數 FROM 暫存表數"), "0");
    next->Close();
    CloseKeptConnections();
}

}  // namespace
}  // namespace qv::sqlite
