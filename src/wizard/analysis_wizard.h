// Frm歷史報酬分析精靈: the decision-return analysis wizard, one form of six pages stacked on one another
// (0 首頁, 1 holding ratios, 2 long-side groups, 3 short-side groups, 4 period and sample, 5 report) with
// the Back, Next and Leave buttons below them; the Next button's caption carries the stage. When it
// loads it copies the opening values (conditions' start values and wizard/wizard_globals.h) into its own
// variables and reads only those afterwards. Its public values and the screening lists are used through
// the default instance without loading the form. One default instance per thread; unloading releases
// it, so the next use builds a fresh wizard.
#pragma once

#include <array>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "wizard/holding_ratio_page.h"
#include "wizard/period_cycle_page.h"
#include "wizard/sample_options_page.h"
#include "wizard/strategy_group_pages.h"
#include "wizard/wizard_state.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈 : public ui::Form {
public:
    Frm歷史報酬分析精靈();
    static Frm歷史報酬分析精靈& Default() { return ui::DefaultInstance<Frm歷史報酬分析精靈>::Get(); }

    // The screening's running list, restriction list and last weighted-score statement (this thread's).
    std::string& ScreenCodeList();
    std::string& CandidateCodeList();
    std::string& WeightedScoreSql();
    // The other public values; touching them does not load the form.
    WizardPublicValues& Public() { return public_; }
    // The computer name a queued background request runs for; empty otherwise. Only the background host
    // sets it (SetBackgroundRequest below).
    const std::string& RequestComputerName() const { return request_computer_name_; }
    // The names the user-scope tests compare owners with: those of the owner while the wizard runs for a
    // background request or on a decision's owner's behalf (each use logged), else this computer's and the
    // administrator's.
    std::string UserScopeComputerName() const;
    std::string UserScopeAdminName() const;

    const WizardFormVariables& Variables() const { return variables_; }
    WizardFormVariables& Variables() { return variables_; }

    // The controls of the settings pages with the settings their handlers keep (touching loads the form).
    SampleOptionsPage& Options() { return Touch(options_); }
    HoldingRatioPage& Ratios() { return Touch(ratios_); }
    StrategyGroupPages& Groups() { return Touch(groups_); }
    PeriodCyclePage& Cycle() { return Touch(cycle_); }

    // Pages 0 to 5; raises 340 for another index.
    ui::Frame& Frame歷史報酬分析精靈(int index);
    ui::CommandButton& Cmd上一步() { return Touch(cmd_back_); }
    ui::CommandButton& Cmd下一步() { return Touch(cmd_next_); }
    ui::CommandButton& Cmd取消() { return Touch(cmd_leave_); }
    ui::CommandButton& Cmd預覽() { return Touch(cmd_preview_); }
    ui::CommandButton& Cmd顯示圖表() { return Touch(cmd_chart_); }
    ui::CheckBox& Check建立複本() { return Touch(check_copies_); }
    // Page 0.
    ui::Label& Label8() { return Touch(label8_); }
    ui::Label& Label9() { return Touch(label9_); }
    ui::OptionButton& Option多空選項(int index);  // 0 long, 1 short, 2 both
    ui::ComboBox& Combo選擇代號表名稱() { return Options().Combo選擇代號表名稱; }
    ui::ComboBox& Combo選擇代號表名稱對應qvmenuid() { return Options().Combo選擇代號表名稱對應qvmenuid; }
    ui::CheckBox& Check設定持股比例() { return Ratios().Check設定持股比例; }
    ui::CheckBox& Check計算週轉一次交易成本() { return Options().Check計算週轉一次交易成本; }
    ui::TextBox& Txt計算週轉一次交易成本() { return Options().Txt計算週轉一次交易成本; }
    ui::TextBox& Txt交易手續費() { return Options().Txt交易手續費; }
    ui::ComboBox& Combo投資組合的漲幅計算原則() { return Options().Combo投資組合的漲幅計算原則; }
    // Page 4.
    ui::ListView& ListNow() { return Touch(list_now_); }
    ui::TextBox& Txt限制持股上限檔數(int index);  // 0 long, 1 short
    ui::CommandButton& Cmd回測過程進階設定() { return Touch(cmd_advanced_); }
    // Page 5.
    ui::Label& Label29() { return Touch(label29_); }
    ui::TextBox& Txt歷史報酬分析報告() { return Touch(txt_report_); }
    ui::CheckBox& Check預覽報表同時列出股票代號與股票名稱() {
        return Options().Check預覽報表同時列出股票代號與股票名稱;
    }
    ui::CommandButton& Cmd建議買賣個股() { return Touch(cmd_suggest_); }

