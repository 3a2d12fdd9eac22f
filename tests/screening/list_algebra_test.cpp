// AND, OR and NOT of code lists on the embedded sample database, and the removal of shared codes.
#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "conditions_database.h"
#include "screening/list_algebra.h"
#include "screening/screening_failure.h"

namespace qv::screening {
namespace {

// Checks how two code lists are combined, complemented and stripped of shared codes, where a list
// is text such as '1101','2330'. Combining and complementing may answer straight from the text or
// query the code table, and the two paths differ: query results come back in code order and hold
// only codes of that table. The group sample in SampleMembers is shared state that decides which
// path is taken, so tests set it before the call. A failed query must throw, because an empty list
// is a valid answer.
class ListAlgebra : public conditions::testing::ConditionsDatabase {
protected:
    // Every code of `sql`'s first column as a code list.
    std::string Codes(const std::string& sql) {
        std::string list;
        // The first code opens with a quote alone and later ones with a comma and quote, giving
        // 'A','B' without a leading comma.
        for (const auto& row : Rows(sql)) list += (list.empty() ? "'" : ",'") + row[0] + "'";
        return list;
    }
    std::string AllCodes() { return Codes("SELECT 股票代號 FROM sysindicall WHERE 股票代號 <> '' ORDER BY 股票代號"); }
};

TEST_F(ListAlgebra, ListsThatNeedNoQueryAreAnsweredAsTheyAre) {
    catalogue::SampleMembers().GroupSampleSource = "'1101','2330','2454'";
    const std::string whole = "'1101','2330','2454'";
    const std::string list = "'9999','1101'";  // unsorted, and a code no table holds: no SQL touches it
    struct Case {
        const char* rule;
        std::int16_t position;
        std::string newer, earlier, expected;
    };
    // Rule "2" is AND and "1" is OR. At position 0 the newer list stands alone. Later, an empty
    // list empties an AND and leaves an OR unchanged, while the whole sample leaves an AND
    // unchanged and absorbs an OR. The missing table name proves that these answers need no join.
    const Case cases[] = {{"2", 0, "", list, ""},       {"1", 0, list, "", list},     {"2", 1, "", list, ""},
                          {"1", 1, "", list, list},     {"2", 1, whole, list, list},  {"1", 1, whole, list, whole},
                          {"2", 1, list, "", ""},       {"1", 1, list, "", list},     {"2", 1, list, whole, list},
                          {"1", 1, list, whole, whole}, {"而且", 1, "", list, list},  {"0", 1, "", list, list},
                          {"", 1, list, "", list},      {"2", 3, whole, whole, whole}};
    for (const Case& c : cases)
        EXPECT_EQ(FunStr_CombineTwoLists(c.rule, c.position, c.newer, c.earlier, "股票代號", "", "no_such_table"),
                  c.expected)
            << c.rule << " " << c.position << " [" << c.newer << "] [" << c.earlier << "]";
}

TEST_F(ListAlgebra, AndKeepsTheCodesOfBothListsAndOrThoseOfEitherInCodeOrder) {
    const std::string newer = "'2454','2330','9999'";
    const std::string earlier = "'2330','1101','2454'";
    EXPECT_EQ(FunStr_CombineTwoLists("2", 1, newer, earlier, "股票代號", "", "sysindicall"), "'2330','2454'");
    // The join leaves two work tables behind, and the next calls must cope with them still being
    // there.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM sysobjects WHERE name LIKE 'PC01_temp%篩選結果_'"), "2");
    // OR drops the code the code table does not hold.
    EXPECT_EQ(FunStr_CombineTwoLists("1", 1, newer, earlier, "股票代號", "", "sysindicall"), "'1101','2330','2454'");
    // Lists without a common code give an empty list, not a failure.
    EXPECT_EQ(FunStr_CombineTwoLists("2", 1, "'1101'", "'2330'", "股票代號", "", "sysindicall"), "");
}

TEST_F(ListAlgebra, AFailedJoinIsAFailureNotAnEmptyList) {
    EXPECT_THROW(FunStr_CombineTwoLists("2", 1, "'2330'", "'2454'", "股票代號", "", "no_such_table"), ScreeningFailure);
    try {
        FunStr_CombineTwoLists("1", 1, "'2330'", "'2454'", "股票代號", "", "no_such_table");
        FAIL() << "no failure";
    } catch (const ScreeningFailure& failure) {
        // The AND above only has to throw; for OR the description is checked too.
        EXPECT_EQ(failure.description, kScreeningQueryFailed);
    }
}

TEST_F(ListAlgebra, TheComplementIsEveryOtherCodeOfTheSampleWithinTheSelection) {
    auto& samples = catalogue::SampleMembers();
    samples.GroupSampleSource = "'1101','2330','2454'";
    const std::string all = AllCodes();
    ASSERT_NE(all.find("'2330'"), std::string::npos);
    // With keep at 0 or 1 the list passes through unchanged; -1 asks for the complement.
    for (std::int16_t keep : {0, 1}) EXPECT_EQ(FunVar_ComplementList(keep, "'2330'", "", "", 0, ""), "'2330'") << keep;
    // Without a selection the complement is taken from the code table, not from the three codes of
    // GroupSampleSource.
    EXPECT_EQ(FunVar_ComplementList(-1, "", "", "", 0, ""), all);
    EXPECT_EQ(FunVar_ComplementList(-1, "'2330','1101'", "", "", 0, ""),
              Codes("SELECT 股票代號 FROM sysindicall WHERE 股票代號 NOT IN ('2330','1101') ORDER BY 股票代號"));
    // A list equal to the group sample source has nothing left over, so the answer is empty.
    EXPECT_EQ(FunVar_ComplementList(-1, samples.GroupSampleSource, "", "", 0, ""), "");
    samples.GroupSampleSelection = "'2454','2330','1101'";
    // A selection narrows the complement: its three codes without 2330 leave 1101 and 2454, in
    // code order rather than the selection's order.
    EXPECT_EQ(FunVar_ComplementList(-1, "'2330'", "", "", 0, ""), "'1101','2454'");
    EXPECT_EQ(FunVar_ComplementList(-1, "", "", "", 0, ""), "'1101','2330','2454'");
}

TEST_F(ListAlgebra, TheComplementOfAFailedQueryIsAFailure) {
    catalogue::SampleMembers().GroupSampleSource = "'1101','2330','2454'";
    Run("DROP TABLE sysindicall");
    EXPECT_THROW(FunVar_ComplementList(-1, "", "", "", 0, ""), ScreeningFailure);
    EXPECT_THROW(FunVar_ComplementList(-1, "'2330'", "", "", 0, ""), ScreeningFailure);
}

TEST_F(ListAlgebra, RemovingSharedCodesClosesTheGapsTheyLeave) {
    std::string first, second;
    Sub_RemoveListItems(first, second, "'A','B','C'", "'C','D'");
    EXPECT_EQ(first, "'A','B'");
    EXPECT_EQ(second, "'D'");
    // 'b' matches 'B' and leaves the first list, but the exact search for 'b' in the second list
    // finds nothing, so 'B' stays there.
    Sub_RemoveListItems(first, second, "'b','X'", "'A','B','C'");  // membership ignores case, removal does not
    EXPECT_EQ(first, "'X'");
    EXPECT_EQ(second, "'A','B','C'");
    Sub_RemoveListItems(first, second, "", "'C','D'");
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "'C','D'");
}

// Membership is a search of the second list's text: a code found inside an item of a list that is not
// made of quoted codes counts as shared too, and a removal takes out every exact occurrence.
TEST_F(ListAlgebra, SharedCodesAreFoundAsTheSecondListsTextHoldsThem) {
    // In the third case 2330 is found within '2330' and cut from between its quotes, leaving '' in
    // the second list. In the fourth both 'A' items go although only 'a' matched them, and 'a'
    // itself stays. In the last, cutting 'A' from 'A'B','C' leaves B','C'.
    const struct {
        const char* first;
        const char* second;
        const char* first_result;
        const char* second_result;
    } cases[] = {
        {"'2330','2317','TWA00'", "'twa00','1101','2330'", "'2317'", "'twa00','1101'"},
        {"'2330','1101'", "2330,1101", "'2330','1101'", "2330,1101"},
        {"2330,1101", "'2330','9999'", "1101", "'','9999'"},
        {"'A','B','A','C'", "'a','C'", "'B'", "'a'"},
        {"'A','B'", "'A','B'", "", ""},
        {"'1101'", "'1101,2330'", "'1101'", "'1101,2330'"},
        {"'A'", "'A'B','C'", "", "B','C'"},
    };
    for (const auto& c : cases) {
        std::string first, second;
        Sub_RemoveListItems(first, second, c.first, c.second);
        EXPECT_EQ(first, c.first_result) << c.first << " / " << c.second;
        EXPECT_EQ(second, c.second_result) << c.first << " / " << c.second;
    }
}

}  // namespace
}  // namespace qv::screening
