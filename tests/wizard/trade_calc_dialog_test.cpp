/*
 * Opens the trade-calculation dialog, acts on it as a user would from inside its modal loop, and
 * checks what it leaves behind. Settings travel through the TradeCalc() exchange: its values
 * choose the dialog's controls at opening, and confirming writes the result back. Some tests go
 * through the wizard's button, which also covers the copy between wizard and exchange; others fill
 * the exchange and open the dialog directly. The user's actions must be queued before the opening
 * call, because that call returns only after the dialog has closed, and they must end with a click
 * on OK or leave.
 */
#include "wizard/trade_calc_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conditions/wizard_start_values.h"
#include "platform/system/thread_state.h"
#include "platform/ui/message_loop.h"
#include "wizard/analysis_wizard.h"
#include "wizard/trade_calc_exchange.h"
#include "wizard/wizard_captions.h"

namespace qv::wizard {
namespace {

class TradeCalcDialog : public ::testing::Test {
protected:
    // The exchange and the default forms do not belong to the fixture, so the state is reset on
    // both ends: nothing comes in from an earlier test and nothing is left for a later one.
    void SetUp() override { ResetThreadState(); }
    void TearDown() override { ResetThreadState(); }

    // Queues what the user does while the dialog is open; it runs inside the dialog's modal loop.
    static void WhileOpen(std::function<void(Frm買賣單預判模組&)> act) {
        // The action is moved into the closure because it runs after this method has returned. The
        // dialog is looked up at that moment, so the action works on the instance that is open
        // then.
        ui::PostAction([act = std::move(act)] { act(Frm買賣單預判模組::Default()); });
    }
    // Opens the dialog on the exchange as it stands, as the wizard does.
    static void OpenDialog() { Frm買賣單預判模組::Default().Show(true); }

