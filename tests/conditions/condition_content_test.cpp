/*
 * Tests how a condition's content becomes SQL and is then loaded. A face code with a saved id
 * gives a select on the table of that face, while faces T1, T5 and T6 turn inline text into
 * literal rows. The text tests compare the output of FunStr_ConditionContentSql exactly, and the
 * load tests run GFunRs_LoadConditionContent on the seeded database. Loading concept faces also
 * resets the shared TempTableCounter, so tests give it a non-zero value first.
 */
#include "conditions/condition_content.h"

#include <gtest/gtest.h>

#include "catalogue/well_known_views.h"
#include "column_values.h"
#include "conditions/score_table_counter.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "support/error_number.h"

namespace qv::conditions {
namespace {

using testing::ColumnOf;

// Limits concepts to those PC01 may see: the system's, the administrator's and PC01's own. The
// expected texts of faces 5, 6, T5 and T6 share it, so a change of the visibility rule has to be
// made here as well.
const std::string kConceptsOfPc01 =
    " INNER JOIN (SELECT * FROM sysa031 LEFT OUTER JOIN sysclece  ON sysa031.概念編號=sysclece.條件編號 WHERE "
    "(sysclece.權限='\\系統的' OR (sysclece.權限='\\管理者' and sysclece.使用者名稱='\\管理者') OR "
    "(sysclece.權限='\\使用者' and sysclece.使用者名稱='PC01'))) as [2] ON [1].概念編號=[2].概念編號";

class ConditionContent : public testing::ConditionsDatabase {};

TEST_F(ConditionContent, SavedContentIsReadFromTheTableOfItsFace) {
    struct Case {
        const char* face;
        std::string sql;
    };
    // Faces 0 and M share sysa037, and D and t read the main row alone. Case matters: T reads
    // sysa082, t does not.
    const Case cases[] = {
        {"0",
         "SELECT * FROM sysa037 left outer join sysdisher on sysa037.條件編號=sysdisher.條件編號 WHERE "
         "(sysa037.條件編號 = 'S0''1') order by sysa037.內容流水號"},
        {"M",
         "SELECT * FROM sysa037 left outer join sysdisher on sysa037.條件編號=sysdisher.條件編號 WHERE "
         "(sysa037.條件編號 = 'S0''1') order by sysa037.內容流水號"},
        {"T",
         "SELECT * From sysa082 left outer join sysdisher on sysa082.條件編號=sysdisher.條件編號 WHERE "
         "(sysa082.條件編號='S0''1') order by 內容編號"},
        {"F",
         "SELECT * From sysa033 left outer join sysdisher on sysa033.條件編號=sysdisher.條件編號 WHERE "
         "(sysa033.條件編號='S0''1') order by 內容編號"},
        {"5", "SELECT * FROM (SELECT * From sysa035 WHERE (sysa035.條件編號='S0''1')) as [1] " + kConceptsOfPc01 +
                  " left outer join sysdisher on [1].條件編號=sysdisher.條件編號 order by [1].內容編號"},
        {"6", "SELECT * FROM (SELECT * From sysa034 WHERE (sysa034.條件編號='S0''1')) as [1] " + kConceptsOfPc01 +
                  " left outer join sysdisher on [1].條件編號=sysdisher.條件編號 order by [1].內容編號"},
        {"E",
         "SELECT * From sysa032 M left outer join sysdisher D on M.條件編號= D.條件編號 WHERE (M.條件編號='S0''1') "
         "order by M.內容編號 "},
        {"I",
         "SELECT * FROM sysa069 left outer join sysdisher on sysa069.條件編號=sysdisher.條件編號 WHERE "
         "(sysa069.條件編號 = 'S0''1') order by sysa069.內容編號"},
        {"D", "SELECT * FROM sysdisher WHERE (sysdisher.條件編號 = 'S0''1')  "},
        {"t", "SELECT * FROM sysdisher WHERE (sysdisher.條件編號 = 'S0''1')  "},
    };
    // The id S0'1 carries a quote to show that it is doubled inside the literal, giving 'S0''1' in
    // each text.
    for (const Case& c : cases) EXPECT_EQ(FunStr_ConditionContentSql(c.face, "S0'1", ""), c.sql) << c.face;
    // The NOT prefix and the blanks around the id are stripped before the lookup, so " NOT S00120
    // " searches for S00120.
    EXPECT_EQ(FunStr_ConditionContentSql("D", " NOT S00120 ", ""),
              "SELECT * FROM sysdisher WHERE (sysdisher.條件編號 = 'S00120')  ");
}

// In the inline text @=@ parts a column name from its values, @;@ parts columns, | parts the
// values of successive rows and @|@ parts groups of rows. So 甲@=@a|c@;@乙@=@b|d gives the rows (a,
// b) and (c, d), joined by union.
TEST_F(ConditionContent, InlineTextBecomesOneLiteralSelectPerRow) {
    struct Case {
        const char* text;
        const char* sql;
    };
    // The empty 設定範圍 column is added only when that word is nowhere in the text, so the fifth
    // case, which has it inside a value, gets none. In the fourth case 甲 has a single value, so
    // one row results and 2 and 3 do not appear. The last case doubles the quote in both value and
    // name, and the closing bracket in the name.
    const Case cases[] = {
        {"甲@=@a@;@乙@=@b",
         " select 'a' as [甲],'b' as [乙], 'B001' as [所屬樣本表],'' as [事件提示所選代號],'' as [設定範圍] "},
        {"甲@=@a|c@;@乙@=@b|d",
         " select 'a' as [甲],'b' as [乙], 'B001' as [所屬樣本表],'' as [事件提示所選代號],'' as [設定範圍]  union "
         " select 'c' as [甲],'d' as [乙], 'B001' as [所屬樣本表],'' as [事件提示所選代號],'' as [設定範圍] "},
        {"甲@=@a@|@乙@=@",
         " select 'a' as [甲], 'B001' as [所屬樣本表],'' as [事件提示所選代號],'' as [設定範圍]  union  select '' as "
         "[乙], 'B001' as [所屬樣本表],'' as [事件提示所選代號],'' as [設定範圍] "},
        {"甲@=@a@;@設定範圍@=@1|2|3",
         " select 'a' as [甲],'1' as [設定範圍], 'B001' as [所屬樣本表],'' as [事件提示所選代號]"},
        {"甲@=@含設定範圍字樣", " select '含設定範圍字樣' as [甲], 'B001' as [所屬樣本表],'' as [事件提示所選代號]"},
        {"O'K]@=@x'y", " select 'x''y' as [O''K]]], 'B001' as [所屬樣本表],'' as [事件提示所選代號],'' as [設定範圍] "},
    };
    for (const Case& c : cases) EXPECT_EQ(FunStr_ConditionContentSql("T1", c.text, "B001"), c.sql) << c.text;
    // Empty text gives no statement at all, not a select holding just the added columns.
    EXPECT_EQ(FunStr_ConditionContentSql("T1", "", "B001"), "");
}

TEST_F(ConditionContent, ConceptCodesWrapTheInlineRowsInTheVisibleConcepts) {
    // The inner rows come from FunStr_InlineContentUnion itself, so this test pins down only the
    // wrapping. Unlike saved faces 5 and 6, the inline form has no join to sysdisher.
    const std::string rows = FunStr_InlineContentUnion("概念編號@=@S00201@;@內容編號@=@1", "");
    EXPECT_EQ(FunStr_ConditionContentSql("T5", "概念編號@=@S00201@;@內容編號@=@1", ""),
              "SELECT * FROM (" + rows + ") as [1] " + kConceptsOfPc01 + " order by [1].內容編號");
    EXPECT_EQ(FunStr_ConditionContentSql("T6", "概念編號@=@S00201@;@內容編號@=@1", ""),
              "SELECT * FROM (" + rows + ") as [1] " + kConceptsOfPc01 + " order by [1].內容編號");
}

// Error 9 is Visual Basic's subscript out of range. The texts reach it by a column without @=@, by
// a later column with fewer values than the first, and by an empty group at the start, middle or
// end.
TEST_F(ConditionContent, MalformedInlineTextRaisesBeforeAnyQuery) {
    for (const char* text :
         {"甲", "甲@=@a|b@;@乙@=@c", "甲@=@a@|@", "@|@甲@=@a", "甲@=@a@;@乙", "甲@=@a@|@@|@乙@=@b"}) {
        foundation::QueryRunner().QueryOk = true;
        EXPECT_EQ(qv::testing::ErrorNumberOf([&] { GFunRs_LoadConditionContent("T1", text, ""); }), 9) << text;
    }
}

TEST_F(ConditionContent, SavedContentRowsComeBackInOrder) {
    const std::string faces_and_ids[][2] = {{"1", "S00101"}, {"0", "S00111"}, {"7", "S00107"},
                                            {"I", "S00109"}, {"T", "S00110"}, {"6", "S00106"}};
    // Each count belongs to the pair at the same index, and the loop length is taken from here, so
    // a new pair needs a count too.
    const std::size_t counts[] = {1, 2, 1, 1, 2, 1};
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        auto rows = GFunRs_LoadConditionContent(faces_and_ids[i][0], faces_and_ids[i][1], "");
        ASSERT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError;
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->RecordCount(), long(counts[i])) << faces_and_ids[i][1];
        EXPECT_EQ(rows->Fields("哪一面").Value().Str(), faces_and_ids[i][0]);
    }
    auto members = GFunRs_LoadConditionContent("0", "S00111", "");
    EXPECT_EQ(members->Fields("內容編號").Value().Str(), "S00101");
    members->MoveNext();
    // The stored member keeps its NOT prefix; stripping applies to the id passed in, not to the
    // content that comes back.
    EXPECT_EQ(members->Fields("內容編號").Value().Str(), "NOT S00104");
}

