#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/condition_sources.h"
#include "conditions/condition_lists.h"
#include "conditions/latest_period_value.h"
#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "wizard/analysis_wizard.h"
#include "wizard/chooser_exchange.h"

namespace qv::wizard {
namespace {

// The sample combo of a new decision on the sample database, whose list holds B001 and the index table
// B021 (a sample with its own daily table and no further principle columns, whose members are the saved
// index compilations the catalogue lists through the saved conditions, as the composed system does).
class SampleTable : public conditions::testing::ConditionsDatabase {
protected:
    void SetUp() override {
        conditions::WizardStart().WizardAnalysisKind = "B";
        catalogue::SetConditionSources({&conditions::FunStr_LatestValueNotAfter, &conditions::FunStr_ConditionListSql});
    }
    void TearDown() override { catalogue::SetConditionSources({}); }

    static Frm歷史報酬分析精靈& OpenWizard() {
        Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
        wizard.Show();
        return wizard;
    }
    static void Pick(Frm歷史報酬分析精靈& wizard, const std::string& code) {
        ui::ComboBox& codes = wizard.Combo選擇代號表名稱對應qvmenuid();
        for (int i = 0; i < codes.ListCount(); ++i) {
            if (codes.List(i) == code) {
                wizard.Combo選擇代號表名稱().SetListIndex(i);
                return;
            }
        }
        FAIL() << code << " is not offered";
    }
};

TEST_F(SampleTable, AnotherSampleTableSetsUpItsColumnsRulesAndPrinciples) {
    Frm歷史報酬分析精靈& wizard = OpenWizard();
    SampleOptionsPage& options = wizard.Options();
    options.Combo投資組合的漲幅計算原則.SetListIndex(1);
    options.Combo買賣價位取用原則.SetListIndex(1);
    Pick(wizard, "B021");
    EXPECT_EQ(wizard.Variables().SampleTable, "B021");
    EXPECT_EQ(Chooser().CurrentSampleTable, "B021");
    const SampleOptionSettings& settings = options.Settings;
    EXPECT_EQ(settings.SampleCodeColumn, catalogue::FunStr_CodeColumn("B021"));
    EXPECT_EQ(settings.SampleDailyView,
              catalogue::FunStr_TableDefViewName(catalogue::FunStr_TableDefDailyQvMenuId("B021")));
    EXPECT_EQ(settings.SampleQuoteTable, settings.SampleDailyView);
    EXPECT_EQ(settings.SampleQuoteCodeColumn, "代號");
    EXPECT_EQ(settings.SamplePriceColumn, "收盤價");  // no principle field besides 隨機
    EXPECT_EQ(options.Combo選股原則[0].ListCount(), 1);
    EXPECT_EQ(options.Combo選股原則[1].List(0), "隨機");
    EXPECT_FALSE(options.Combo投資組合的漲幅計算原則.Enabled);
    EXPECT_EQ(settings.投資組合的漲幅計算原則, "1");  // back to equal weights
    EXPECT_FALSE(options.Combo買賣價位取用原則.Enabled);
    EXPECT_EQ(settings.買賣價位取用原則, "2");  // the price rule keeps its value
    EXPECT_FALSE(options.Check是否排除一價到底的股票.Enabled);
    EXPECT_EQ(wizard.Cycle().Combo計算週期方式_日曆天.ListCount(), 2);

    wizard.Public().SettingsChanged = 0;
    Pick(wizard, "B021");  // the table already set up: nothing happens
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);

    Pick(wizard, "B001");
    EXPECT_EQ(wizard.Variables().SampleTable, "");
    EXPECT_EQ(Chooser().CurrentSampleTable, "");
    EXPECT_EQ(settings.SampleCodeColumn, "股票代號");
    EXPECT_EQ(settings.SampleQuoteTable, "sysdbasereQuote");
    EXPECT_TRUE(options.Combo買賣價位取用原則.Enabled);
    EXPECT_TRUE(options.Check是否排除一價到底的股票.Enabled);
    EXPECT_EQ(wizard.Cycle().Combo計算週期方式_日曆天.ListCount(), 4);
    EXPECT_EQ(settings.SamplePriceColumn,
              options.Combo選股原則[0].ListCount() >= 2 ? options.Combo選股原則[0].List(1) : "收盤價");
}

TEST_F(SampleTable, AHoldingCapStartsRandomAndAFieldPrincipleOrdersHighFirst) {
    // The default list's daily table offers two fields to order candidates by.
    const std::optional<std::size_t> b001 = catalogue::FindTableDefIndex("B001");
    ASSERT_TRUE(b001);
    catalogue::Catalogue().TableDefinitions[*b001].DailyOtherColumns = "成交量|總市值(億)";
    SampleOptionsPage& options = OpenWizard().Options();
    EXPECT_EQ(options.Settings.SamplePriceColumn, "成交量");
    ASSERT_EQ(options.Combo選股原則[1].ListCount(), 3);
    const std::string field = options.Combo選股原則[0].List(2);
    for (int side = 0; side < 2; ++side) {
        const auto i = static_cast<std::size_t>(side);
        std::array<ui::OptionButton, 2>& order = side == 0 ? options.Option選股原則_作多 : options.Option選股原則_作空;
        options.Check限制持股上限[i].UserClick();
        EXPECT_EQ(options.Settings.Caps[i].CapOn, -1);
        EXPECT_TRUE(options.Txt限制持股上限檔數[i].Enabled);
        EXPECT_TRUE(options.Frame選股原則[i].Visible);
        EXPECT_EQ(options.Settings.Caps[i].Principle, "隨機");
        EXPECT_FALSE(order[0].Visible);
        options.Combo選股原則[i].SetText(field);
        EXPECT_EQ(options.Settings.Caps[i].Principle, field);
        EXPECT_EQ(options.Settings.Caps[i].Order, "Desc");
        EXPECT_TRUE(order[0].Value());
        EXPECT_TRUE(order[1].Visible);
        order[1].UserClick();
        EXPECT_EQ(options.Settings.Caps[i].Order, "");
        options.Combo選股原則[i].SetText("隨機");
        EXPECT_EQ(options.Settings.Caps[i].Order, "");  // 隨機 keeps the order and hides it
        EXPECT_FALSE(order[1].Visible);
        options.Check限制持股上限[i].UserClick();
        EXPECT_EQ(options.Settings.Caps[i].CapOn, 0);
        EXPECT_FALSE(options.Txt限制持股上限檔數[i].Enabled);
        EXPECT_FALSE(options.Frame選股原則[i].Visible);
    }
}

}  // namespace
}  // namespace qv::wizard
