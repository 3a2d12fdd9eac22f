// The screening service on the saved conditions of the sample database: the row loop, the complement,
// the join with the previous list, and failures that stay failures.
#include <gtest/gtest.h>
#include <algorithm>

#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "failure_text.h"
#include "platform/vb/text.h"
#include "screening/face_builders.h"
#include "screening/screen_one_condition.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"

namespace qv::screening {
namespace {

using testing::FailureText;

// Screens saved conditions through FunStr_篩選股票 and FunStr_ScreenOneCondition and compares the
// quoted code lists they return with lists queried straight from the sample views. State reaches
// the service through globals: a test puts the starting list into Screening().ScreenCodeList
// before the call, may set the group sample, and installs field builders with SetFaceBuilders.
// Several tests combine a "NOT" mark or a join word with a condition that fails or has nothing to
// evaluate, because a failure mistaken for an empty list would turn into a plausible non-empty
// result there.
constexpr const char* kDate = "20240628";

class ScreeningService : public conditions::testing::ConditionsDatabase {
protected:
    // The builder from InstallQuoteComparison captures `this`, so it has to be uninstalled before
    // the fixture goes. The destructor body runs while candidates_ still exists.
    ~ScreeningService() override { SetFaceBuilders({}); }

    static ScreeningRequest Request(const std::string& id, const std::string& face) {
        ScreeningRequest request;
        request.Str_條件編號 = id;
        request.Str_哪一面 = face;
        request.Str_Date = kDate;
        return request;
    }
    // Takes the request by value, so the id that the service rewrites stays unchanged for the
    // caller. The starting list is set on each call because a screening can change ScreenCodeList.
    std::string Screen(ScreeningRequest request, const std::string& start) {
        Screening().ScreenCodeList = start;
        return FunStr_篩選股票(request);
    }
    // Quotes the first column of each row: rows 1101 and 2330 give '1101','2330', and no rows give
    // an empty text. The order is that of the query, which matters where a test compares whole
    // texts.
    std::string Codes(const std::string& sql) {
        std::string list;
        for (const auto& row : Rows(sql)) list += (list.empty() ? "'" : ",'") + row[0] + "'";
        return list;
    }
    // The codes keep their quotes after the split, so expected vectors must hold "'2330'" and not
    // "2330".
    static std::vector<std::string> Sorted(const std::string& list) {
        auto codes = vb::Split(list, ",");
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    // The quotes of the screening date meeting `condition`.
    std::string Quoted(const std::string& condition) {
        return Codes("SELECT 股票代號 FROM " + catalogue::Catalogue().DailyQuoteView + " WHERE 日期 = '" + kDate +
                     "' AND " + condition + " ORDER BY 股票代號");
    }
    std::string EveryCode() { return Codes("SELECT 股票代號 FROM " + catalogue::Views().View_B001 + " ORDER BY 1"); }
    // A field builder that compares the row's first field on the daily quotes of the date, and notes the
    // candidate list each row was given.
    void InstallQuoteComparison() {
        FaceBuilders builders;
        // The statement does not use the noted candidate list, so any narrowing seen in a result
        // comes from the service. With the field 收盤價, the operator > and the value 100 it ends in
        // [收盤價]>100.
        builders.field_condition_sql = [this](const ScreeningRequest& request, const FieldConditionRow& row) {
            candidates_.push_back(Screening().CandidateCodeList);
            return "select 股票代號 from " + catalogue::Catalogue().DailyQuoteView + " where 日期='" +
                   request.Str_Date + "' and [" + row.欄位名稱一 + "]" + row.比較方式 + row.比較數值;
        };
        SetFaceBuilders(builders);
    }
    std::vector<std::string> candidates_;
};

// A complement would list the whole sample and the OR join would bring in 2330, so the empty
// result shows that neither step was applied.
TEST_F(ScreeningService, AConditionWithoutContentGivesNothingEvenNegatedOrJoined) {
    auto request = Request("NOT S09999", "1");
    request.Str_JoinWord = "或者";
    request.Str_RunningList = "'2330'";
    EXPECT_EQ(Screen(request, "'1101','2330'"), "");
    EXPECT_EQ(Screening().ScreenCodeList, "");
}

// The codes are given out of order and compared as one text, so the list must come back exactly as
// it went in. No builder is installed for these faces.
TEST_F(ScreeningService, CombinationFacesSentHereLeaveTheStartingList) {
    EXPECT_EQ(Screen(Request("S00111", "0"), "'2330','1101'"), "'2330','1101'");
    EXPECT_EQ(Screen(Request("S00112", "J"), "'2454'"), "'2454'");
}

TEST_F(ScreeningService, TheComplementIsTheRestOfTheSampleAndTheMarkLeavesTheId) {
    const std::string all = EveryCode();
    ASSERT_FALSE(all.empty());
    // The mark is accepted before or after the id, with or without a space, and in any of these
    // spellings.
    for (const char* id : {"NOT S00111", "S00111NOT", "not S00111", "Not S00111"}) {
        ScreeningRequest request = Request(id, "0");
        Screening().ScreenCodeList = "'2330','1101'";
        // Called directly instead of through Screen, because the check below needs the request
        // whose id the service has rewritten.
        const std::string result = FunStr_篩選股票(request);
        EXPECT_EQ(request.Str_條件編號, "S00111") << id;
        auto expected = Sorted(all);
        std::erase(expected, "'2330'");
        std::erase(expected, "'1101'");
        EXPECT_EQ(Sorted(result), expected) << id;
    }
}

// The complement is bounded by the selection and not by the wider source: 1101, 2330 and 2454
// without 2330 leave 1101 and 2454.
TEST_F(ScreeningService, TheComplementKeepsToTheSelectionOfTheGroupSample) {
    auto& samples = catalogue::SampleMembers();
    samples.GroupSampleSource = EveryCode();
    samples.GroupSampleSelection = "'1101','2330','2454'";
    EXPECT_EQ(Sorted(Screen(Request("NOT S00111", "0"), "'2330'")), (std::vector<std::string>{"'1101'", "'2454'"}));
}

// If the negated condition were evaluated, an empty list would become every code. Here the first
// result stays empty, and the OR join then gives just the running list.
TEST_F(ScreeningService, AnEmptyStartingListEvaluatesNothingButIsStillJoined) {
    auto request = Request("NOT S00111", "0");
    EXPECT_EQ(Screen(request, ""), "");
    request.Str_JoinWord = "或者";
    request.Str_RunningList = "'2330'";
    EXPECT_EQ(Screen(request, ""), "'2330'");
}

// No builder is installed. Each request carries an OR join with 2330, so a failure treated as an
// empty list would show up as a result holding 2330 instead of the error text.
TEST_F(ScreeningService, FacesWithoutABuilderFailWithTheirErrorTextEvenNegatedOrJoined) {
    const std::pair<const char*, const char*> conditions[] = {{"S00106", "6"}, {"NOT S00107", "7"}, {"S00116", "E"},
                                                              {"S00109", "I"}, {"S00105", "5"},     {"S00103", "3"},
                                                              {"S00110", "T"}};
    for (const auto& [id, face] : conditions) {
        auto request = Request(id, face);
        request.Str_JoinWord = "或者";
        request.Str_RunningList = "'2330'";
        EXPECT_EQ(FailureText([&] { Screen(request, "'2330','1101'"); }), "Error_此類篩選條件無法執行！:6") << id;
    }
}

TEST_F(ScreeningService, AFieldConditionNarrowsTheStartingList) {
    InstallQuoteComparison();
    const std::string above = Quoted("收盤價 > 100");
    ASSERT_FALSE(above.empty());
    EXPECT_EQ(Screen(Request("S00103", "3"), EveryCode()), above);
    // Comparing the whole vector also fixes the number of calls: S00103 has one row, so the
    // builder is asked once.
    EXPECT_EQ(candidates_, (std::vector<std::string>{""}));  // no selection: the builder is not restricted
    // The complement is taken in the all-stocks view: its codes that did not meet.
    auto expected = Sorted(EveryCode());
    // Erasing by value ignores a code that the all-stocks view does not hold, so the expected
    // complement stays within that view.
    for (const auto& code : Sorted(above)) std::erase(expected, code);
    EXPECT_EQ(Sorted(Screen(Request("NOT S00103", "3"), EveryCode())), expected);
}

TEST_F(ScreeningService, TheFirstRowKeepsToTheSelectionAndLaterRowsToTheRunningList) {
    InstallQuoteComparison();
    auto& samples = catalogue::SampleMembers();
    samples.GroupSampleSource = EveryCode();
    samples.GroupSampleSelection = "'1101','2330'";
    // The selection is the same in both calls and only the starting list differs. A start of 1101
    // and 2330 reaches the builder as its candidates, while a start equal to the whole
    // GroupSampleSource gives it an empty candidate list.
    Screen(Request("S00103", "3"), "'1101','2330'");
    EXPECT_EQ(candidates_, (std::vector<std::string>{"'1101','2330'"}));
    // Emptied so that the second screening is judged by its own call alone.
    candidates_.clear();
    Screen(Request("S00103", "3"), samples.GroupSampleSource);
    EXPECT_EQ(candidates_, (std::vector<std::string>{""}));
}

TEST_F(ScreeningService, TheResultIsJoinedWithThePreviousList) {
    InstallQuoteComparison();
    const std::string above = Quoted("收盤價 > 100");
    const std::string first = vb::Split(above, ",")[0];
    auto request = Request("S00103", "3");
    request.Str_JoinWord = "而且";
    // Only the first code is in both lists: the condition does not list 9999, and the other codes
    // above 100 are missing from the running list.
    request.Str_RunningList = first + ",'9999'";
    EXPECT_EQ(Screen(request, EveryCode()), first);
    request.Str_JoinWord = "或者";
    request.Str_RunningList = "'9999'";  // OR keeps only codes of the code table, the all-stocks view
    EXPECT_EQ(Screen(request, EveryCode()),
              Quoted("收盤價 > 100 AND 股票代號 IN (SELECT 股票代號 FROM " + catalogue::Views().View_B001 + ")"));
}

TEST_F(ScreeningService, ABuilderQueryThatFailsStaysAFailureUnderNotAndJoins) {
    FaceBuilders builders;
    builders.field_condition_sql = [](const ScreeningRequest&, const FieldConditionRow&) {
        return std::string("select 股票代號 from no_such_table");
    };
    SetFaceBuilders(builders);
    // Read as an empty list, the failed query would give every code under NOT and 2330 under the
    // OR join. All six combinations must raise the same failure instead.
    for (const char* id : {"S00103", "NOT S00103"}) {
        for (const char* join : {"", "而且", "或者"}) {
            auto request = Request(id, "3");
            request.Str_JoinWord = join;
            request.Str_RunningList = "'2330'";
            EXPECT_EQ(FailureText([&] { Screen(request, EveryCode()); }), kScreeningQueryFailed) << id << " " << join;
        }
    }
}

TEST_F(ScreeningService, ABuilderErrorFailsAndAnEmptyStatementMeetsNothing) {
    FaceBuilders builders;
    builders.field_condition_sql = [](const ScreeningRequest&, const FieldConditionRow&) {
        // A text beginning with Error_ in place of a statement is raised as the failure, with its
        // wording and number unchanged.
        return std::string("Error_比較數值不是數字！:7");
    };
    SetFaceBuilders(builders);
    EXPECT_EQ(FailureText([&] { Screen(Request("NOT S00103", "3"), EveryCode()); }), "Error_比較數值不是數字！:7");
    // An empty statement (no period or window to read) is no failure: no code meets, so its complement is
    // every code of the sample.
    builders.field_condition_sql = [](const ScreeningRequest&, const FieldConditionRow&) { return std::string(); };
    SetFaceBuilders(builders);
    EXPECT_EQ(Screen(Request("S00103", "3"), EveryCode()), "");
    EXPECT_EQ(Sorted(Screen(Request("NOT S00103", "3"), EveryCode())), Sorted(EveryCode()));
}

TEST_F(ScreeningService, OneConditionOfAListJoinsOnlyAfterTheFirstAndNeverForAnEvent) {
    auto request = Request("S00111", "0");
    request.Str_JoinWord = "而且";
    request.Str_RunningList = "'2454'";
    Screening().ScreenCodeList = "'2330'";
    // At index 0 the join is skipped: joining 2330 and 2454 with AND would have left nothing.
    EXPECT_EQ(FunStr_ScreenOneCondition(0, request), "'2330'");
    request.Str_JoinWord = "或者";
    // The starting list is set again for the second call, which has index 1 and therefore joins
    // 2330 with the running list.
    Screening().ScreenCodeList = "'2330'";
    EXPECT_EQ(FunStr_ScreenOneCondition(1, request), "'2330','2454'");
}

}  // namespace
}  // namespace qv::screening