TEST_F(ConditionContent, ConceptWeightsKeepOnlyVisibleConceptsAndResetTheScoreCounter) {
    TempTableCounter() = 7;
    const auto concepts = ColumnOf(FunStr_ConditionContentSql("6", "S00106", ""), "概念編號");
    // Building and running the text leaves the counter at 7; it is the load below that sets it to
    // 0.
    EXPECT_EQ(TempTableCounter(), 7);
    EXPECT_EQ(concepts.size(), 1u);
    auto rows = GFunRs_LoadConditionContent("5", "S00105", "");
    EXPECT_EQ(TempTableCounter(), 0);
    ASSERT_TRUE(rows);
    std::vector<std::string> seen;
    for (; !rows->Eof(); rows->MoveNext()) seen.push_back(rows->Fields("概念編號").Value().Str());
    // S00201 has two fields, S00202 is the administrator's, S00203 belongs to PC02 and is left out.
    EXPECT_EQ(seen, (std::vector<std::string>{"S00201", "S00201", "S00202"}));
}

TEST_F(ConditionContent, OtherFacesReadTheMainRowOfTheBareId) {
    // The face asked for is t but the row found is stored as T: this lookup goes by id alone and
    // does not filter on the face.
    auto row = GFunRs_LoadConditionContent("t", "NOT S00110 ", "");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->Fields("哪一面").Value().Str(), "T");
}

