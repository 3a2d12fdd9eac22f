/*
 * Checks how FunStr_CodeName turns a sample-code text into the display name of what it selects.
 * One table of cases covers fixed names, folders, saved conditions and unknown codes over a seeded
 * database; a second test closes the connection first.
 */
#include "conditions/code_names.h"

#include <gtest/gtest.h>

#include "conditions_database.h"
#include "foundation/query_runner.h"

namespace qv::conditions::testing {
namespace {

using CodeNames = ConditionsDatabase;

TEST_F(CodeNames, NamesEveryKindOfSampleCode) {
    // S09003 and S09004 differ only in name and owner, PC01 against PC02, so the cases below can
    // tell a visible condition from a hidden one.
    Run("update [PC01_sysgroupmain] set 名稱=N'我的產業' where 代號=1"
        " insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱) values"
        " ('S09001', N'系統動態', '\\系統的', '\\系統的'), ('S09002', N'管理者概念', '\\管理者', '\\管理者'),"
        " ('S09003', N'我的條件', '\\使用者', 'PC01'), ('S09004', N'別人的條件', '\\使用者', 'PC02')");
    struct Case {
        std::string code, expected;
    } cases[] = {
        {"代號,1", "所有上市一般板股"},
        {"代號-2", "所有上櫃股"},
        {"代號:Y1", "所有上市創新板股"},
        {"代號 權證", "所有權證"},
        {"代號,指數", "所有指數"},
        {"代號,TWA00", "加權指數"},  // read from the market and industry names
        {"代號,ZZZ", ""},
        {"產業S2", "半導體"},    // the system folders
        {"產業M5", "會員精選"},  // the members' folders
        {"產業U1", "我的產業"},  // this computer's own copy
        {"產業S99", ""},
        {"動態,S09001", "系統動態"},
        {"概念,S09002", "管理者概念"},
        {"特殊HS09003", "我的條件"},
        {"動態,S09004", ""},          // another computer's condition is not seen
        {"特殊,S00101", "營收成長"},  // the saved-condition sample
        {"一般....A0592330", "半導體甲"},
        {"一般....A0599999", ""},
        {"其他,1", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FunStr_CodeName(c.code), c.expected) << c.code;
}

// With the connection closed, a fixed name still comes back, while a saved condition's code gives
// an empty string instead of an error.
TEST_F(CodeNames, FixedNamesNeedNoDatabase) {
    foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
    EXPECT_EQ(FunStr_CodeName("代號,2"), "所有上櫃股");
    EXPECT_EQ(FunStr_CodeName("動態,S00130"), "");
}

}  // namespace
}  // namespace qv::conditions::testing
