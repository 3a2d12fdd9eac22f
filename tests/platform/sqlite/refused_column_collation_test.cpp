// A table kept in a database file with a column whose declared collation the engine now refuses (an earlier
// build took accent-insensitive collations and compared them as its own, accent-sensitive one) stays readable
// and writable, so the rows kept in it are never locked away; its column compares as the engine's collation.
// Only making a new column or naming such a collation in a statement is refused.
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

TEST(RefusedColumnCollation, ATableKeptWithAnAccentInsensitiveColumnStaysReadableAndWritable) {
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
    EXPECT_EQ(Scalar(*provider, "SELECT SUM(n) FROM 名冊 WHERE 名稱 = N'E'"), "1");
    provider->Execute("INSERT INTO 名冊 VALUES (N'è', 3) UPDATE 名冊 SET n = n * 10 WHERE 名稱 = N'é'");
    provider->Execute("SELECT 名稱, n INTO 副本 FROM 名冊");
    EXPECT_EQ(Scalar(*provider, "SELECT SUM(n) FROM 副本"), "24");
    provider->Execute("DELETE FROM 名冊 WHERE 名稱 = N'è'");
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM 名冊"), "2");
    EXPECT_THROW(provider->Execute("CREATE TABLE 新表 (名稱 nvarchar(20) COLLATE Latin1_General_CI_AI NULL)"),
                 ado::ProviderError);
    provider->Close();
}

}  // namespace
}  // namespace qv::sqlite