    // The money-simulation wizard with its trade-calculation button on screen, as page 4 shows it.
    static Frm歷史報酬分析精靈& MoneyWizard() {
        // Set before the wizard is first reached, so that the kind is in place when the wizard
        // starts up.
        conditions::WizardStart().WizardAnalysisKind = "V";
        Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
        wizard.Show();  // on screen: the first activation clears what start-up marked changed
        // The button serves more than one purpose and its caption decides what a click does, so
        // the caption is set here without walking through the pages.
        wizard.Cmd顯示圖表().SetCaption(kTradeCalcCaption);
        wizard.Cmd顯示圖表().Visible = true;
        return wizard;
    }
};

// Covers the whole round trip: the wizard's money settings go into the dialog, are edited there,
// and come back into the wizard's variables after OK.
TEST_F(TradeCalcDialog, TheWizardButtonOpensItOnTheWizardSettingsAndTakesBackWhatOkLeaves) {
    Frm歷史報酬分析精靈& wizard = MoneyWizard();
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
    WhileOpen([](Frm買賣單預判模組& dialog) {
        EXPECT_TRUE(dialog.Visible());
        EXPECT_EQ(dialog.Txt起始金額().Text(), "100");
        EXPECT_TRUE(dialog.Option個股權重計算方式(2).Value());  // 依市值
        EXPECT_FALSE(dialog.Combo日個股屬性評分表().Enabled);
        EXPECT_EQ(dialog.Check需要庫存調整().Value(), 0);
        EXPECT_TRUE(dialog.Option計算週期方式_交易日().Value());
        EXPECT_TRUE(dialog.Option日().Value());
        EXPECT_TRUE(dialog.Frame交易日週期單位().Visible);
        EXPECT_FALSE(dialog.Combo計算週期方式_日曆天().Visible);
        dialog.Txt起始金額().SetText("250");
        dialog.Option個股權重計算方式(0).UserClick();
        // The cycle is stored only while this box is ticked; without this click the week unit
        // chosen next would not reach the wizard.
        dialog.Check需要庫存調整().UserClick();
        dialog.Option週().UserClick();
        dialog.Cmd確定().UserClick();
    });
    wizard.Cmd顯示圖表().UserClick();
    // The dialog instance is gone once the click returns, so its result can be read only from the
    // wizard.
    EXPECT_FALSE(ui::DefaultInstance<Frm買賣單預判模組>::Exists());
    const MoneySimulationSettings& money = wizard.Variables().Money;
    EXPECT_EQ(money.StartCapital, 250);
    EXPECT_EQ(money.WeightMethod, "1");
    EXPECT_EQ(money.AdjustPeriodKind, "交易日");
    EXPECT_EQ(money.AdjustPeriodUnit, "週");
    EXPECT_EQ(money.AdjustNonTradingRule, "");  // the trading-day kind keeps the rule that came in
    EXPECT_EQ(wizard.Public().SettingsChanged, -1);
}

// Leaving takes nothing from the controls, so the capital stays 100 and the method "3" although
// both were edited. The changed mark is set all the same: after this button it means that the
// dialog was opened, not that a value differs.
TEST_F(TradeCalcDialog, LeavingKeepsEverySettingButMarksTheSettingsChanged) {
    Frm歷史報酬分析精靈& wizard = MoneyWizard();
    WhileOpen([](Frm買賣單預判模組& dialog) {
        dialog.Txt起始金額().SetText("999");
        dialog.Option個股權重計算方式(3).UserClick();
        dialog.Cmd離開().UserClick();
    });
    wizard.Cmd顯示圖表().UserClick();
    EXPECT_EQ(wizard.Variables().Money.StartCapital, 100);
    EXPECT_EQ(wizard.Variables().Money.WeightMethod, "3");
    EXPECT_EQ(wizard.Public().SettingsChanged, -1);
}

TEST_F(TradeCalcDialog, OnTheReportPageTheButtonDoesNotOpenTheDialog) {
    Frm歷史報酬分析精靈& wizard = MoneyWizard();
    wizard.Cmd顯示圖表().SetCaption(kHedgeCaption);
    // No action is queued here. Should the dialog open after all, nothing would close it and the
    // test would wait in its modal loop.
    wizard.Cmd顯示圖表().UserClick();
    EXPECT_FALSE(ui::DefaultInstance<Frm買賣單預判模組>::Exists());
    EXPECT_EQ(wizard.Public().SettingsChanged, 0);
}

// The stored method is the option index plus one, so "4" opens on option 3. A method outside "1"
// to "4", such as "9" or the empty string, opens on option 2 and is therefore written back as "3".
TEST_F(TradeCalcDialog, WeightingMethodsOpenOnTheirOptionAndAnUnknownOneComesBackAsByMarketValue) {
    struct Case {
        const char* method_in;
        int option;
        const char* method_out;
    };
    for (const Case& c : {Case{"1", 0, "1"}, Case{"2", 1, "2"}, Case{"4", 3, "4"}, Case{"3", 2, "3"}, Case{"9", 2, "3"},
                          Case{"", 2, "3"}}) {
        // Starts each case from default values, so an answer left by the previous case cannot make
        // this one pass.
        TradeCalc() = {};
        TradeCalc().TradeCalcWeightMethod = c.method_in;
        TradeCalc().TradeCalcWeightColumn = "評分";
        // Capturing the case by reference works because the action runs inside OpenDialog(),
        // within the same pass of the loop.
        WhileOpen([&](Frm買賣單預判模組& dialog) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(dialog.Option個股權重計算方式(i).Value(), i == c.option) << c.method_in;
            // The column list is enabled for option 3 alone, which is why the column name is
            // checked only there.
            EXPECT_EQ(dialog.Combo日個股屬性評分表().Enabled, c.option == 3) << c.method_in;
            if (c.option == 3) {
                EXPECT_EQ(dialog.Combo日個股屬性評分表().Text(), "評分");
            }
            dialog.Cmd確定().UserClick();
        });
        // Blocks until the queued action has clicked OK, so the exchange already holds the result
        // on the next line.
        OpenDialog();
        EXPECT_EQ(TradeCalc().TradeCalcWeightMethod, c.method_out) << c.method_in;
    }
}

// Weekdays are stored from 1 but the boxes are indexed from 0, so "2|4" ticks boxes 1 and 3 and
// has to come back as "2|4", not "1|3". Unit "1" stands for the weekly rule.
TEST_F(TradeCalcDialog, AWeeklyCycleOpensWithOnlyTheListedWeekdaysTickedAndComesBackTheSame) {
    TradeCalc() = {};
    TradeCalc().TradeCalcAdjustPeriodKind = "日曆天";
    TradeCalc().TradeCalcAdjustPeriodUnit = "1";
    TradeCalc().TradeCalcAdjustDayList = "2|4";
    TradeCalc().TradeCalcNonTradingRule = "1";
    WhileOpen([](Frm買賣單預判模組& dialog) {
        // The exchange is given no flag for this box; it opens ticked because a cycle came in.
        EXPECT_EQ(dialog.Check需要庫存調整().Value(), 1);
        EXPECT_TRUE(dialog.Option計算週期方式_日曆天().Value());
        EXPECT_EQ(dialog.Combo計算週期方式_日曆天().Text(), "每週");
        EXPECT_TRUE(dialog.Combo計算週期方式_日曆天().Visible);
        EXPECT_FALSE(dialog.Frame交易日週期單位().Visible);
        EXPECT_TRUE(dialog.Frame每週計算週期().Visible);
        EXPECT_FALSE(dialog.Frame每月計算週期().Visible);
        EXPECT_TRUE(dialog.Frame非交易日計算規則().Visible);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.Check星期幾(i).Value(), i == 1 || i == 3 ? 1 : 0) << i;
        EXPECT_TRUE(dialog.Option非交易日計算規則_不買賣().Value());
        dialog.Cmd確定().UserClick();
    });
    OpenDialog();
    EXPECT_EQ(TradeCalc().TradeCalcAdjustPeriodKind, "日曆天");
    EXPECT_EQ(TradeCalc().TradeCalcAdjustPeriodUnit, "1");
    EXPECT_EQ(TradeCalc().TradeCalcAdjustDayList, "2|4");
    EXPECT_EQ(TradeCalc().TradeCalcNonTradingRule, "1");
}

