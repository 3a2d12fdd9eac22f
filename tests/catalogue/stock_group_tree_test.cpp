// The stock-group folder trees on the sample database: the system, member and user trees, and a small
// user tree made for the test with a cycle, codes in two letter cases and a quote.
#include "catalogue/stock_group_tree.h"

#include <gtest/gtest.h>

#include "catalogue/well_known_views.h"
#include "foundation/request_context.h"
#include "translator_database.h"

namespace qv::catalogue::testing {
namespace {

using StockGroupTreeTest = TranslatorDatabase;

TEST_F(StockGroupTreeTest, GroupCodesListTheFolderAndEveryFolderBelowIt) {
    const struct {
        const char* id;
        const char* kind;
        const char* codes;
    } cases[] = {
        {"1", "S", "'1101','1216','2330','3105','6488','2454'"},  // 3105 of the grandchild counts once
        {"2", "S", "'2330','3105','6488','2454'"},
        {" 3 ", "S", "'2454','3105'"},
        {"4", "S", "'2882'"},
        {"5", "S", "''"},          // no such folder among the system groups
        {"5", "M", "'2317','2603'"},
        {"1", "U", "'1101','1216','2330','3105','6488','2454'"},  // the user's copy of the system groups
        {"1", "u", "''"},          // kinds are compared exactly
        {"1", "", "''"},
        {"", "S", "''"},
    };
    for (const auto& c : cases) EXPECT_EQ(FunStr_GroupCodes(c.id, c.kind), c.codes) << c.id << "/" << c.kind;
}

TEST_F(StockGroupTreeTest, GroupCodesLeaveTheThreadsTreeStateAsTheyFoundIt) {
    GroupTree().GroupFolderTable = "kept_folders";
    FunStr_GroupCodes("1", "S");
    EXPECT_EQ(GroupTree().GroupFolderTable, "kept_folders");
    EXPECT_FALSE(GroupTree().GroupRowsLoaded);
    EXPECT_TRUE(GroupTree().GroupNodes.empty());
}

class BrokenUserTreeTest : public TranslatorDatabase {
protected:
    void SetUp() override {
        TranslatorDatabase::SetUp();
        foundation::Context().ComputerName = "TT";
        Rows("CREATE TABLE TT_sysgroupmain (代號 int NOT NULL, 名稱 nvarchar(50) NULL, 上層ID int NULL)\n"
             "CREATE TABLE TT_sysgroupsecond (所屬ID int NOT NULL, 股票代號 nvarchar(50) NOT NULL)\n"
             "INSERT INTO TT_sysgroupmain VALUES (1, N'甲', 3)\n"
             "INSERT INTO TT_sysgroupmain VALUES (2, N'乙', 1)\n"
             "INSERT INTO TT_sysgroupmain VALUES (3, N'丙', 2)\n"
             "INSERT INTO TT_sysgroupmain VALUES (4, N'丁', 2)\n"
             "INSERT INTO TT_sysgroupmain VALUES (5, N'空', 0)\n"
             "INSERT INTO TT_sysgroupsecond VALUES (1, N'abc')\n"
             "INSERT INTO TT_sysgroupsecond VALUES (2, N'ABC')\n"
             "INSERT INTO TT_sysgroupsecond VALUES (2, N'o''k')\n"
             "INSERT INTO TT_sysgroupsecond VALUES (3, N'x1')\n"
             "INSERT INTO TT_sysgroupsecond VALUES (4, N'x2')\n"
             "INSERT INTO TT_sysgroupsecond VALUES (4, N'x2 ')");
    }
    void TearDown() override {
        Rows("DROP TABLE TT_sysgroupmain\nDROP TABLE TT_sysgroupsecond");
        TranslatorDatabase::TearDown();
    }
};

TEST_F(BrokenUserTreeTest, ACycleIsWalkedOnceAndQuotesAreDoubled) {
    // 1 → 2 → 3 → 1 is a cycle; 4 hangs below 2. "ABC" repeats "abc" in another letter case.
    EXPECT_EQ(FunStr_GroupCodes("1", "U"), "'abc','o''k','x1','x2'");
    EXPECT_EQ(FunStr_GroupCodes("5", "U"), "''");  // a folder without members or sub-folders
}

TEST_F(BrokenUserTreeTest, NodesAnswerForTheWholeTree) {
    GroupTree().GroupFolderTable = "[TT_sysgroupmain]";
    GroupTree().GroupMemberTable = "[TT_sysgroupsecond]";
    Sub_LoadGroupTree();
    ASSERT_EQ(GroupTree().GroupNodes.size(), 5u);
    ClassGroup& node = *GroupTree().GroupNodes.back();  // any node answers
    EXPECT_EQ(GroupTree().GroupNodes.front()->UpId(), "0");  // ordered by parent
    EXPECT_EQ(GroupTree().GroupNodes.front()->IdName(), "空");
    EXPECT_EQ(node.GetSubStock("2"), "ABC,o'k");
    EXPECT_EQ(node.GetSubStock("4"), "x2,x2");  // repeats kept; codes were trimmed on loading
    EXPECT_EQ(node.GetSubForders("2"), "3,4");
    EXPECT_EQ(node.GetAllSubForder("2"), "3,1,2,4");  // depth first; the cycle ends where it began
    EXPECT_EQ(node.GetAllSubForder("4"), "");
    EXPECT_EQ(node.GetAllSubStock("2"), "ABC,o'k,x1,x2");
    EXPECT_TRUE(GroupTree().GroupRowsLoaded);
}

}  // namespace
}  // namespace qv::catalogue::testing
