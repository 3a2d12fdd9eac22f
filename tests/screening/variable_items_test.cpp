// Screening from inline variable items, and field conditions screened by the screening service through
// the installed face builders, on the sample database.
#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "failure_text.h"
#include "screening/field_builders.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"
#include "screening/variable_items.h"

namespace qv::screening {
namespace {

using testing::FailureText;

// Evaluates conditions handed over as "name@=@value|value" texts instead of saved rows, and
// compares the resulting code lists with direct queries on the quotes. Items builds the texts,
// Screen wraps them in a VariableItemsCall for FunStr_篩選股票_利用變數, and Quoted gives the expected
// list. SetUp must have installed the field builders first, since both the inline and the saved
// conditions are turned into queries through them. The last test takes a saved condition through
// FunStr_篩選股票 with those same builders.
constexpr const char* kDate = "20240628";

class VariableItems : public conditions::testing::ConditionsDatabase {
protected:
    void SetUp() override {
        // The screening lists are global, so they are reset to keep one test's lists out of the
        // next.
        Screening() = {};
        request_.Str_Date = kDate;
        request_.Str_PeriodContext = "D";
        SetFaceBuilders(FunRec_FieldFaceBuilders());
    }
    ~VariableItems() override { SetFaceBuilders({}); }

    // Items of face-"3" rows on the daily quotes comparing 收盤價 with the values of `operators` and
    // `values` ("|"-separated, row by row).
    static std::vector<std::string> Items(const std::string& operators, const std::string& values) {
        // Each position between the bars is one row: operators ">|<" with values "100|500" mean
        // 收盤價>100 and then 收盤價<500. Items written with a single value hold it for the first row
        // only. The order of the entries matters too, as one test removes an item by its position.
        return {"QvMenuId@=@" + PerRow(operators, "M002"),
                "分析類別@=@" + PerRow(operators, "1"),
                "MA1@=@0",
                "MA2@=@0",
                "欄位名稱一@=@" + PerRow(operators, "收盤價"),
                "欄位名稱編號一@=@1",
                "欄位名稱二@=@" + PerRow(operators, "- - 不選擇 - -"),
                "欄位名稱編號二@=@",
                "比較方式@=@" + operators,
                "比較數值@=@" + values,
                "比較單位@=@絕對值",
                "期間計算方式@=@" + PerRow(operators, "0"),
                "期間種類@=@" + PerRow(operators, "1"),
                "期間@=@",
                "期間數目@=@" + PerRow(operators, "1")};
    }
    // `value` once per row of `operators`.
    static std::string PerRow(const std::string& operators, const std::string& value) {
        // Starts with one value and adds another per bar, so ">|<" and "1" give "1|1", and even an
        // empty operator text gives one row.
        std::string rows = value;
        for (char c : operators) {
            if (c == '|') rows += "|" + value;
        }
        return rows;
    }

    std::string Screen(const std::vector<std::string>& items, const std::string& start, const std::string& join = "",
                       const std::string& face = "3") {
        // The start goes both into the global list and into the call.
        Screening().ScreenCodeList = start;
        VariableItemsCall call;
        call.Items = items;
        call.Face = face;
        call.StartList = start;
        call.JoinWord = join;
        // The call holds a pointer, so the request must outlive it; a fixture member does.
        call.Request = &request_;
        return FunStr_篩選股票_利用變數(call);
    }

    std::string Quoted(const std::string& condition) {
        std::string list;
        // Limited to codes in sysb001 and sorted by code, because the tests compare the whole
        // text. The condition "1=1" gives each listed code that has a quote on the date.
        for (const auto& row : Rows("SELECT 股票代號 FROM sysdbase WHERE 日期='20240628' AND " + condition +
                                    " AND 股票代號 in (select 股票代號 from sysb001) ORDER BY 股票代號")) {
            list += (list.empty() ? "'" : ",'") + row[0] + "'";
        }
        return list;
    }
    std::string EveryCode() {
        std::string list;
        for (const auto& row : Rows("SELECT 股票代號 FROM sysb001 ORDER BY 1"))
            list += (list.empty() ? "'" : ",'") + row[0] + "'";
        return list;
    }