// The unit picks the rule in the list and with it one of four frames, so each case also checks
// that the other three stay hidden.
TEST_F(TradeCalcDialog, CalendarRulesOpenOnTheirFramesAndStoreTheirUnit) {
    struct Case {
        const char* unit;
        const char* rule_text;
        bool weekly, monthly, quarterly, annual;
    };
    for (const Case& c :
         {Case{"2", "每月", false, true, false, false}, Case{"3", "季報公佈日", false, false, true, false},
          Case{"4", "年報公佈日", false, false, false, true}}) {
        TradeCalc() = {};
        TradeCalc().TradeCalcAdjustPeriodKind = "日曆天";
        TradeCalc().TradeCalcAdjustPeriodUnit = c.unit;
        // The same member carries weekdays for the weekly rule and two-digit months for the
        // monthly one, so its content can be read only together with the unit.
        TradeCalc().TradeCalcAdjustDayList = "01|03";
        TradeCalc().TradeCalcAdjustMonthDay = "15";
        // "2" selects the option that trades on the next trading day; "1" selects the one that
        // does not trade.
        TradeCalc().TradeCalcNonTradingRule = "2";
        WhileOpen([&](Frm買賣單預判模組& dialog) {
            EXPECT_EQ(dialog.Combo計算週期方式_日曆天().Text(), c.rule_text);
            EXPECT_EQ(dialog.Frame每週計算週期().Visible, c.weekly) << c.unit;
            EXPECT_EQ(dialog.Frame每月計算週期().Visible, c.monthly) << c.unit;
            EXPECT_EQ(dialog.Frame季報公佈日().Visible, c.quarterly) << c.unit;
            EXPECT_EQ(dialog.Frame年報公佈日().Visible, c.annual) << c.unit;
            EXPECT_TRUE(dialog.Option非交易日計算規則_取後一交易日買賣().Value());
            if (c.monthly) {
                EXPECT_EQ(dialog.Combo這個月的第幾天().Text(), "15");
            }
            dialog.Cmd確定().UserClick();
        });
        OpenDialog();
        EXPECT_EQ(TradeCalc().TradeCalcAdjustPeriodUnit, c.unit);
        EXPECT_EQ(TradeCalc().TradeCalcAdjustDayList, "01|03") << c.unit;  // the months came in; kept
        // The day also survives under the quarterly and annual rules, whose cases keep the monthly
        // frame hidden: confirming does not empty it there.
        EXPECT_EQ(TradeCalc().TradeCalcAdjustMonthDay, "15") << c.unit;
        EXPECT_EQ(TradeCalc().TradeCalcNonTradingRule, "2") << c.unit;
    }
}