protected:
    void Form_Load() override;
    // The first activation clears the changed mark, so the handlers start-up ran count as no edit.
    void Form_Activate() override;
    // Forgets the last run's trade scratch table; unloading is never refused.
    void Form_Unload(int& cancel) override;

private:
    friend void SetBackgroundRequest(const std::string& workbook_path, const std::string& computer_name,
                                     const std::string& admin_name);
    friend void SetRunOwner(const std::string& computer_name, const std::string& admin_name);
    void CopyOpeningValues();
    void ApplyModeLayout();
    void LoadStockListOnce();
    void SelectNewDecisionDefaults();
    void ShowPage(int page);
    void Cmd顯示圖表_Click();
    // Opens the trade-calculation dialog modally with the money-simulation settings and takes back
    // what it leaves; the settings count as changed whichever button closed it.
    void Sub_ShowActualDecisionSettings();

    WizardPublicValues public_;
    std::string request_computer_name_;
    bool runs_for_owner_ = false;
    WizardFormVariables variables_;

    std::array<ui::Frame, 6> pages_{{{this, "Frame歷史報酬分析精靈", 0},
                                     {this, "Frame歷史報酬分析精靈", 1},
                                     {this, "Frame歷史報酬分析精靈", 2},
                                     {this, "Frame歷史報酬分析精靈", 3},
                                     {this, "Frame歷史報酬分析精靈", 4},
                                     {this, "Frame歷史報酬分析精靈", 5}}};
    ui::CommandButton cmd_back_{this, "Cmd上一步"};
    ui::CommandButton cmd_next_{this, "Cmd下一步"};
    ui::CommandButton cmd_leave_{this, "Cmd取消"};
    ui::CommandButton cmd_preview_{this, "Cmd預覽"};
    ui::CommandButton cmd_chart_{this, "Cmd顯示圖表"};
    ui::CheckBox check_copies_{this, "Check建立複本"};
    ui::Label label8_{this, "Label8"};
    ui::Label label9_{this, "Label9"};
    ui::Image image2_{this, "Image2"};
    ui::Image image3_{this, "Image3"};
    ui::ListView list_now_{this, "ListNow"};
    ui::CommandButton cmd_advanced_{this, "Cmd回測過程進階設定"};
    ui::Label label29_{this, "Label29"};
    ui::TextBox txt_report_{this, "Txt歷史報酬分析報告"};
    ui::CommandButton cmd_suggest_{this, "Cmd建議買賣個股"};
    SampleOptionsPage options_{*this, pages_[0], pages_[4], pages_[5]};
    HoldingRatioPage ratios_{*this, pages_[0], pages_[1]};
    StrategyGroupPages groups_{*this, pages_[2], pages_[3], pages_[4]};
    PeriodCyclePage cycle_{*this, pages_[4]};
};

// Sets up the default wizard for a queued background request: the results workbook goes to
// `workbook_path`, and the user-scope tests compare owners with `computer_name` and `admin_name`
// instead of this computer's. For the background host program alone; never reached from a client call.
// The setting is logged.
void SetBackgroundRequest(const std::string& workbook_path, const std::string& computer_name,
                          const std::string& admin_name);

// Sets up the default wizard to run on a decision's owner's behalf: the user-scope tests, the decision
// save's among them, compare owners with `computer_name` and `admin_name` instead of this computer's; the
// results workbook is left as it is. For the background host program alone. The setting is logged.
void SetRunOwner(const std::string& computer_name, const std::string& admin_name);

}  // namespace qv::wizard
