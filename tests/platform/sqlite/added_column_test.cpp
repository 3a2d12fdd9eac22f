// A column another process or another database handle adds to a table (the table altered and the column
// recorded in the catalogue, as ALTER TABLE … ADD leaves them; its rows filled by an UPDATE or by a default,
// which writes no row) is seen by the next statement of a connection that read the table before, through
// everything it kept of it, and by the other connections of the process, old or new: SELECT * lists the
// column last, SELECT … INTO makes a table with it, a kept reading names it and holds its values. A view made
// with SELECT * before the column was added keeps the columns it was made with.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

// Adds the int column 成交量 to 價格, holding 7 in every row, as ALTER TABLE 價格 ADD 成交量 int followed by an
// UPDATE leaves the file: the table's new last column and its row in the catalogue, in one transaction.
constexpr const char* kAddColumnAndUpdate =
    "BEGIN;"
    "ALTER TABLE 價格 ADD COLUMN 成交量 INTEGER;"
    "INSERT INTO tsql_columns (object_id, ordinal, name, type, nullable, identity, seed, increment, key_ordinal, "
    "key_descending) SELECT id, 3, '成交量', 'int', 1, 0, 1, 1, 0, 0 FROM tsql_objects WHERE name = '價格';"
    "UPDATE 價格 SET 成交量 = 7;"
    "COMMIT;";
// The same column as ALTER TABLE 價格 ADD 成交量 int DEFAULT 7 WITH VALUES leaves it: the existing rows hold
// the default without a row of the table being written.
constexpr const char* kAddColumnWithDefault =
    "BEGIN;"
    "ALTER TABLE 價格 ADD COLUMN 成交量 INTEGER DEFAULT 7;"
    "INSERT INTO tsql_columns (object_id, ordinal, name, type, nullable, identity, seed, increment, key_ordinal, "
    "key_descending, default_sql) SELECT id, 3, '成交量', 'int', 1, 0, 1, 1, 0, 0, '7' FROM tsql_objects "
    "WHERE name = '價格';"
    "COMMIT;";

// The names of a result's columns, joined with ",".
std::string ColumnNames(const ado::ResultSet& result) {
    std::string names;
    for (const ado::ColumnInfo& column : result.columns) names += (names.empty() ? "" : ",") + column.name;
    return names;
}

// The column names and the first row of the last result of `batch`, as "names: v1 v2 …".
std::string FirstRow(ado::Provider& provider, const std::string& batch) {
    const std::vector<ado::ResultSet> results = provider.Execute(batch);
    if (results.empty()) return "(no result)";
    std::string text = ColumnNames(results.back()) + ":";
    if (results.back().rows.empty()) return text + " (no rows)";
    for (const vb::Variant& value : results.back().rows.front())
        text += " " + (value.IsNull() ? std::string("NULL") : vb::CStr(value));
    return text;
}

// Makes 複本 anew from 價格 with SELECT … INTO and answers its columns and first row.
constexpr const char* kCopy =
    "IF EXISTS (SELECT * FROM sysobjects WHERE name = '複本') DROP TABLE 複本 "
    "SELECT * INTO 複本 FROM 價格 "
    "SELECT * FROM 複本";

// A database folder with the table 價格 of one row and the view 價格一覽 made on it with SELECT *.
class PricesDatabase {
public:
    PricesDatabase() : provider_(Open("QvLink")) {
        provider_->Execute("CREATE TABLE 價格(代號 nvarchar(10), 收盤 int)");
        provider_->Execute("INSERT INTO 價格 VALUES ('2330', 600)");
        provider_->Execute("CREATE VIEW 價格一覽 AS SELECT * FROM 價格");
    }
    ~PricesDatabase() {
        provider_->Close();
        CloseKeptConnections();
    }

