// Layout, load, day display and cancel of Frm進度顯示表單.
#include "windows/backtest_progress_window.h"

#include <cmath>

#include <fmt/format.h>

#include "foundation/ui_helpers.h"
#include "platform/ui/message_loop.h"
#include "windows/window_files.h"
#include "windows/window_globals.h"

namespace qv::windows {
namespace {

constexpr const char* kCaption = "決策報酬分析中";
constexpr long kValueBlue = ui::Rgb(0, 0, 192);

struct FixedLabel {
    const char* name;
    const char* caption;
    int left, top;
};

// The caption and unit labels of the six rows.
constexpr FixedLabel kFixedLabels[] = {
    {"Label1", "日        期：", 1200, 120},
    {"Label2", "買        進：", 3780, 120},
    {"Label6", "檔", 5340, 120},
    {"Label4", "投資組合漲跌幅：", 1200, 360},
    {"Label8", "%", 3480, 360},
    {"Label3", "賣        出：", 3780, 360},
    {"Label7", "檔", 5340, 360},
    {"Label11", "投資組合報酬率：", 1200, 600},
    {"Label9", "%", 3480, 600},
    {"Label21", "券        空：", 3780, 600},
    {"Label17", "檔", 5340, 600},
    {"Label5", "加權指數報酬率：", 1200, 840},
    {"Label13", "%", 3480, 840},
    {"Label20", "回        補：", 3780, 840},
    {"Label14", "檔", 5340, 840},
    {"Label22", "作多事件記錄：", 1200, 1080},
    {"Label16", "作多持股：", 3780, 1080},
    {"Label12", "檔", 5340, 1080},
    {"Label25", "作空事件記錄：", 1200, 1320},
    {"Label15", "作空持股：", 3780, 1320},
    {"Label10", "檔", 5340, 1320},
};

void PlaceValueLabel(ui::Label& label, int left, int top, int width, const char* design_text, bool numeric) {
    label.Move(left, top, width, 180);
    label.ForeColor = kValueBlue;
    label.Alignment = numeric ? 1 : 0;
    label.SetCaption(design_text);
}

}  // namespace

Frm進度顯示表單::Frm進度顯示表單() : Form("Frm進度顯示表單") {
    Caption = kCaption;
    BackColor = ui::Rgb(224, 224, 224);
    Width = 5685;
    Height = 2250;
    animation_.Move(120, 120, 1035, 915);
    pbar_.Move(120, 1695, 4275, 300);
    pbar_.Min = 0;
    pbar_.Max = 100;
    cmd_cancel_.Move(4440, 1695, 1095, 300);
    cmd_cancel_.SetCaption("取消(&C)");
    cmd_cancel_.Click = [this] { Cmd取消_Click(); };
    PlaceValueLabel(label_date_, 2160, 120, 360, "日期", false);
    PlaceValueLabel(label_buy_, 4680, 120, 600, "買進", true);
    PlaceValueLabel(label_change_, 2820, 360, 600, "報酬", true);
    PlaceValueLabel(label_sell_, 4680, 360, 600, "賣出", true);
    PlaceValueLabel(label_return_, 2820, 600, 600, "報酬", true);
    PlaceValueLabel(label_short_sale_, 4920, 600, 360, "券空", true);
    PlaceValueLabel(label_index_, 2820, 840, 600, "指數", true);
    PlaceValueLabel(label_cover_, 4920, 840, 360, "回補", true);
    PlaceValueLabel(label_long_event_, 2460, 1080, 1080, "作多事件記錄", false);
    PlaceValueLabel(label_long_, 4560, 1080, 720, "作多持股", true);
    PlaceValueLabel(label_short_event_, 2460, 1320, 1080, "作空事件記錄", false);
    PlaceValueLabel(label_short_, 4560, 1320, 720, "作空持股", true);
    for (const auto& fixed : kFixedLabels) {
        auto label = std::make_unique<ui::Label>(this, fixed.name);
        label->Move(fixed.left, fixed.top, 0, 180);
        label->SetCaption(fixed.caption);
        fixed_labels_.push_back(std::move(label));
    }
}

void Frm進度顯示表單::Form_Load() {
    // A fresh window starts a new run: a cancel left over from the last run must not stop this one.
    Globals().BacktestCancelRequested = 0;
    Show();
    PlayComponentClip(animation_, "FINDFILE.AVI");
    ui::Yield();
    const std::string empty;
    Sub_把狀態秀出來(empty, empty, empty, empty, empty, empty, empty, empty, empty, empty, empty, empty);
}

void Frm進度顯示表單::Sub_定義PBar(const std::int16_t& Min, const std::int16_t& Max) {
    PBar().Min = Min;
    PBar().Max = Max;
}

void Frm進度顯示表單::Sub_把狀態秀出來(const std::string& 日期, const std::string& 買進, const std::string& 賣出,
                                       const std::string& 報酬, const std::string& 累計報酬, const std::string& 指數,
                                       const std::string& 作多持股, const std::string& 作空持股,
                                       const std::string& 券空, const std::string& 回補,
                                       const std::string& 作多事件記錄, const std::string& 作空事件記錄) {
    foundation::Sub_SetCaptionDoEvents(Label日期(), 日期);
    foundation::Sub_SetCaptionDoEvents(Label買進(), 買進);
    foundation::Sub_SetCaptionDoEvents(Label賣出(), 賣出);
    foundation::Sub_SetCaptionDoEvents(Label報酬(), 報酬);
    foundation::Sub_SetCaptionDoEvents(Label累計報酬(), 累計報酬);
    foundation::Sub_SetCaptionDoEvents(Label指數(), 指數);
    foundation::Sub_SetCaptionDoEvents(Label作多持股(), 作多持股);
    foundation::Sub_SetCaptionDoEvents(Label作空持股(), 作空持股);
    foundation::Sub_SetCaptionDoEvents(Label券空(), 券空);
    foundation::Sub_SetCaptionDoEvents(Label回補(), 回補);
    foundation::Sub_SetCaptionDoEvents(Label作多事件記錄(), 作多事件記錄);
    foundation::Sub_SetCaptionDoEvents(Label作空事件記錄(), 作空事件記錄);
    // The share done before this day's step, in whole percent.
    const float value = PBar().Value;
    const float max = PBar().Max;
    const auto pct = max > 0 ? static_cast<std::int16_t>(std::floor(value * 100.0f / max)) : std::int16_t{0};
    Caption = fmt::format("決策報酬分析中(已完成 {}% 分析)", pct);
    foundation::Sub_StepProgressBar(PBar());
}

void Frm進度顯示表單::Form_QueryUnload(int& cancel, ui::UnloadMode mode) {
    if (mode != ui::UnloadMode::kFormControlMenu) return;
    cancel = 1;
    Cmd取消_Click();
}

void Frm進度顯示表單::Cmd取消_Click() {
    Globals().BacktestCancelRequested = -1;
    Caption = "決策報酬分析中(正在取消中...)";
}

}  // namespace qv::windows
