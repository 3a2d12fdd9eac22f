// The saved conditions of the sample database read back through the content readers, face by face.
#include <gtest/gtest.h>

#include "column_values.h"
#include "conditions/condition_content.h"
#include "conditions_database.h"
#include "foundation/cipher.h"
#include "foundation/query_runner.h"

namespace qv::conditions {
namespace {

class SampleConditions : public testing::ConditionsDatabase {};

TEST_F(SampleConditions, EveryFaceHasAConditionWhoseContentLoads) {
    const auto faces = testing::ColumnOf("SELECT DISTINCT 哪一面 FROM sysdisher", "哪一面");
    for (const char* face : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "E", "F", "I", "J", "T", "D", "9", "H", "O"})
        EXPECT_TRUE(testing::Holds(faces, face)) << face;
    const auto ids = testing::ColumnOf(
        "SELECT sysdisher.條件編號 FROM sysdisher INNER JOIN sysclece ON sysdisher.條件編號 = sysclece.條件編號 "
        "WHERE sysdisher.哪一面 NOT IN ('D', '9', 'H', 'O') AND sysclece.權限 <> '\\暫存的' AND "
        "(sysclece.權限 <> '\\使用者' OR sysclece.使用者名稱 = 'PC01')",
        "條件編號");
    ASSERT_GT(ids.size(), 20u);
    for (const std::string& id : ids) {
        const std::string face = Value("SELECT 哪一面 FROM sysdisher WHERE 條件編號 = '" + id + "'");
        auto rows = GFunRs_LoadConditionContent(face, id, "");
        ASSERT_TRUE(rows) << id << " " << foundation::QueryRunner().LastQueryError;
        EXPECT_FALSE(rows->Eof()) << id << " of face " << face << " has no content";
    }
}

TEST_F(SampleConditions, PasswordsAreStoredEnciphered) {
    const std::pair<const char*, const char*> passwords[] = {
        {"S00121", "1234"}, {"S00126", "5678"}, {"S00129", "admin"}};
    for (const auto& [id, plain] : passwords) {
        const std::string stored = Value(std::string("SELECT 條件密碼 FROM sysclece WHERE 條件編號 = '") + id + "'");
        EXPECT_NE(stored, plain);
        std::int16_t key = 0;
        EXPECT_EQ(foundation::Crypt().Fun解密(stored, key), plain) << id;
    }
}

TEST_F(SampleConditions, AdvancedQueriesOfEveryViewModeKeepTheirTablesAndFieldsEnciphered) {
    EXPECT_EQ(testing::ColumnOf("SELECT DISTINCT CAST(檢視方式 AS nvarchar(2)) AS 檢視方式 FROM sysa042 ORDER BY 1",
                                "檢視方式"),
              (std::vector<std::string>{"1", "2", "7"}));
    std::int16_t key = 0;
    auto& cipher = foundation::Crypt();
    EXPECT_EQ(cipher.Fun解密(Value("SELECT AllFields FROM sysa042 WHERE 編號 = 'S00301'"), key),
              "收盤價,漲幅(%),單月營收(千)");
    EXPECT_EQ(cipher.Fun解密(Value("SELECT AllQvMenuIDs FROM sysa042 WHERE 編號 = 'S00301'"), key), "M002,M002,M009");
    EXPECT_EQ(cipher.Fun解密(Value("SELECT SelectQvMenuID FROM sysa042 WHERE 編號 = 'S00302'"), key), "M009|M009");
    EXPECT_EQ(cipher.Fun解密(Value("SELECT MainTable FROM sysa042 WHERE 編號 = 'S00303'"), key), "M002");
    // Every report has its header; the two of the same name belong to two computers.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysa042 INNER JOIN sysclece ON sysa042.編號 = sysclece.條件編號"),
              Value("SELECT COUNT(*) FROM sysa042"));
    EXPECT_EQ(Rows("SELECT 使用者名稱 FROM sysclece WHERE 條件名稱 = '上櫃收盤一覽' ORDER BY 1"),
              (std::vector<std::vector<std::string>>{{"PC01"}, {"PC02"}}));
}

}  // namespace
}  // namespace qv::conditions
