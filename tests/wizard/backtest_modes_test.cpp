// Whole runs of the sample's long back-test S00140 in every trading mode, each on a copy of the decision
// opened, walked to the period page, computed and saved through the wizard's buttons: both sides with one
// strategy against both sides with the same strategy kept separately, the short side alone, and the cash
// columns of the day records of a back-test of returns; and the report page's hedge-analysis button. The
// expected figures come from the daily quotes.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backtest/engine/decision_record.h"
#include "backtest/report/hedge_analysis_launch.h"
#include "catalogue/catalogue_lookups.h"
#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "platform/ui/prompter.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_captions.h"
#include "wizard/wizard_computation.h"
#include "wizard/wizard_open.h"

namespace qv::wizard {
namespace {

// The daily tables from November 2023 on, so that January 2024 has its twenty-day lows.
std::filesystem::path ModesTemplate() {
    return qv::testing::TemplateDatabase({"backtest_modes_database", 30, 20231101, "quotes"});
}

class BacktestModes : public conditions::testing::ConditionsDatabase {
protected:
    BacktestModes() : ConditionsDatabase(ModesTemplate()) {
        screening::SetFaceBuilders(screening::FunRec_FieldFaceBuilders());
        ui::SetPrompter(prompter_);
    }
    ~BacktestModes() override {
        ui::SetPrompter(nullptr);
        screening::SetFaceBuilders({});
    }

