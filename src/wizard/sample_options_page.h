// The sample, cost, cap and other option controls of the analysis wizard: the operation mode, the sample
// table and the trading costs of page 0, the holding caps with their selection principle, the price
// rule, the stops and the exclusions of page 4, and the report option of page 5; the settings their
// handlers keep and everything set up from the sample table. Owned by the wizard form; handlers run when
// code sets a control. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// A side's holding cap and selection principle (作多/作空是否設定持股上限, …選股原則, …選股原則排序方式).
struct HoldingCapSettings {
    std::int16_t CapOn = 0;
    std::string Principle;  // "隨機" or a field of the sample
    std::string Order;      // "Desc" for 高, empty for 低
};

struct SampleOptionSettings {
    float 週轉一次交易成本 = 0;  // percent; 0 while the cost box is unticked
    float 交易手續費 = 0;
    std::string 投資組合的漲幅計算原則;       // "1" equal weights, "2" by market value
    std::string 買賣價位取用原則;             // "1" the day's close, "2" the next day's open
    std::array<HoldingCapSettings, 2> Caps;   // 0 long, 1 short
    std::int16_t ExportListsCodeAndName = 0;  // the exported report lists codes with names
    // Set up from the sample table for the back-test.
    std::string SampleCodeColumn, SampleDailyView, SampleIndexStock, SampleChangeColumn;
    std::string SampleQuoteTable, SampleQuoteCodeColumn, SamplePriceColumn;
};

class SampleOptionsPage {
public:
    SampleOptionsPage(Frm歷史報酬分析精靈& wizard, ui::Frame& home_page, ui::Frame& period_page,
                      ui::Frame& report_page);

    // Sets up everything that depends on the sample table; empty stands for the default list "B001".
    void Sub_SetSampleTable(const std::string& sample_table);
    // Both principle lists: "隨機", then the sample's daily other columns.
    void Sub_FillSelectionPrincipleCombos(const std::string& table);

    SampleOptionSettings Settings;

    ui::Label Label操作方式;                         // "請選擇您的操作方式："
    std::array<ui::OptionButton, 3> Option多空選項;  // 作多, 作空, 多空雙向
    ui::ComboBox Combo選擇代號表名稱;
    ui::ComboBox Combo選擇代號表名稱對應qvmenuid;
    ui::CheckBox Check計算週轉一次交易成本;
    ui::TextBox Txt計算週轉一次交易成本;
    ui::TextBox Txt交易手續費;
    std::array<ui::Label, 4> Label交易成本;  // "稅:", "% +", "手續費:", "%" around the two cost boxes
    ui::Label Label7;                        // "投資組合的漲幅計算原則:"
    ui::ComboBox Combo投資組合的漲幅計算原則;
    ui::Label Label持股總數設定;
    std::array<ui::CheckBox, 2> Check限制持股上限;
    std::array<ui::TextBox, 2> Txt限制持股上限檔數;
    ui::Label Label17;  // "檔" after the long cap count
    ui::Label Label26;  // "檔" after the short cap count
    std::array<ui::Frame, 2> Frame選股原則;
    std::array<ui::Label, 2> Label選股原則;
    std::array<ui::ComboBox, 2> Combo選股原則;
    std::array<ui::OptionButton, 2> Option選股原則_作多;  // 0 高, 1 低
    std::array<ui::OptionButton, 2> Option選股原則_作空;
    ui::Label Label買賣價位取用原則;
    ui::ComboBox Combo買賣價位取用原則;
    ui::Frame Frame檢查停損停利;
    std::array<ui::CheckBox, 2> Check停損利;  // 0 停利, 1 停損
    std::array<ui::TextBox, 2> Txt停損利;
    std::array<ui::Label, 2> Label停損利;  // "%"
    ui::CheckBox Check是否逐日計算報酬;
    ui::CheckBox Check套用還權後日收盤;
    ui::CheckBox Check目前已下市列入回測;
    ui::CheckBox Check是否排除一價到底的股票;
    ui::CheckBox Check是否排除無交易價的股票;
    ui::CheckBox Check預覽報表同時列出股票代號與股票名稱;

private:
    void LayOut(ui::Frame& home_page, ui::Frame& period_page, ui::Frame& report_page);
    // Places the controls on their pages; those of page 4 stand in its advanced part, right of the
    // narrow page, seen once the person widens the wizard.
    void Place();
    void WireHandlers();
    void WireCapSide(int side);
    void Combo選擇代號表名稱_Click();
    void Check計算週轉一次交易成本_Click();
    void Sub_ToggleHoldingCapControls(int side);
    void Sub_ReadSelectionPrinciple(int side);
    std::array<ui::OptionButton, 2>& OrderOptions(int side);
    void MarkChanged();

    Frm歷史報酬分析精靈& wizard_;
};

}  // namespace qv::wizard
