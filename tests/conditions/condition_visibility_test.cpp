/*
 * Checks the SQL text that decides which saved conditions a computer may list, first as text and
 * then by running it. VisibilityText needs no rows: it sets the computer and admin names in the
 * context and expects to find them in the owner and hiding clauses. ConditionLists runs the same
 * statements on the test database and looks for known ids. The list statement embeds the
 * visibility filter, so a change to the filter shows in both halves.
 */
#include "conditions/condition_visibility.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "column_values.h"
#include "conditions/condition_lists.h"
#include "conditions_database.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/system/thread_state.h"

namespace qv::conditions {
namespace {

using testing::ColumnOf;
using testing::Holds;

// The part that follows the owner tests. A condition with display flag '1' is shown unless its
// hiding list names this computer. With flag '2' its unlocking list must name the computer as
// well. A null hiding list hides it nowhere, and needs its own test because NOT LIKE on null is
// not true. The backslashes round the name keep PC1 from matching PC11.
const std::string kVisibleOnPc1 =
    " And ((sysclece.條件自訂是否顯示='1' and (sysclece.條件自訂不顯示之電腦名稱 not like '%\\PC1\\%' or "
    "sysclece.條件自訂不顯示之電腦名稱 is null)) or (sysclece.條件自訂是否顯示='2' and sysclece.條件解密之電腦名稱 "
    "like '%\\PC1\\%' and (sysclece.條件自訂不顯示之電腦名稱 not like '%\\PC1\\%' or sysclece.條件自訂不顯示之電腦名稱 "
    "is null)))";

class VisibilityText : public ::testing::Test {
protected:
    VisibilityText() {
        // Must agree with the name written into kVisibleOnPc1.
        foundation::Context().ComputerName = "PC1";
        foundation::Context().AdminName = "\\管理者";
    }
    ~VisibilityText() override { ResetThreadState(); }
};

TEST_F(VisibilityText, FullScopeListTestsEachScopeWithItsOwnerThenThisComputer) {
    // System conditions are owned by the scope text itself, user conditions by the computer name,
    // and admin conditions by AdminName, which the fixture sets to the same text as the scope.
    EXPECT_EQ(FunStr_ConditionVisibilityFilter(kAllScopes),
              "((sysclece.權限='\\系統的' and sysclece.使用者名稱='\\系統的') or (sysclece.權限='\\管理者' and "
              "sysclece.使用者名稱='\\管理者') or (sysclece.權限='\\使用者' and sysclece.使用者名稱='PC1'))" +
                  kVisibleOnPc1);
}

TEST_F(VisibilityText, ScopeListsOfOneScopeAndOfAnUnknownScope) {
    struct Case {
        const char* scopes;
        std::string owners;
    };
    // A scope outside the three known ones is tested without an owner. Several scopes are joined
    // with or inside one pair of brackets, so the And that follows applies to all of them. A quote
    // in a scope is doubled.
    const Case cases[] = {
        {"\\使用者", "((sysclece.權限='\\使用者' and sysclece.使用者名稱='PC1'))"},
        {"\\暫存的", "(sysclece.權限='\\暫存的')"},
        {"\\系統的,\\暫存的",
         "((sysclece.權限='\\系統的' and sysclece.使用者名稱='\\系統的') or sysclece.權限='\\暫存的')"},
        {"O'K", "(sysclece.權限='O''K')"},
    };
    for (const Case& c : cases) EXPECT_EQ(FunStr_ConditionVisibilityFilter(c.scopes), c.owners + kVisibleOnPc1);
}

TEST_F(VisibilityText, ComputerNameIsMatchedLiterallyAndQuoted) {
    // The name holds every character that needs care. The equality test only doubles the quote.
    // The LIKE pattern also wraps _, % and [ in brackets, so that PC_1 does not match PCX1; the
    // closing ] needs nothing.
    foundation::Context().ComputerName = "PC_1%[X]'";
    const std::string filter = FunStr_ConditionVisibilityFilter("\\使用者");
    EXPECT_NE(filter.find("sysclece.使用者名稱='PC_1%[X]'''"), std::string::npos) << filter;
    EXPECT_NE(filter.find("not like '%\\PC[_]1[%][[]X]''\\%'"), std::string::npos) << filter;
    EXPECT_EQ(filter.find("like '%\\PC_1"), std::string::npos) << filter;
}

TEST_F(VisibilityText, AskedAgainAfterTheNamesChangeTestsTheNewNames) {
    const std::string first = FunStr_ConditionVisibilityFilter(kAllScopes);
    // The same names must give the same text, and the steps below change one name at a time. A
    // filter kept from an earlier call may be reused only while both names are unchanged.
    EXPECT_EQ(FunStr_ConditionVisibilityFilter(kAllScopes), first);
    foundation::Context().AdminName = "boss";
    const std::string admin = FunStr_ConditionVisibilityFilter(kAllScopes);
    EXPECT_NE(admin.find("sysclece.使用者名稱='boss'"), std::string::npos) << admin;
    foundation::Context().ComputerName = "PC2";
    const std::string computer = FunStr_ConditionVisibilityFilter(kAllScopes);
    EXPECT_NE(computer.find("sysclece.使用者名稱='PC2'"), std::string::npos) << computer;
    EXPECT_NE(computer.find("not like '%\\PC2\\%'"), std::string::npos) << computer;
    EXPECT_EQ(computer.find("PC1"), std::string::npos) << computer;
    const std::string one_scope = FunStr_ConditionVisibilityFilter("\\使用者");
    // rfind with position 0 tests whether the text starts with this clause.
    EXPECT_EQ(one_scope.rfind("((sysclece.權限='\\使用者' and sysclece.使用者名稱='PC2')) And ", 0), 0u) << one_scope;
}

TEST_F(VisibilityText, ListOrdersChosenByTheFirstFiveCharacters) {
    catalogue::Views().View_A036 = "sysdisher";
    struct Case {
        const char* order;
        const char* tail;
    };
    // Only the first five characters count, so 按時間排序後再按名稱 sorts by time, while 按筆 is too short to
    // match and falls to the default order. ISNULL turns an unset colour into 999999999, which
    // puts those rows after the coloured ones.
    const Case cases[] = {
        {"按筆劃排序", " ORDER BY 條件名稱"},
        {"按時間排序", " ORDER BY 條件更新時間 desc"},
        {"按時間排序後再按名稱", " ORDER BY 條件更新時間 desc"},
        {"按編號排序", " ORDER BY 權限,ISNULL(文字顏色, 999999999),ISNULL(粗體,0),sysclece.條件編號"},
        {"", " ORDER BY 權限,ISNULL(文字顏色, 999999999),ISNULL(粗體,0),條件名稱"},
        {"按筆", " ORDER BY 權限,ISNULL(文字顏色, 999999999),ISNULL(粗體,0),條件名稱"},
    };
    // The sample "NULL" adds no sample filter, so the order clause follows the visibility filter
    // directly.
    const std::string head =
        " SELECT * FROM sysdisher INNER JOIN sysclece ON sysdisher.條件編號 = sysclece.條件編號  "
        "WHERE sysdisher.哪一面 in ('H','O')  and (" +
        FunStr_ConditionVisibilityFilter(kAllScopes) + ") ";
    for (const Case& c : cases)
        EXPECT_EQ(FunStr_ConditionListSql("sysdisher", "'H','O'", "", "sysclece", kAllScopes, "NULL", c.order),
                  head + c.tail)
            << c.order;
}

TEST_F(VisibilityText, ConceptAndNamedListsJoinTheirTables) {
    const std::string visible = FunStr_ConditionVisibilityFilter(kAllScopes);
    // Face N joins the table K with an outer join, so conditions without a row in it stay in the
    // list. The sample B021 is passed but leaves no trace in the statement.
    EXPECT_EQ(FunStr_ConditionListSql("T", "N", "K", "sysclece", kAllScopes, "B021", "按筆劃排序"),
              " SELECT * FROM T INNER JOIN sysclece ON T.條件編號 = sysclece.條件編號 LEFT OUTER JOIN  K ON T.條件編號 "
              "=  K.編號 WHERE T.哪一面 in ('N')  and (" +
                  visible + ")  ORDER BY 條件名稱");
    // The sample filter puts this view name before its column, so it is set to the same T that is
    // passed as the table. Face 9 uses an inner join on 概念編號 and does apply the sample.
    catalogue::Views().View_A036 = "T";
    EXPECT_EQ(FunStr_ConditionListSql("T", "9", "K", "sysclece", kAllScopes, "B021", "按筆劃排序"),
              " SELECT * FROM T INNER JOIN K ON T.條件編號 = K.概念編號 INNER JOIN sysclece ON T.條件編號 = "
              "sysclece.條件編號 WHERE (T.哪一面='9') and (" +
                  visible + ")  and (T.所屬樣本表='B021')  ORDER BY 條件名稱");
}

TEST_F(VisibilityText, SampleFilterLetsConditionsWithoutSampleThroughForTheGeneralSamples) {
    catalogue::Views().View_A036 = "sysdisher";
    EXPECT_EQ(FunStr_SampleTableFilter(""),
              " AND (sysdisher.所屬樣本表='' OR sysdisher.所屬樣本表='' OR sysdisher.所屬樣本表 is null ) ");
    // A058 and B001 also let through conditions whose sample is empty or null. B021 further down
    // accepts only conditions of exactly that sample.
    EXPECT_EQ(FunStr_SampleTableFilter("A058"),
              " AND (sysdisher.所屬樣本表='A058' OR sysdisher.所屬樣本表='' OR sysdisher.所屬樣本表 is null ) ");
    EXPECT_EQ(FunStr_SampleTableFilter("B001"),
              " AND (sysdisher.所屬樣本表='B001' OR sysdisher.所屬樣本表='' OR sysdisher.所屬樣本表 is null ) ");
    EXPECT_EQ(FunStr_SampleTableFilter("B021"), " and (sysdisher.所屬樣本表='B021') ");
    EXPECT_EQ(FunStr_SampleTableFilter("X'"), " and (sysdisher.所屬樣本表='X''') ");
}

class ConditionLists : public testing::ConditionsDatabase {
protected:
    // The default "NULL" switches the sample filter off, so conditions of every sample are listed
    // as long as they are visible.
    std::vector<std::string> VisibleFieldConditions(const std::string& sample = "NULL") {
        return ColumnOf(FunStr_ConditionListSql(catalogue::Views().View_A036, "'1','2','3'", "", "sysclece", kAllScopes,
                                                sample, ""),
                        "條件編號");
    }
};

TEST_F(ConditionLists, ThisComputerSeesItsScopesMinusHiddenAndUnlistedProtectedOnes) {
    const auto ids = VisibleFieldConditions();
    // S00115 and S00118 belong to particular samples and appear here only because no sample filter
    // is applied.
    for (const char* id : {"S00101", "S00102", "S00103", "S00121", "S00125", "S00128", "S00129", "S00115", "S00118"})
        EXPECT_TRUE(Holds(ids, id)) << id;
    // Hidden here; another computer's; an unknown scope; another computer's protected; protected but hidden.
    for (const char* id : {"S00122", "S00123", "S00124", "S00126", "S00127"}) EXPECT_FALSE(Holds(ids, id)) << id;
}

TEST_F(ConditionLists, AnotherComputerSeesItsOwnAndNotThisOnesPrivateConditions) {
    // The rows are the ones the other tests use and only the name changes. S00122 is hidden on
    // PC01 alone, so it appears now, and S00103 is PC01's own, so it goes.
    foundation::Context().ComputerName = "PC02";
    const auto ids = VisibleFieldConditions();
    for (const char* id : {"S00101", "S00122", "S00123", "S00126", "S00129"}) EXPECT_TRUE(Holds(ids, id)) << id;
    for (const char* id : {"S00103", "S00121", "S00124", "S00127"}) EXPECT_FALSE(Holds(ids, id)) << id;
}

TEST_F(ConditionLists, WildcardsInTheComputerNameWidenNothing) {
    // As a raw LIKE pattern PC0_ would match PC01. That would open S00129 through its unlocking
    // list and hide S00122 through its hiding list, so the two checks cover both directions.
    foundation::Context().ComputerName = "PC0_";
    const auto ids = VisibleFieldConditions();
    EXPECT_FALSE(Holds(ids, "S00129")) << "protected for \\PC01\\PC02\\ only";
    EXPECT_TRUE(Holds(ids, "S00122")) << "hidden on \\PC01\\ only";
}

TEST_F(ConditionLists, SampleFilterOnTheEngine) {
    const auto general = VisibleFieldConditions("B001");
    EXPECT_TRUE(Holds(general, "S00101"));
    EXPECT_FALSE(Holds(general, "S00115"));
    EXPECT_FALSE(Holds(general, "S00118"));
    // The whole list is compared, which shows that conditions without a sample, such as S00101,
    // stay out when a particular sample is asked for.
    EXPECT_EQ(VisibleFieldConditions("A225"), std::vector<std::string>{"S00115"});
    EXPECT_EQ(VisibleFieldConditions("B021"), std::vector<std::string>{"S00118"});
}

TEST_F(ConditionLists, EveryOrderRunsAndSortsAsAsked) {
    const auto list = [&](const std::string& order, const std::string& column) {
        return ColumnOf(FunStr_ConditionListSql(catalogue::Views().View_A036, "'1','2','3'", "", "sysclece", kAllScopes,
                                                "NULL", order),
                        column);
    };
    const auto stamps = list("按時間排序", "條件更新時間");
    ASSERT_FALSE(stamps.empty());
    // Sorted when read backwards means newest first, with equal times allowed.
    EXPECT_TRUE(std::is_sorted(stamps.rbegin(), stamps.rend()));
    // By number: within one scope and style, ascending ids.
    const auto numbered_scopes = list("按編號排序", "權限");
    const auto numbered_colours = list("按編號排序", "文字顏色");
    const auto numbered_ids = list("按編號排序", "條件編號");
    // The three lists come from separate runs and are compared row by row. This works because the
    // order ends in the id, so repeated runs return the rows in the same sequence. Neighbours that
    // differ in scope or colour are passed over, since ids start again in each group.
    for (std::size_t i = 1; i < numbered_ids.size(); ++i) {
        if (numbered_scopes[i] == numbered_scopes[i - 1] && numbered_colours[i] == numbered_colours[i - 1]) {
            EXPECT_LT(numbered_ids[i - 1], numbered_ids[i]);
        }
    }
    // The order may change only the sequence, not the number of rows.
    EXPECT_EQ(list("按筆劃排序", "條件編號").size(), stamps.size());
    // Default: by scope, then coloured rows before rows without colour.
    const auto ids = list("", "條件編號");
    const auto scopes = list("", "權限");
    ASSERT_EQ(ids.size(), scopes.size());
    std::size_t first_system = 0;
    while (first_system < scopes.size() && scopes[first_system] != "\\系統的") ++first_system;
    ASSERT_LT(first_system, ids.size());
    // The first row of the system scope must be the coloured S00125, because rows without a colour
    // sort as 999999999.
    EXPECT_EQ(ids[first_system], "S00125");
}

TEST_F(ConditionLists, IndexCompilationCodesListTheirSavedConditions) {
    // Both strings are filled in by the call. The source starts with a known text so that a call
    // that leaves it alone can be recognised.
    std::string source = "unchanged", table;
    FunStr_ConditionCodeList("B021", source, table);
    EXPECT_EQ(table, "[指數彙編代號表]");
    // The source is a bracketed subquery and the table name serves as its alias. SQL Server
    // accepts ORDER BY inside a subquery only together with TOP, so TOP 100 PERCENT must stay.
    EXPECT_EQ(source,
              "( SELECT  TOP 100 PERCENT sysdisher.條件編號 as 代號,sysclece.條件名稱 as 名稱 FROM sysdisher INNER "
              "JOIN sysclece ON sysdisher.條件編號 = sysclece.條件編號  WHERE sysdisher.哪一面 in ('H')  and (" +
                  FunStr_ConditionVisibilityFilter(kAllScopes) +
                  ")  ORDER BY 權限,ISNULL(文字顏色, 999999999),ISNULL(粗體,0),條件名稱)");
    // The outer ORDER BY is needed for a fixed sequence, since the one inside the subquery does
    // not guarantee the order of the result.
    EXPECT_EQ(ColumnOf("SELECT 代號 FROM " + source + " " + table + " ORDER BY 代號", "代號"),
              (std::vector<std::string>{"S00130", "S00131", "S00133"}));
    FunStr_ConditionCodeList("B022", source, table);
    EXPECT_NE(source.find("哪一面 in ('O')"), std::string::npos);
    EXPECT_EQ(ColumnOf("SELECT 代號 FROM " + source + " " + table + " ORDER BY 代號", "代號"),
              (std::vector<std::string>{"S00132", "S00134"}));
    FunStr_ConditionCodeList("B050", source, table);
    EXPECT_NE(source.find("哪一面 in ('B')"), std::string::npos);
}

TEST_F(ConditionLists, OtherCodesNameTheirAllCodesSampleAndLeaveTheSourceAlone) {
    std::string source = "unchanged", table;
    FunStr_ConditionCodeList("B048", source, table);
    // These codes have a table or view of their own, so only the table name is filled in. An
    // unknown code gives an empty name.
    EXPECT_EQ(table, "sysb048");
    FunStr_ConditionCodeList("A225", source, table);
    EXPECT_EQ(table, catalogue::FunStr_TableDefViewName("A225"));
    FunStr_ConditionCodeList("NOPE", source, table);
    EXPECT_EQ(table, "");
    EXPECT_EQ(source, "unchanged");
}

TEST_F(ConditionLists, ValidConditionIdKeepsAnExistingIdOrFallsBackWithinTheScopes) {
    // The last argument decides what happens when the id is not found within the faces and sample:
    // 0 gives an empty answer, -1 takes the first visible condition of the list.
    EXPECT_EQ(GFunStr_ValidConditionId("S00101", "'1'", "", 0), "S00101");
    EXPECT_EQ(GFunStr_ValidConditionId("S00115", "'1'", "B001", 0), "");  // another sample's condition
    EXPECT_EQ(GFunStr_ValidConditionId("NOSUCH", "'D'", "", 0), "");
    EXPECT_EQ(GFunStr_ValidConditionId("NOSUCH", "'D'", "", -1), "S00120");
    // The first concept by name is another computer's (他 has the fewest strokes); it is out of scope.
    EXPECT_EQ(GFunStr_ValidConditionId("NOSUCH", "'9'", "", -1), "S00202");
    // The quote and bracket in the id are escaped, so the query runs and simply finds nothing.
    EXPECT_EQ(GFunStr_ValidConditionId("S0'1]", "'9'", "", 0), "");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk);
    // The face list goes into the statement as it stands, so its open quote makes the query fail.
    // The answer is empty as for an unknown id, and only QueryOk tells the two apart.
    EXPECT_EQ(GFunStr_ValidConditionId("NOSUCH", "'no such face", "", -1), "");
    EXPECT_FALSE(foundation::QueryRunner().QueryOk);
}

}  // namespace
}  // namespace qv::conditions
