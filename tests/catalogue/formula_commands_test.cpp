// Commands of kind "1" that name custom formula columns read the table's formula source; commands that do
// not keep reading the view itself. On the sample database, as a request of PC01 prepares them.
#include <gtest/gtest.h>

#include "catalogue/command_translator.h"
#include "catalogue_database.h"

namespace qv::catalogue::testing {
namespace {

class FormulaCommands : public CatalogueDatabase {
protected:
    FormulaCommands() {
        LoadCatalogue();
        LoadPermissions();
    }

    static std::string Translate(std::string command) {
        std::string usage;
        return GFun_ConvertToSql("SQL1", command, usage);
    }
};

TEST_F(FormulaCommands, NamedFormulaColumnsAreComputedForEveryRow) {
    const std::string sql = Translate(
        "select 股票代號, 日期, 成交值估算, 收盤價*成交量, 收開比, 收盤價/開盤價 from 日收盤表排行 "
        "where 股票代號 in ('1101','2330') and 日期 >= '20240620' order by 股票代號, 日期");
    ASSERT_EQ(sql.rfind("Error_", 0), std::string::npos) << sql;
    EXPECT_NE(sql.find("from (SELECT *,(SELECT [收盤價]*[成交量] FROM sysdbase WHERE"), std::string::npos) << sql;
    EXPECT_NE(sql.find(" FROM sysdbase M ) sysdbase where"), std::string::npos) << sql;
    const auto rows = Rows(sql);
    ASSERT_GT(rows.size(), 4u);
    for (const auto& row : rows) {
        EXPECT_EQ(row[2], row[3]) << row[0] << " " << row[1];
        EXPECT_EQ(row[4], row[5]) << row[0] << " " << row[1];
    }
}

TEST_F(FormulaCommands, AnAliasAndAQualifiedColumnKeepWorking) {
    const auto aliased =
        Rows(Translate("select top 1 a.振幅價差, a.最高價-a.最低價 from 日收盤表排行 a where "
                       "a.股票代號='2330' order by a.日期 desc"));
    ASSERT_EQ(aliased.size(), 1u);
    EXPECT_EQ(aliased[0][0], aliased[0][1]);
    const auto qualified =
        Rows(Translate("select top 1 日收盤表排行.振幅價差, 日收盤表排行.最高價-日收盤表排行.最低價 "
                       "from 日收盤表排行 where 股票代號='2330' order by 日期 desc"));
    ASSERT_EQ(qualified.size(), 1u);
    EXPECT_EQ(qualified[0][0], qualified[0][1]);
}

TEST_F(FormulaCommands, CommandsWithoutFormulaColumnsReadTheViewDirectly) {
    EXPECT_EQ(Translate("select count(*) from 日收盤表排行"), "select count(*) from sysdbase");
    EXPECT_EQ(Translate("select 單月營收(千) from 月營收表"), "select 單月營收(千) from sysmian");
}

TEST_F(FormulaCommands, AFormulaColumnOfAnotherUserOrABrokenOneIsNoColumn) {
    // PC02's formula is not PC01's; the system's broken one is left out of the source.
    for (const char* column : {"別台失效欄", "系統失效欄"}) {
        const std::string sql = Translate(std::string("select top 1 ") + column + " from 日收盤表排行");
        Run("select 1");  // the connection stays usable
        EXPECT_EQ(Rows("select count(*) from sysforma where 公式編號 in ('S00455','S00459')")[0][0], "2");
        EXPECT_EQ(sql.find(std::string("as [") + column + "]"), std::string::npos) << sql;
    }
}

TEST_F(FormulaCommands, AFormulaColumnWithAFullWidthSpaceInItsName) {
    const std::string sql = Translate(
        "select top 1 [母公司　占比], [　母公司業主–稅後純益(千)]/[稅後純益(千)] "
        "from [季稅後純益表(IFRS)] where 股票代號='2330' order by 年季 desc");
    EXPECT_NE(sql.find("as [母公司　占比] FROM sysgfld M ) [sysgfld] where"), std::string::npos) << sql;
    const auto rows = Rows(sql);
    // The small database of these tests holds no quarterly rows; the statement runs and answers none.
    EXPECT_TRUE(rows.empty() || rows[0][0] == rows[0][1]);
}

}  // namespace
}  // namespace qv::catalogue::testing
