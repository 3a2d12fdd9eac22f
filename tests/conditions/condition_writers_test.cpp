/*
 * Exercises the three writers that store a condition's main row, its header and its combination
 * rows. The tests call a writer with literal arguments, then read the table back as text and
 * compare it with literal rows, so the stored form is checked and not just the return value. In
 * that text a database null shows as NULL, while an empty string stays empty. Success or failure
 * of the last statement is read from the shared query runner's QueryOk.
 */
#include "conditions/condition_writers.h"

#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "column_values.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"

namespace qv::conditions {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The expected rows in the tests follow the column order of the SELECTs here, so adding or moving
// a column means changing those literals too. The ids are pasted straight into the statement and
// must not hold a quote.
class ConditionWriters : public testing::ConditionsDatabase {
protected:
    Table MainRow(const std::string& id) {
        return Rows(
            "SELECT 哪一面, 參數一, 事件提示所選代號, 是否含有指定日期, 主表暫存, 所屬樣本表 FROM sysdisher "
            "WHERE 條件編號 = '" +
            id + "'");
    }
    // A header is found by id and owner together, because the same id may have one header per
    // owner.
    Table Header(const std::string& id, const std::string& owner) {
        return Rows(
            "SELECT 條件名稱, 權限, 條件更新時間, 條件自訂是否顯示, 條件自訂不顯示之電腦名稱, 條件解密之電腦名稱, "
            "條件密碼, 粗體, 文字顏色, 關聯暫存 FROM sysclece WHERE 條件編號 = '" +
            id + "' AND 使用者名稱 = '" + owner + "'");
    }
};

TEST_F(ConditionWriters, MainRowIsAddedOnceWithTheFaceParameterOfItsFaces) {
    // Face 7 keeps its parameter "2", while face 1 below drops "NOT" and stores null. The flag -1
    // is stored as 1, and empty event codes become null, but an empty sample table name stays an
    // empty string.
    GSub_AddConditionMainRow("N00001", "7", -1, "2", "", "A225");
    GSub_AddConditionMainRow("N00002", "1", 0, "NOT", "'2330','2454'", "");
    EXPECT_EQ(MainRow("N00001"), (Table{{"7", "2", "NULL", "1", "0", "A225"}}));
    EXPECT_EQ(MainRow("N00002"), (Table{{"1", "NULL", "'2330','2454'", "0", "0", ""}}));
    // A second add under an existing id changes nothing, although all its values differ. QueryOk
    // staying true shows that the repeat is not reported as a failed statement.
    GSub_AddConditionMainRow("N00001", "3", 0, "9", "'1101'", "B001");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    EXPECT_EQ(MainRow("N00001"), (Table{{"7", "2", "NULL", "1", "0", "A225"}}));
}

TEST_F(ConditionWriters, EventCodesOfTheWholeGroupSampleAreStoredAsAStar) {
    // The writer compares the codes with this shared list: '1101','2330' equals it and is stored
    // as a star, while '1101' alone is stored as given.
    catalogue::SampleMembers().GroupSampleSource = "'1101','2330'";
    GSub_AddConditionMainRow("N00003", "8", 0, "", "'1101','2330'", "");
    GSub_AddConditionMainRow("N00004", "8", 0, "", "'1101'", "");
    EXPECT_EQ(MainRow("N00003")[0][2], "*");
    EXPECT_EQ(MainRow("N00004")[0][2], "'1101'");
}

TEST_F(ConditionWriters, NewHeaderIsVisibleEverywhereAndStyledOnlyWhenAsked) {
    // The last argument decides whether style is stored. It is 0 here, so bold -1 and colour 255
    // are both dropped and read back as null.
    const std::string stamp = GFun_SaveConditionHeader("N00005", "新條件", "\\使用者", "PC01", "", "", 0, -1, 255, 0);
    ASSERT_EQ(stamp.size(), 14u);
    EXPECT_EQ(Header("N00005", "PC01"),
              (Table{{"新條件", "\\使用者", stamp, "1", "\\", "\\", "NULL", "NULL", "NULL", "0"}}));
    // With the last argument -1 the style is written: bold -1 reads back as True and 0 as False,
    // while colour 0 counts as no colour and becomes null.
    GFun_SaveConditionHeader("N00006", "粗體", "\\管理者", "\\管理者", "", "", 0, -1, 0, -1);
    GFun_SaveConditionHeader("N00007", "彩色", "\\系統的", "\\系統的", "", "", 0, 0, 65280, -1);
    EXPECT_EQ(Header("N00006", "\\管理者")[0][7], "True");
    EXPECT_EQ(Header("N00006", "\\管理者")[0][8], "NULL");
    EXPECT_EQ(Header("N00007", "\\系統的")[0][7], "False");
    EXPECT_EQ(Header("N00007", "\\系統的")[0][8], "65280");
}

TEST_F(ConditionWriters, ExistingHeaderTakesOnlyANewPassword) {
    GFun_SaveConditionHeader("N00008", "原名", "\\使用者", "PC01", "", "", 0, 0, 0, 0);
    const Table before = Header("N00008", "PC01");
    // The password is empty here, so neither the new name nor the style reaches the stored header.
    GFun_SaveConditionHeader("N00008", "新名", "\\使用者", "PC01", "", "", 0, -1, 255, -1);
    EXPECT_EQ(Header("N00008", "PC01"), before);
    const std::string stamp = GFun_SaveConditionHeader("N00008", "新名", "\\使用者", "PC01", "", "密文", 0, 0, 0, 0);
    EXPECT_EQ(stamp.size(), 14u);
    // Index 6 is the password in Header's column order. Comparing the whole row proves that the
    // new name passed along with the password was ignored.
    Table after = before;
    after[0][6] = "密文";
    EXPECT_EQ(Header("N00008", "PC01"), after);
    // The same id in another scope is another header.
    GFun_SaveConditionHeader("N00008", "他名", "\\使用者", "PC02", "", "", 0, 0, 0, 0);
    EXPECT_EQ(Header("N00008", "PC02")[0][0], "他名");
}

TEST_F(ConditionWriters, HeaderLookupThatFailsWritesNothingAndReturnsEmpty) {
    Run("DROP TABLE sysclece");
    // The empty return is how a caller tells failure from the 14-character stamp of a save.
    EXPECT_EQ(GFun_SaveConditionHeader("N00009", "x", "\\使用者", "PC01", "", "", 0, 0, 0, 0), "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
}

TEST_F(ConditionWriters, CombinationRowsAreNumberedInTheChoosersOrder) {
    const std::vector<std::string> ids = {"S00101", "NOT S00104", "S00108"};
    const std::vector<std::string> faces = {"1", "4", "8"};
    // Rows are numbered from 1 in list order, the "NOT " prefix stays part of the stored id, and
    // the rule "2" is repeated on all three rows. The result is -1 when rows were written.
    EXPECT_EQ(GFun_AddConditionContentRows("N00010", ids, ids, faces, "2"), -1);
    EXPECT_EQ(Rows("SELECT 內容流水號, 內容編號, 內容哪一面, 組合規則 FROM sysa037 WHERE 條件編號='N00010' ORDER BY 1"),
              (Table{{"1", "S00101", "1", "2"}, {"2", "NOT S00104", "4", "2"}, {"3", "S00108", "8", "2"}}));
    // An empty first list gives 0 and no rows, even though the other two lists are filled.
    EXPECT_EQ(GFun_AddConditionContentRows("N00011", {}, ids, faces, "1"), 0);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysa037 WHERE 條件編號='N00011'"), "0");
}

}  // namespace
}  // namespace qv::conditions