TEST_F(ConditionContent, InlineRowsRunOnTheEngine) {
    // The first group gives (a, 1) and (b, 2), the second (c, 3). Union drops duplicates, so the
    // rows have to differ for all three to come back.
    auto rows = GFunRs_LoadConditionContent("T1", "甲@=@a|b@;@乙@=@1|2@|@甲@=@c@;@乙@=@3", "B001");
    ASSERT_TRUE(rows) << foundation::QueryRunner().LastQueryError;
    EXPECT_EQ(rows->RecordCount(), 3);
    EXPECT_EQ(rows->Fields("所屬樣本表").Value().Str(), "B001");
    TempTableCounter() = 3;
    auto concepts =
        GFunRs_LoadConditionContent("T5", "概念編號@=@S00201|S00203@;@內容編號@=@1|2@;@概念強弱比重(%)@=@60|40", "");
    ASSERT_TRUE(concepts) << foundation::QueryRunner().LastQueryError;
    EXPECT_EQ(TempTableCounter(), 0);
    EXPECT_EQ(concepts->RecordCount(), 2);  // S00201's two fields; PC02's concept is not visible here
}

TEST_F(ConditionContent, EmptyInlineTextRunsNoRows) {
    // Empty text fails quietly, with QueryOk false and no recordset, where malformed text raises
    // an error.
    auto rows = GFunRs_LoadConditionContent("T1", "", "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
    EXPECT_FALSE(rows);
}

}  // namespace
}  // namespace qv::conditions