    // A copy of S00140 (PC01's) under `id` over January 2024, its settings row changed by `assignments`.
    void CopyDecision(const std::string& id, const std::string& assignments) {
        for (const char* table : {"sysclece", "sysdisher", "sysa049"}) {
            Run(fmt::format(
                "SELECT * INTO copied_row FROM {0} WHERE 條件編號='S00140' "
                "UPDATE copied_row SET 條件編號='{1}' INSERT INTO {0} SELECT * FROM copied_row DROP TABLE copied_row",
                table, id));
        }
        Run(fmt::format("UPDATE sysa049 SET 期間起='20240102', 期間迄='20240131'{} WHERE 條件編號='{}'",
                        assignments.empty() ? "" : ", " + assignments, id));
    }
    // Opens decision `id`, computes it from the period page and saves its results; the wizard stays open.
    // `opened` runs on the opened wizard first.
    Frm歷史報酬分析精靈& RunAndSave(const std::string& id,
                                    const std::function<void(Frm歷史報酬分析精靈&)>& opened = {}) {
        Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision(id, "B");
        if (opened) opened(wizard);
        while (wizard.Cmd下一步().Caption() == kNextCaption) wizard.Cmd下一步().UserClick();
        EXPECT_EQ(wizard.Cmd下一步().Caption(), kComputeCaption);
        wizard.Cmd下一步().UserClick();
        EXPECT_EQ(wizard.Variables().CurrentPage, 5);
        wizard.Cmd下一步().UserClick();
        EXPECT_FALSE(wizard.Cmd下一步().Enabled) << "the results were not saved";
        return wizard;
    }
    std::vector<std::vector<std::string>> SavedDays(const std::string& id, const std::string& columns) {
        return Rows(fmt::format("select {} from {} where 代號='{}' order by 日期", columns,
                                catalogue::FunStr_TableDefViewName("A048"), id));
    }
    // The codes of quoted list `codes` ordered by their close on `date`, highest first.
    std::vector<std::string> ByCloseDescending(const std::string& codes, const std::string& date) {
        std::vector<std::string> ordered;
        for (const auto& row : Rows(fmt::format("select 股票代號 from {} where 日期='{}' and 股票代號 in ({}) "
                                                "order by 收盤價 desc",
                                                Quotes(), date, codes)))
            ordered.push_back(row[0]);
        return ordered;
    }
    // The average day change (%) of the codes of quoted list `codes` on `date`.
    double AverageChange(const std::string& codes, const std::string& date) {
        return vb::Val(
            Value(fmt::format("select avg(cast([漲幅(%)] as float)) from {} where 日期='{}' and 股票代號 in ({})",
                              Quotes(), date, codes)));
    }
    // The sample's daily quotes, which the run ranks and values by.
    static std::string Quotes() { return Frm歷史報酬分析精靈::Default().Options().Settings.SampleDailyView; }
    static std::vector<std::string> Items(const std::string& list) {
        std::vector<std::string> items;
        for (const std::string& item : vb::Split(list, ",")) items.push_back(vb::Replace(item, "'", ""));
        return items;
    }

    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
};

constexpr const char* kShortCapByCloseDesc =
    "作空是否設定持股上限=1, 作空持股上限=3, 作空選股原則='收盤價', 作空選股原則排序方式='Desc'";

TEST_F(BacktestModes, BothSidesWithOneStrategyShortOnItsSellSignalAndCoverOnItsBuySignal) {
    CopyDecision("T00001", fmt::format("操作方式='多空雙向', 多空雙向使用的進出策略分離=0, {}", kShortCapByCloseDesc));
    // The same strategy kept as the short side's own groups: the cover button holds the buy condition and
    // the short-sale button the sell condition.
    CopyDecision("T00002", fmt::format("操作方式='多空雙向', 多空雙向使用的進出策略分離=1, {}, "
                                       "作空使用事件編號=作多使用事件編號, 作空使用事件哪一面=作多使用事件哪一面, "
                                       "回補條件編號=買進條件編號, 回補條件哪一面=買進條件哪一面, "
                                       "券空條件編號=賣出條件編號, 券空條件哪一面=賣出條件哪一面, "
                                       "作空分析樣本=作多分析樣本, 作空顯示事件設定=作多顯示事件設定, "
                                       "作空顯示分析樣本設定=作多顯示分析樣本設定",
                                       kShortCapByCloseDesc));
    RunAndSave("T00001");
    RunAndSave("T00002");

    const auto shared = SavedDays("T00001", "日期, 符合買進, 符合賣出, 符合回補, 符合券空, 作多持股, 作空持股");
    ASSERT_GE(shared.size(), 2u);
    ASSERT_EQ(shared[0][0], "20240102");
    for (const auto& day : shared) {
        SCOPED_TRACE(day[0]);
        EXPECT_EQ(day[3], day[1]);  // cover = buy signal
        EXPECT_EQ(day[4], day[2]);  // short = sell signal
        // The book never holds a stock long and short at once.
        for (const std::string& code : Items(day[5])) {
            if (!code.empty()) {
                EXPECT_EQ(vb::InStr(day[6], "'" + code + "'"), 0) << code;
            }
        }
    }
    // The first day shorts the three sell candidates with the highest close; a code that meets the buy
    // condition too is neither bought nor shorted.
    std::string sell_signal;
    for (const std::string& code : Items(shared[0][2])) {
        if (vb::InStr(shared[0][1], "'" + code + "'") == 0)
            sell_signal += (sell_signal.empty() ? "'" : ",'") + code + "'";
    }
    ASSERT_FALSE(sell_signal.empty());
    std::vector<std::string> expected_shorts = ByCloseDescending(sell_signal, "20240102");
    if (expected_shorts.size() > 3) expected_shorts.resize(3);
    EXPECT_EQ(Items(shared[0][6]), expected_shorts);
    // 20240103 (no check day): the long holdings' average change less the short holdings' average change.
    const auto second = SavedDays("T00001", "作多持股, 作空持股, [投資組合單日漲跌幅(%)]")[1];
    const double expected_change =
        std::round((AverageChange(second[0], "20240103") - AverageChange(second[1], "20240103")) * 100) / 100;
    EXPECT_NEAR(vb::Val(second[2]), expected_change, 0.011);

    // One strategy for both sides gives exactly the figures of the same strategy kept separately.
    const std::string columns(backtest::DecisionRecordColumnList);
    EXPECT_EQ(SavedDays("T00001", columns), SavedDays("T00002", columns));
    const std::string summary = "select [投資組合累計報酬率(%)], [年化週轉率], [平均勝率], [平均持有天數] from " +
                                catalogue::FunStr_TableDefViewName("B050") + " where 代號='{}'";
    EXPECT_EQ(Rows(fmt::format(fmt::runtime(summary), "T00001")), Rows(fmt::format(fmt::runtime(summary), "T00002")));
}

TEST_F(BacktestModes, AShortOnlyDecisionIsDescribedByThePageTwoGroupsThatHoldItsStrategy) {
    // Mode 作空 keeps its groups under the short columns: cover on S00166, short sale on S00162.
    CopyDecision(
        "T00003",
        "操作方式='作空', 回補條件編號='S00166', 回補條件哪一面='3', 券空條件編號='S00162', 券空條件哪一面='3', "
        "作空使用事件編號='', 作空使用事件哪一面='', 作空分析樣本='', 作空顯示事件設定='False', "
        "作空顯示分析樣本設定='False', 買進條件編號=NULL, 買進條件哪一面=NULL, 賣出條件編號=NULL, "
        "賣出條件哪一面=NULL, 作多使用事件編號=NULL, 作多使用事件哪一面=NULL");
    // The restore shows the conditions' names on the buttons of the group: the report describes the group by them.
    Frm歷史報酬分析精靈& wizard = RunAndSave("T00003");
    const std::string report = wizard.Txt歷史報酬分析報告().Text();
    EXPECT_NE(report.find("回補策略1：百元以上收盤價"), std::string::npos) << report;
    EXPECT_NE(report.find("券空策略1：二十日新低"), std::string::npos) << report;
    EXPECT_EQ(report.find("NOT "), std::string::npos) << report;
    EXPECT_EQ(report.find("買進策略"), std::string::npos) << report;
    EXPECT_EQ(Rows("select 放空條件, 回補條件, isnull(買進條件,''), isnull(賣出條件,'') from " +
                   catalogue::FunStr_TableDefViewName("B050") + " where 代號='T00003'"),
              (std::vector<std::vector<std::string>>{{"二十日新低", "百元以上收盤價", "", ""}}));
    // It does trade: a short sale among the days.
    EXPECT_NE(Value("select count(*) from " + catalogue::FunStr_TableDefViewName("A048") +
                    " where 代號='T00003' and isnull(券空,'')<>''"),
              "0");
}

TEST_F(BacktestModes, ABacktestOfReturnsKeepsTheWizardsStartValueAsItsCashAndTotalValue) {
    CopyDecision("T00004", "");
    RunAndSave("T00004");
    // The wizard's start value is 100 (萬元); a back-test of returns neither sizes nor values positions,
    // so every day ends with the whole start amount.
    const auto days = SavedDays("T00004", "期末持有現金, 期末持有總值");
    ASSERT_FALSE(days.empty());
    for (const auto& day : days) EXPECT_EQ(day, (std::vector<std::string>{"1000000", "1000000"}));
}

TEST_F(BacktestModes, TheReportPagesHedgeButtonLaunchesTheAnalysisOfTheDecisionsDayRecords) {
    CopyDecision("T00005", "");
    Frm歷史報酬分析精靈& wizard = OpenWizardOnDecision("T00005", "B");
    ui::CommandButton& hedge = wizard.Cmd顯示圖表();
    ASSERT_EQ(hedge.Caption(), kHedgeCaption);
    // Nothing computed or saved yet: the user is told to compute first.
    hedge.UserClick();
    ASSERT_EQ(prompter_->Messages().size(), 1u);
    EXPECT_EQ(prompter_->Messages()[0].prompt, "分析報表內並未有資料存在,請重新計算！");
    EXPECT_EQ(conditions::WizardStart().WizardAnalysisKind, "Q");
    EXPECT_EQ(backtest::HedgeLaunch().HedgeSourceKind, "1");
    EXPECT_EQ(backtest::HedgeLaunch().HedgeConditionId, "T00005");
    EXPECT_TRUE(wizard.Enabled);
    // After a run from the start the analysis reads the run's day records.
    while (wizard.Cmd下一步().Caption() == kNextCaption) wizard.Cmd下一步().UserClick();
    wizard.Cmd下一步().UserClick();
    ASSERT_EQ(wizard.Variables().CurrentPage, 5);
    const std::size_t told = prompter_->Messages().size();
    hedge.UserClick();
    EXPECT_EQ(prompter_->Messages().size(), told);
    EXPECT_EQ(backtest::HedgeLaunch().HedgeSourceKind, "2");
    EXPECT_EQ(backtest::HedgeLaunch().HedgeRecordSource, wizard.Variables().NewDayRecordTable);
    EXPECT_EQ(backtest::HedgeLaunch().HedgeLaunchMode, 2);
    // Once saved, the saved records of the decision.
    wizard.Cmd下一步().UserClick();
    const std::size_t saved = prompter_->Messages().size();
    hedge.UserClick();
    EXPECT_EQ(prompter_->Messages().size(), saved);
    EXPECT_EQ(backtest::HedgeLaunch().HedgeSourceKind, "1");
    EXPECT_EQ(backtest::HedgeLaunch().HedgeConditionId, "T00005");
    EXPECT_TRUE(wizard.Enabled);
}

}  // namespace
}  // namespace qv::wizard