    std::unique_ptr<ado::Provider> Open(const std::string& program) const {
        return OpenEmbeddedProvider(ProviderSettings(home_, program));
    }
    ado::Provider& Provider() { return *provider_; }
    std::filesystem::path File() const { return home_.path() / "database" / "northwind.db"; }

private:
    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

// Reads the table on `provider` every way a connection keeps something of it, three times, so that the last
// readings are answered from what the first ones kept (a table made by SELECT … INTO is written from kept
// rows from its third making on).
void ReadTableRepeatedly(ado::Provider& provider) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FirstRow(provider, "SELECT * FROM 價格"), "代號,收盤: 2330 600");
        EXPECT_EQ(FirstRow(provider, kCopy), "代號,收盤: 2330 600");
        EXPECT_EQ(ColumnNames(*provider.ReadKept("select top 0 * from 價格")), "代號,收盤");
        EXPECT_EQ(provider.ReadKept("SELECT * FROM 價格")->rows.size(), 1u);
        EXPECT_EQ(FirstRow(provider, "SELECT * FROM 價格一覽"), "代號,收盤: 2330 600");
    }
}

// What a connection that read the table before answers once the column is added.
void ExpectTheAddedColumnIsRead(ado::Provider& provider) {
    EXPECT_EQ(FirstRow(provider, "SELECT * FROM 價格"), "代號,收盤,成交量: 2330 600 7");
    EXPECT_EQ(FirstRow(provider, "SELECT 成交量 FROM 價格"), "成交量: 7");
    EXPECT_EQ(FirstRow(provider, kCopy), "代號,收盤,成交量: 2330 600 7");
    EXPECT_EQ(ColumnNames(*provider.ReadKept("select top 0 * from 價格")), "代號,收盤,成交量");
    const std::shared_ptr<const ado::ResultSet> rows = provider.ReadKept("SELECT * FROM 價格");
    EXPECT_EQ(ColumnNames(*rows), "代號,收盤,成交量");
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(vb::CStr(rows->rows[0][2]), "7");
    // The view's columns were bound when it was made.
    EXPECT_EQ(FirstRow(provider, "SELECT * FROM 價格一覽"), "代號,收盤: 2330 600");
    // A row written with the new column reads back.
    provider.Execute("INSERT INTO 價格 VALUES ('2317', 100, 9)");
    EXPECT_EQ(Scalar(provider, "SELECT SUM(成交量) FROM 價格"), "16");
}

TEST(AddedColumn, IsReadByTheConnectionThatReadTheTableBeforeWhoeverAddedItAndHowever) {
    struct Case {
        const char* who;
        std::function<bool(const std::filesystem::path&, const std::string&)> run;
        const char* change;
    };
    const Case cases[] = {
        {"another process, rows updated", &qv::testing::RunSqlInOtherProcess, kAddColumnAndUpdate},
        {"another process, a default", &qv::testing::RunSqlInOtherProcess, kAddColumnWithDefault},
        {"another handle of this process, rows updated", &qv::testing::RunSqlOnPlainHandle, kAddColumnAndUpdate},
        {"another handle of this process, a default", &qv::testing::RunSqlOnPlainHandle, kAddColumnWithDefault}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        PricesDatabase database;
        ReadTableRepeatedly(database.Provider());
        ASSERT_TRUE(c.run(database.File(), c.change));
        ExpectTheAddedColumnIsRead(database.Provider());
    }
}

TEST(AddedColumn, IsReadByEveryOtherConnectionOfThisProcessOldOrNew) {
    PricesDatabase database;
    // Both connections read the table (and this process's connections share what they read of the file).
    auto other = database.Open("Other");
    ReadTableRepeatedly(database.Provider());
    ReadTableRepeatedly(*other);
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(database.File(), kAddColumnWithDefault));
    ExpectTheAddedColumnIsRead(*other);
    other->Close();
    CloseKeptConnections();
    auto fresh = database.Open("Fresh");
    EXPECT_EQ(FirstRow(*fresh, "SELECT * FROM 價格"), "代號,收盤,成交量: 2330 600 7");
    EXPECT_EQ(ColumnNames(*fresh->ReadKept("select top 0 * from 價格")), "代號,收盤,成交量");
    fresh->Close();
}

}  // namespace
}  // namespace qv::sqlite
