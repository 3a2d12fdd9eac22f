// The hedge-analysis start: which day records it points at after no run, a recomputed run, a continued
// run and a save, and the warning when there are none.
#include "backtest/report/hedge_analysis_launch.h"

#include <gtest/gtest.h>

#include "backtest/backtest_database.h"
#include "backtest/engine/decision_record.h"
#include "catalogue/catalogue_lookups.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "platform/ui/prompter.h"

namespace qv::backtest {
namespace {

// Starts the hedge analysis with different states of the last run and checks the source it leaves
// in the shared HedgeLaunch values. The fixture supplies the stored day table and a scratch one,
// and a scripted prompter records warnings instead of showing them.
class HedgeAnalysisLaunch : public testing::BacktestDatabase {
protected:
    HedgeAnalysisLaunch() {
        saved_ = catalogue::FunStr_TableDefViewName("A048");
        scratch_ = ScratchDayTableName();
        foundation::FunRs_Execute(DecisionRecordTableStatement(scratch_), "錯誤'429'：");
        prompter_ = std::make_shared<ui::ScriptedPrompter>();
        ui::SetPrompter(prompter_);
    }
    // The prompter is global, so it is reset for the tests that follow.
    ~HedgeAnalysisLaunch() override { ui::SetPrompter(nullptr); }

    std::string saved_, scratch_;
    std::shared_ptr<ui::ScriptedPrompter> prompter_;
};

TEST_F(HedgeAnalysisLaunch, PointsAtTheRecordsOfTheLastRunOrTheSavedOnes) {
    // One row in each table, so that every case below finds records; the scratch row carries no
    // decision number.
    Run("INSERT INTO " + saved_ + " (代號, 日期) VALUES ('S00140', '20240603')");
    Run("INSERT INTO " + scratch_ + " (日期) VALUES ('20240604')");
    struct Case {
        std::string scratch;
        std::int16_t answer;
        const char* kind;
        const char* id;
        std::string source;
    };
    // Without a run the stored rows are named by their number. Answer 6 points at the scratch
    // table alone, and answer 7 at the union of the stored rows and the scratch ones. The number
    // is left empty whenever a record source is given.
    const Case cases[] = {
        {"", 0, "1", "S00140", ""},
        {scratch_, 6, "2", "", scratch_},
        {scratch_, 7, "3", "", UnionRecordSource(saved_, "S00140", scratch_)},
        {saved_, 7, "1", "S00140", ""},  // after a save the scratch table is the saved one
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Sub_LaunchHedgeAnalysis({"S00140", saved_, c.scratch, c.answer})) << c.kind;
        EXPECT_EQ(HedgeLaunch().HedgeSourceKind, c.kind);
        EXPECT_EQ(HedgeLaunch().HedgeConditionId, c.id);
        EXPECT_EQ(HedgeLaunch().HedgeRecordSource, c.source);
        EXPECT_EQ(HedgeLaunch().HedgeLaunchMode, 2);
    }
    // Set by the successful starts above, in a different shared object.
    EXPECT_EQ(conditions::WizardStart().WizardAnalysisKind, "Q");
    EXPECT_TRUE(prompter_->Messages().empty());
}

TEST_F(HedgeAnalysisLaunch, WarnsWhenThereAreNoRecords) {
    EXPECT_FALSE(Sub_LaunchHedgeAnalysis({"S00140", saved_, "", 0}));
    // Here the scratch table exists but holds no rows, which is treated like having no run at all.
    EXPECT_FALSE(Sub_LaunchHedgeAnalysis({"S00140", saved_, scratch_, 6}));
    // Each refused start warns once; stopping on a wrong count keeps the index below valid.
    ASSERT_EQ(prompter_->Messages().size(), 2u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "分析報表內並未有資料存在,請重新計算！");
}

}  // namespace
}  // namespace qv::backtest
