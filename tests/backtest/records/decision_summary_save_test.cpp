// The summary row of a decision: written on the first save, updated on the next with the columns of
// empty elements kept, and its descriptive values taken from the wizard.
#include <gtest/gtest.h>

#include "backtest/records/decision_records_database.h"
#include "backtest/records/decision_summary_save.h"
#include "foundation/request_context.h"

namespace qv::backtest {
namespace {

// Runs the summary save against a test database and reads the resulting sysb050 row back as text.
// Each test builds a decision, gives it a saved number, sets the summary elements it cares about
// and saves. The number is the key of the row, so Stored finds a row only when a test used K2345,
// and gives an empty vector otherwise, which fails the comparison instead of indexing into
// nothing.
class DecisionSummarySave : public testing::DecisionRecordsDatabase {
protected:
    std::vector<std::string> Stored(const std::string& columns) {
        const auto rows = Rows("select " + columns + " from sysb050 where 代號 = 'K2345'");
        return rows.empty() ? std::vector<std::string>{} : rows[0];
    }
};

TEST_F(DecisionSummarySave, FirstSaveAddsTheRowWithTheWizardValues) {
    DecisionSaveState state = NewDecision();
    state.saved_condition_number = "K2345";
    state.exclude_one_price = 2;  // greyed counts as ticked
    state.summary[15] = std::string("12.5");
    state.summary[19] = std::string("1.8");
    // False does not mean failure here: the row is checked to exist right after.
    EXPECT_FALSE(Fun_SaveDecisionSummary(state));
    // Beta reads NULL because its element was never set, while the two elements that were set
    // arrive in their own columns.
    EXPECT_EQ(Stored("年度, 代號, 條件種類, 多空雙向, [稅率(%)], 交易週期, 排除一價到底, [投資組合累計報酬率(%)], "
                     "報酬對風險比, Beta"),
              (std::vector<std::string>{"2024", "K2345", "上市股票", "作多", "0.585", "交易日/日", "是", "12.5", "1.8",
                                        "NULL"}));
}

TEST_F(DecisionSummarySave, ResaveUpdatesTheRowAndKeepsColumnsOfEmptyElements) {
    DecisionSaveState state = NewDecision();
    state.saved_condition_number = "K2345";
    state.summary[15] = std::string("12.5");
    state.summary[19] = std::string("1.8");
    Fun_SaveDecisionSummary(state);

    DecisionSaveState again = NewDecision();
    again.saved_condition_number = "K2345";
    again.settings.操作方式 = "多空雙向";
    again.summary[15] = std::string("-3");
    again.summary[19] = std::string();  // no drawdown: the ratio has no value this time
    again.summary[20] = vb::Variant::Null();
    // The year column follows the server clock at the time of the save, so moving the clock turns
    // 2024 into 2025 on the same row.
    foundation::Context().ServerTime = "2025/01/02 09:00:00";
    Fun_SaveDecisionSummary(again);
    EXPECT_EQ(Value("select count(*) from sysb050 where 代號 = 'K2345'"), "1");
    // The ratio still reads 1.8 from the first save, since its element was an empty string, while
    // the return is overwritten with -3.
    EXPECT_EQ(Stored("年度, 多空雙向, 排除一價到底, [投資組合累計報酬率(%)], 報酬對風險比, Beta"),
              (std::vector<std::string>{"2025", "多空雙向", "否", "-3", "1.8", "NULL"}));
}

TEST_F(DecisionSummarySave, TurnoverCostComesFromTheTextsAsTheyStand) {
    struct Case {
        std::string tax, fee, expected;
    };
    // The cost is the tax plus twice the fee: 0.3 + 2 × 0.1425 = 0.585 and 0.15 + 2 × 0.1 = 0.35.
    // Text that is not a number counts as zero. All cases share one number, so the last one also
    // shows that a zero overwrites the earlier cost.
    for (const Case& c : {Case{"0.3", "0.1425", "0.585"}, Case{"0.15", "0.1", "0.35"}, Case{"", "abc", "0"}}) {
        DecisionSaveState state = NewDecision();
        state.saved_condition_number = "K2345";
        state.turnover_cost_text = c.tax;
        state.brokerage_fee_text = c.fee;
        Fun_SaveDecisionSummary(state);
        EXPECT_EQ(Stored("[稅率(%)]"), std::vector<std::string>{c.expected}) << c.tax << " " << c.fee;
    }
}

TEST_F(DecisionSummarySave, QuoteInTheNumberCannotReachTheStatement) {
    DecisionSaveState state = NewDecision();
    state.saved_condition_number = "K' or '1'='1";
    Fun_SaveDecisionSummary(state);
    // Read without a condition, so that the test's own query does not have to quote this number.
    EXPECT_EQ(Value("select 代號 from sysb050"), "K' or '1'='1");
}

}  // namespace
}  // namespace qv::backtest
