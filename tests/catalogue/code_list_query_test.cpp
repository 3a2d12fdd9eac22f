#include "catalogue/code_list_query.h"

#include <gtest/gtest.h>

#include "catalogue_database.h"
#include "foundation/query_runner.h"
#include "support/other_process.h"

namespace qv::catalogue::testing {
namespace {

using CodeListQueryTest = CatalogueDatabase;

TEST_F(CodeListQueryTest, TheFirstColumnOfEveryRowInRowOrder) {
    Run("CREATE TABLE picks (代號 nvarchar(10), 名稱 nvarchar(10), 順序 int)\n"
        "INSERT INTO picks VALUES ('2330', N'甲', 1), ('1101', N'乙', 2), ('2330', N'丙', 3), (NULL, N'丁', 4), "
        "('O''K', N'戊', 5), (' 7 ', N'己', 6)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"select 代號, 名稱 from picks where 順序 <= 2 order by 順序", "'2330','1101'"},
        // Repeats stay; a null code gives an empty pair; quotes and blanks are copied as they are.
        {"select 代號 from picks where 代號 = '2330'", "'2330','2330'"},
        {"select 代號 from picks where 順序 = 4", "''"},
        {"select 代號 from picks where 順序 in (3, 4) order by 順序 desc", "'','2330'"},
        {"select 代號 from picks where 順序 >= 5 order by 順序", "'O'K',' 7 '"},
        // The code is always the first column, whatever it is called.
        {"select 名稱, 代號 from picks where 順序 = 1", "'甲'"},
        {"select 順序, 代號 from picks where 順序 <= 2 order by 順序", "'1','2'"},
        {"select 代號 from picks where 順序 > 99", ""},
        // A statement that gives no rows at all lists no code either.
        {"update picks set 順序 = 順序 where 順序 > 99", ""},
    };
    for (const auto& [sql, codes] : cases) {
        EXPECT_EQ(GFunStr_取得符合條件的股票(sql, "個股", ""), codes) << sql;
        EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    }
}

TEST_F(CodeListQueryTest, AnEmptyTextRunsNothingAndAFailureLooksLikeNoRow) {
    foundation::QueryRunner().QueryOk = false;
    EXPECT_EQ(GFunStr_取得符合條件的股票("", "", ""), "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);  // no query ran
    EXPECT_EQ(GFunStr_取得符合條件的股票("select 代號 from no_such_table", "", ""), "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
}

// A list asked for again, and again right after, gives the codes the table holds now, whether this connection
// changed its rows (in a transaction too, and after its rollback), another process did, or the table was
// dropped and made again.
TEST_F(CodeListQueryTest, EveryListGivesTheCodesAsTheTableNowHoldsThem) {
    Run("CREATE TABLE picks (代號 nvarchar(10), 名稱 nvarchar(10), 順序 int)\n"
        "INSERT INTO picks VALUES ('2330', N'甲', 1), ('1101', N'乙', 2), ('2454', N'丙', 3)");
    struct Step {
        const char* change;
        bool other_process;
        const char* codes;
    };
    const Step steps[] = {
        {"", false, "'2330','1101','2454'"},
        {"UPDATE picks SET 代號 = '1102' WHERE 順序 = 2", false, "'2330','1102','2454'"},
        {"BEGIN TRANSACTION DELETE FROM picks WHERE 順序 = 1", false, "'1102','2454'"},
        {"ROLLBACK TRANSACTION", false, "'2330','1102','2454'"},
        {"INSERT INTO picks VALUES ('9999', '庚', 0)", true, "'9999','2330','1102','2454'"},
        {"UPDATE picks SET 代號 = '3008' WHERE 順序 = 3", true, "'9999','2330','1102','3008'"},
        {"DELETE FROM picks", true, ""},
        {"DROP TABLE picks CREATE TABLE picks (代號 nvarchar(10), 順序 int) INSERT INTO picks VALUES ('5555', 1)",
         false, "'5555'"},
    };
    const auto file = DatabaseFolder() / "northwind.db";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        ASSERT_TRUE(
            qv::testing::MakeChange(file, step.change, step.other_process, [&](const std::string& sql) { Run(sql); }));
        for (int ask = 0; ask < 2; ++ask) {
            EXPECT_EQ(GFunStr_取得符合條件的股票("select 代號 from picks order by 順序", "", ""), step.codes);
            EXPECT_TRUE(foundation::QueryRunner().QueryOk);
        }
    }
}

}  // namespace
}  // namespace qv::catalogue::testing
