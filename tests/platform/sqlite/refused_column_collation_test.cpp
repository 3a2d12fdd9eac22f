// A table kept in a database file with a column whose declared collation the engine refuses (an earlier build
// took accent-insensitive collations and compared them as its own, accent-sensitive one) is neither read nor
// written: a statement naming it is refused as the collation itself is, and the table can be dropped and made
// again with a collation the engine takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

// The error `batch` fails with on `provider`, or "ran".
std::string ErrorOf(ado::Provider& provider, const std::string& batch) {
    try {
        provider.Execute(batch);
        return "ran";
    } catch (const ado::ProviderError& e) {
        return e.what();
    }
}

TEST(RefusedColumnCollation, ATableKeptWithAnAccentInsensitiveColumnIsRefusedUntilMadeAgain) {
    qv::testing::TempHome home;
    std::unique_ptr<ado::Provider> maker = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    maker->Execute(
        "CREATE TABLE 名冊 (名稱 nvarchar(20) COLLATE Latin1_General_CI_AS NOT NULL PRIMARY KEY, n int) "
        "INSERT INTO 名冊 VALUES (N'e', 1) INSERT INTO 名冊 VALUES (N'é', 2)");
    maker->Close();
    // The file as the earlier build kept it: the same table, its column declared accent-insensitive.
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(
        home.path() / "database" / "northwind.db",
        "UPDATE tsql_columns SET collation = 'Latin1_General_CI_AI' WHERE name = '名稱'"));

    std::unique_ptr<ado::Provider> provider = OpenEmbeddedProvider(ProviderSettings(home, "QvLink"));
    const std::string refused = "The collation 'Latin1_General_CI_AI' is not supported by the embedded database.";
    for (const char* batch : {"SELECT COUNT(*) FROM 名冊 WHERE 名稱 = N'e'", "SELECT n FROM 名冊 ORDER BY 名稱",
                              "SELECT COUNT(*) FROM (SELECT DISTINCT 名稱 FROM 名冊) d",
                              "INSERT INTO 名冊 VALUES (N'è', 3)", "UPDATE 名冊 SET n = 0 WHERE 名稱 = N'e'",
                              "DELETE FROM 名冊 WHERE 名稱 = N'e'", "SELECT * INTO 副本 FROM 名冊"}) {
        SCOPED_TRACE(batch);
        EXPECT_EQ(ErrorOf(*provider, batch), refused);
    }

    provider->Execute(
        "DROP TABLE 名冊 "
        "CREATE TABLE 名冊 (名稱 nvarchar(20) COLLATE Latin1_General_CI_AS NOT NULL PRIMARY KEY, n int) "
        "INSERT INTO 名冊 VALUES (N'e', 1) INSERT INTO 名冊 VALUES (N'é', 2)");
    EXPECT_EQ(Scalar(*provider, "SELECT SUM(n) FROM 名冊 WHERE 名稱 = N'E'"), "1");
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM 名冊"), "2");
    provider->Close();
}

}  // namespace
}  // namespace qv::sqlite