TEST_F(TradeCalcDialog, ChoosingTheMonthlyRuleByHandStoresTheMonthsThatCameInAndTheChosenDay) {
    TradeCalc() = {};
    TradeCalc().TradeCalcAdjustDayList = "2|4";
    WhileOpen([](Frm買賣單預判模組& dialog) {
        // No period kind came in, so the box opens unticked and has to be ticked before a cycle
        // can be stored.
        dialog.Check需要庫存調整().UserClick();
        dialog.Option計算週期方式_日曆天().UserClick();
        EXPECT_TRUE(dialog.Frame每週計算週期().Visible);  // the first rule was selected at start-up
        // Setting the text acts like a choice from the list: the frames are switched at once,
        // before OK.
        dialog.Combo計算週期方式_日曆天().SetText("每月");
        EXPECT_TRUE(dialog.Frame每月計算週期().Visible);
        dialog.Combo這個月的第幾天().SetText("20");
        dialog.Option非交易日計算規則_不買賣().UserClick();
        dialog.Cmd確定().UserClick();
    });
    OpenDialog();
    EXPECT_EQ(TradeCalc().TradeCalcAdjustPeriodKind, "日曆天");
    EXPECT_EQ(TradeCalc().TradeCalcAdjustPeriodUnit, "2");
    // The month selection starts empty at every opening unless a monthly rule came in.
    EXPECT_EQ(TradeCalc().TradeCalcAdjustDayList, "");
    // The day comes from the box on the monthly frame, while the list that came in as "2|4" is not
    // carried over as months.
    EXPECT_EQ(TradeCalc().TradeCalcAdjustMonthDay, "20");
    EXPECT_EQ(TradeCalc().TradeCalcNonTradingRule, "1");
}

// The typed day count is limited to 1 through 32767, the largest std::int16_t: "-5" gives 1,
// "40000" gives 32767 and "2.5" gives 2. An unknown unit such as "xyz" opens as the day unit and
// is stored as "日".
TEST_F(TradeCalcDialog, TradingDayUnitsRoundTripAndTheSpecifiedDaysAreAtLeastOneAndAtMost32767) {
    struct Case {
        const char* unit_in;
        const char* days_text;  // typed into 指定天數 before OK; null: leave the box
        const char* unit_out;
        std::int16_t days_out;
    };
    for (const Case& c :
         {Case{"週", nullptr, "週", 7}, Case{"月", nullptr, "月", 7}, Case{"季", nullptr, "季", 7},
          Case{"年", nullptr, "年", 7}, Case{"日", nullptr, "日", 7}, Case{"指定", nullptr, "指定", 7},
          Case{"指定", "0", "指定", 1}, Case{"指定", "", "指定", 1}, Case{"指定", "-5", "指定", 1},
          Case{"指定", "2.5", "指定", 2}, Case{"指定", "40000", "指定", 32767}, Case{"xyz", nullptr, "日", 7}}) {
        TradeCalc() = {};
        TradeCalc().TradeCalcAdjustPeriodKind = "交易日";
        TradeCalc().TradeCalcAdjustPeriodUnit = c.unit_in;
        TradeCalc().TradeCalcAdjustSpecifiedDays = 7;
        // The day list, month day and non-trading rule serve the calendar kind. They are filled
        // here to show that confirming a trading-day cycle hands them back untouched.
        TradeCalc().TradeCalcAdjustDayList = "2|4";
        TradeCalc().TradeCalcAdjustMonthDay = "3";
        TradeCalc().TradeCalcNonTradingRule = "1";
        WhileOpen([&](Frm買賣單預判模組& dialog) {
            // Wrapped in std::string because == between two const char* values would compare
            // addresses, not text.
            if (std::string(c.unit_in) == "指定") {
                EXPECT_EQ(dialog.Txt指定天數().Text(), "7");
            }
            // Null and empty are different cases: null keeps the 7 that came in, while "" clears
            // the box and comes back as 1.
            if (c.days_text != nullptr) dialog.Txt指定天數().SetText(c.days_text);
            // The rule's option was set to "next trading day" at start-up; the stored rule stays.
            EXPECT_TRUE(dialog.Option非交易日計算規則_取後一交易日買賣().Value());
            dialog.Cmd確定().UserClick();
        });
        OpenDialog();
        const TradeCalcExchange& out = TradeCalc();
        EXPECT_EQ(out.TradeCalcAdjustPeriodKind, "交易日") << c.unit_in;
        EXPECT_EQ(out.TradeCalcAdjustPeriodUnit, c.unit_out) << c.unit_in;
        EXPECT_EQ(out.TradeCalcAdjustSpecifiedDays, c.days_out) << c.unit_in << " " << (c.days_text ? c.days_text : "");
        EXPECT_EQ(out.TradeCalcAdjustDayList, "2|4");
        EXPECT_EQ(out.TradeCalcAdjustMonthDay, "3");
        EXPECT_EQ(out.TradeCalcNonTradingRule, "1");
    }
}