    ScreeningRequest request_;
};

TEST_F(VariableItems, ColumnsAreReadByNameWithTheLaterItemOfANameCounting) {
    // The second "a" replaces the first instead of adding to it. An item without the separator or
    // without a value is still present, but with no values at all, not with one empty value.
    const auto columns = FunMap_VariableItemColumns({"a@=@1|2", "b", "a@=@3", "c@=@"});
    EXPECT_EQ(columns.at("a"), (std::vector<std::string>{"3"}));
    EXPECT_TRUE(columns.at("b").empty());
    EXPECT_TRUE(columns.at("c").empty());
}

TEST_F(VariableItems, EveryRowNarrowsTheRunningList) {
    const std::string all = EveryCode();
    catalogue::SampleMembers().GroupSampleSource = all;
    EXPECT_EQ(Screen(Items(">|<", "100|500"), all), Quoted("收盤價>100 AND 收盤價<500"));
}

TEST_F(VariableItems, ARowBeyondAnItemsLastValueReadsItAsEmpty) {
    // The third row has no compare value: it compares with 0.
    const std::string all = EveryCode();
    // Three operators make three rows, but only two compare values are given. The last row
    // therefore adds 收盤價>0.
    EXPECT_EQ(Screen(Items(">|<|>", "100|500"), all), Quoted("收盤價>100 AND 收盤價<500 AND 收盤價>0"));
}

TEST_F(VariableItems, AJoinWordJoinsTheResultWithThePreviousList) {
    const std::string all = EveryCode();
    EXPECT_EQ(Screen(Items(">", "100"), "'2330','1101'", "而且"), Quoted("收盤價>100 AND 股票代號 in ('2330','1101')"));
    EXPECT_EQ(Screen(Items(">", "100"), "", "而且"), "");
    // The first row keeps to the group selection (here every code), not to the starting list.
    EXPECT_EQ(Screen(Items(">", "100"), Quoted("收盤價<=100"), "或者"), Quoted("1=1"));
}

TEST_F(VariableItems, MissingItemsUnknownFacesAndBadValuesAreFailures) {
    std::vector<std::string> items = Items(">", "100");
    // Index 5 counts the entries in Items, so adding or moving an entry there changes which item
    // is missing here.
    items.erase(items.begin() + 5);  // 欄位名稱編號一
    EXPECT_EQ(FailureText([&] { Screen(items, EveryCode()); }), kFieldSettingError);
    EXPECT_EQ(FailureText([&] { Screen(Items(">", "100"), EveryCode(), "", "T"); }), kFieldSettingError);
    EXPECT_EQ(FailureText([&] { Screen(Items(">", "100"), EveryCode(), "", "0"); }), kFieldSettingError);
    // Face "5" has its own failure text, apart from the setting error that the faces "T" and "0"
    // give.
    EXPECT_EQ(FailureText([&] { Screen(Items(">", "100"), EveryCode(), "", "5"); }), kFieldFamilyUnavailable);
    EXPECT_EQ(FailureText([&] { Screen(Items(">", "100 or 1=1"), EveryCode()); }), kFieldSettingError);
    // Face "F" reads a custom report; M002 names none.
    EXPECT_EQ(FailureText([&] { Screen(Items(">", "100"), EveryCode(), "", "F"); }), kFieldSettingError);
}

TEST_F(VariableItems, AnEmptyStartingListEvaluatesNoRow) {
    // "abc" is no number and would be a failure if the row were evaluated, so an empty result
    // shows that the row was skipped.
    EXPECT_EQ(Screen(Items(">", "abc"), ""), "");
}

// Adds nothing to the fixture; it only groups the saved-condition test under its own name.
class FieldScreening : public VariableItems {};

TEST_F(FieldScreening, ASavedValueConditionListsTheCodesThatMeetIt) {
    const std::string all = EveryCode();
    catalogue::SampleMembers().GroupSampleSource = all;
    catalogue::SampleMembers().GroupSampleSelection = all;
    // A copy, so the date and the period context from SetUp are kept while the id and face are
    // filled in.
    ScreeningRequest request = request_;
    request.Str_條件編號 = "S00103";
    request.Str_哪一面 = "3";
    Screening().ScreenCodeList = all;
    EXPECT_EQ(FunStr_篩選股票(request), Quoted("收盤價>100"));

    request.Str_條件編號 = "NOT S00103";
    // Set again because the first screening may have narrowed the list, and the complement has to
    // start from every code.
    Screening().ScreenCodeList = all;
    std::string others;
    // Taken from sysb001 and not from the quotes, so codes without a quote on the date count as
    // not meeting the condition. The inner list must not be empty, as "not in ()" is no valid SQL.
    for (const auto& row :
         Rows("SELECT 股票代號 FROM sysb001 WHERE 股票代號 not in (" + Quoted("收盤價>100") + ") ORDER BY 1")) {
        others += (others.empty() ? "'" : ",'") + row[0] + "'";
    }
    EXPECT_EQ(FunStr_篩選股票(request), others);
}

}  // namespace
}  // namespace qv::screening
