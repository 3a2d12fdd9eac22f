// Combined screenings on the sample database: lists of conditions joined by a word, combinations of
// conditions joined row by row, combined events, and their complements.
#include <gtest/gtest.h>

#include "catalogue/sample_members.h"
#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "quote_comparison.h"
#include "screening/combined_screen.h"
#include "screening/screening_failure.h"

namespace qv::screening {
namespace {

constexpr const char* kDate = "20240628";

class CombinedScreen : public conditions::testing::ConditionsDatabase {
protected:
    CombinedScreen() {
        FaceBuilders builders;
        builders.field_condition_sql = [this](const ScreeningRequest& request, const FieldConditionRow& row) {
            screened_.push_back(request.Str_條件編號);
            return testing::QuoteComparisonSql(request, row);
        };
        SetFaceBuilders(builders);
    }
    ~CombinedScreen() override { SetFaceBuilders({}); }

    std::string Codes(const std::string& sql) {
        std::string list;
        for (const auto& row : Rows(sql)) list += (list.empty() ? "'" : ",'") + row[0] + "'";
        return list;
    }
    // The all-stocks codes (in code order) quoted on the date under `condition`.
    std::string AllStocksWhere(const std::string& condition) {
        return Codes("SELECT 股票代號 FROM " + catalogue::Views().View_B001 +
                     " WHERE 股票代號 IN (SELECT 股票代號 FROM " + catalogue::Catalogue().DailyQuoteView +
                     " WHERE 日期 = '" + kDate + "' AND " + condition + ") ORDER BY 股票代號");
    }
    std::string EveryCode() { return Codes("SELECT 股票代號 FROM " + catalogue::Views().View_B001 + " ORDER BY 1"); }
    std::vector<std::string> screened_;
};

TEST_F(CombinedScreen, AnEmptyListScreensNothing) {
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "", "", "而且", "'2330'", 0), "");
    EXPECT_EQ(Screening().ScreenCodeList, "'2330'");
}

TEST_F(CombinedScreen, ConditionsJoinedByAndStopAtTheFirstEmptyResult) {
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "S00103|S00104", "3|4", "而且", EveryCode(), 0),
              AllStocksWhere("收盤價 > 100 AND 成交量 > 1000"));
    screened_.clear();
    catalogue::SampleMembers().GroupSampleSource = EveryCode();
    catalogue::SampleMembers().GroupSampleSelection = "'2330'";
    ASSERT_EQ(AllStocksWhere("收盤價 < 20 AND 股票代號 = '2330'"), "");
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "S00122|S00104", "1|4", "而且", "'2330'", 0), "");
    EXPECT_EQ(screened_, (std::vector<std::string>{"S00122"}));
}

TEST_F(CombinedScreen, WithoutAJoinWordTheLastConditionScreenedCounts) {
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "S00103|S00104", "3|4", "", EveryCode(), 0),
              Codes("SELECT 股票代號 FROM " + catalogue::Catalogue().DailyQuoteView + " WHERE 日期 = '" + kDate +
                    "' AND 成交量 > 1000 ORDER BY 股票代號"));
}

TEST_F(CombinedScreen, RowsOfRuleTwoAreJoinedByAndAndANegatedMemberIsItsComplement) {
    Run("UPDATE sysa037 SET 內容編號 = 'S00103', 內容哪一面 = '3' WHERE 條件編號 = 'S00111' AND 內容編號 = 'S00101'");
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "S00111", "0", "", EveryCode(), 0),
              AllStocksWhere("收盤價 > 100 AND NOT 成交量 > 1000"));
}

TEST_F(CombinedScreen, RowsOfRuleOneAreJoinedByOrAndTheCombinationNegatedByItsFirstRow) {
    Run("UPDATE sysa037 SET 內容編號 = 'S00103', 內容哪一面 = '3' WHERE 條件編號 = 'S00114' AND 內容編號 = 'S00101'");
    Run("UPDATE sysa037 SET 內容編號 = 'S00104', 內容哪一面 = '4' WHERE 條件編號 = 'S00114' AND 內容編號 = 'S00102'");
    const std::string either = AllStocksWhere("(收盤價 > 100 OR 成交量 > 1000)");
    ASSERT_FALSE(either.empty());
    // 參數一 "NOT" of the first row complements the OR within the stock list of every code (A150).
    const std::string negated = FunStr_CombinedScreen(kDate, "S00114", "0", "", EveryCode(), 0);
    EXPECT_EQ(negated,
              Codes("SELECT 股票代號 FROM sysindicall WHERE 股票代號 NOT IN (" + either + ") ORDER BY 股票代號"));
    // "NOT" in the id complements too (twice over is still once).
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "NOT S00114", "0", "", EveryCode(), 0), negated);
}

TEST_F(CombinedScreen, ACombinedEventEndsAtTheFirstRowThatOccurred) {
    Run("UPDATE sysdisher SET 事件提示所選代號 = '2330' WHERE 條件編號 = 'S00113'");
    const std::string rise = AllStocksWhere("[漲幅(%)] >= 5 AND 股票代號 = '2330'");
    const std::string fall = AllStocksWhere("[漲幅(%)] <= -5 AND 股票代號 = '2330'");
    const std::string expected = rise.empty() ? fall : rise;
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "S00112", "J", "", EveryCode(), 0), expected);
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "NOT S00112", "J", "", EveryCode(), 0), expected.empty() ? "符合" : "");
    // The event code given by the caller stands for every member's own.
    EXPECT_EQ(FunStr_CombinedScreen(kDate, "S00112", "J", "", EveryCode(), 0, "1", "9999"), "");
}

TEST_F(CombinedScreen, AFailedMemberFailsTheWholeCombination) {
    FaceBuilders builders;
    builders.field_condition_sql = [](const ScreeningRequest&, const FieldConditionRow&) {
        return std::string("select 股票代號 from no_such_table");
    };
    SetFaceBuilders(builders);
    for (const char* id : {"S00111", "S00114", "NOT S00114"})
        EXPECT_THROW(FunStr_CombinedScreen(kDate, id, "0", "", EveryCode(), 0), ScreeningFailure) << id;
    EXPECT_THROW(FunStr_CombinedScreen(kDate, "NOT S00112", "J", "", EveryCode(), 0), ScreeningFailure);
}

}  // namespace
}  // namespace qv::screening