// Switching the adjustment off is stored as empty strings in the kind, unit, day list, month day
// and rule. The day count is a number outside that group and keeps its 12.
TEST_F(TradeCalcDialog, UntickingTheAdjustmentEmptiesTheCycleButKeepsTheSpecifiedDays) {
    TradeCalc() = {};
    TradeCalc().TradeCalcAdjustPeriodKind = "日曆天";
    TradeCalc().TradeCalcAdjustPeriodUnit = "2";
    TradeCalc().TradeCalcAdjustSpecifiedDays = 12;
    TradeCalc().TradeCalcAdjustDayList = "01";
    TradeCalc().TradeCalcAdjustMonthDay = "5";
    TradeCalc().TradeCalcNonTradingRule = "2";
    WhileOpen([](Frm買賣單預判模組& dialog) {
        // The incoming cycle opened the box ticked, so a single click unticks it.
        dialog.Check需要庫存調整().UserClick();
        dialog.Cmd確定().UserClick();
    });
    OpenDialog();
    const TradeCalcExchange& out = TradeCalc();
    EXPECT_EQ(out.TradeCalcAdjustPeriodKind, "");
    EXPECT_EQ(out.TradeCalcAdjustPeriodUnit, "");
    EXPECT_EQ(out.TradeCalcAdjustDayList, "");
    EXPECT_EQ(out.TradeCalcAdjustMonthDay, "");
    EXPECT_EQ(out.TradeCalcNonTradingRule, "");
    EXPECT_EQ(out.TradeCalcAdjustSpecifiedDays, 12);
}

// The amount is the number at the start of the text, and reading stops at the first character that
// does not fit: "12萬" gives 12, not 120000, and "abc" gives 0.
TEST_F(TradeCalcDialog, TheStartAmountIsValOfFreeTextAndTheBoxSelectsAllOnFocus) {
    for (const auto& [typed, amount] : {std::pair{"1234.5", 1234.5}, std::pair{"12萬", 12.0}, std::pair{"abc", 0.0}}) {
        TradeCalc() = {};
        TradeCalc().TradeCalcStartAmount = 100;
        // The capture makes a string of its own, which also avoids capturing a structured binding
        // by name, something C++17 does not allow.
        WhileOpen([typed = std::string(typed)](Frm買賣單預判模組& dialog) {
            // Focus has to come before the new text: the box still shows "100", so a full
            // selection is 3 characters long.
            dialog.Txt起始金額().SetFocus();
            EXPECT_EQ(dialog.Txt起始金額().SelLength, 3);
            dialog.Txt起始金額().SetText(typed);
            dialog.Cmd確定().UserClick();
        });
        OpenDialog();
        // Exact comparison is fine here because 1234.5, 12 and 0 can all be represented exactly in
        // binary floating point.
        EXPECT_EQ(TradeCalc().TradeCalcStartAmount, amount) << typed;
    }
}

}  // namespace
}  // namespace qv::wizard
