// Frm進度顯示表單: the back-test's progress window. The wizard defines the bar's range, the day loop
// shows each replayed day's twelve figures and tests BacktestCancelRequested, which the cancel button
// sets. One default instance per thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace qv::windows {

class Frm進度顯示表單 : public ui::Form {
public:
    Frm進度顯示表單();
    static Frm進度顯示表單& Default() { return ui::DefaultInstance<Frm進度顯示表單>::Get(); }

    // Sets PBar.Min, then PBar.Max (the first call loads and shows the window).
    void Sub_定義PBar(const std::int16_t& Min, const std::int16_t& Max);
    // Shows one day's figures, puts the share done into the caption and steps the bar.
    void Sub_把狀態秀出來(const std::string& 日期, const std::string& 買進, const std::string& 賣出,
                          const std::string& 報酬, const std::string& 累計報酬, const std::string& 指數,
                          const std::string& 作多持股, const std::string& 作空持股, const std::string& 券空,
                          const std::string& 回補, const std::string& 作多事件記錄, const std::string& 作空事件記錄);

    ui::ProgressBar& PBar() { return Touch(pbar_); }
    ui::CommandButton& Cmd取消() { return Touch(cmd_cancel_); }
    ui::Animation& Animation進度顯示表單() { return Touch(animation_); }
    ui::Label& Label日期() { return Touch(label_date_); }
    ui::Label& Label買進() { return Touch(label_buy_); }
    ui::Label& Label賣出() { return Touch(label_sell_); }
    ui::Label& Label報酬() { return Touch(label_change_); }
    ui::Label& Label累計報酬() { return Touch(label_return_); }
    ui::Label& Label指數() { return Touch(label_index_); }
    ui::Label& Label作多持股() { return Touch(label_long_); }
    ui::Label& Label作空持股() { return Touch(label_short_); }
    ui::Label& Label券空() { return Touch(label_short_sale_); }
    ui::Label& Label回補() { return Touch(label_cover_); }
    ui::Label& Label作多事件記錄() { return Touch(label_long_event_); }
    ui::Label& Label作空事件記錄() { return Touch(label_short_event_); }

protected:
    void Form_Load() override;
    // The window has no close button of its own; the one the window system adds asks for the run's end
    // as 取消 does, and the window stays until the wizard closes it (a closed one would come back anew).
    void Form_QueryUnload(int& cancel, ui::UnloadMode mode) override;

private:
    void Cmd取消_Click();

    ui::Animation animation_{this, "Animation進度顯示表單"};
    ui::ProgressBar pbar_{this, "PBar"};
    ui::CommandButton cmd_cancel_{this, "Cmd取消"};
    ui::Label label_date_{this, "Label日期"};
    ui::Label label_buy_{this, "Label買進"};
    ui::Label label_sell_{this, "Label賣出"};
    ui::Label label_change_{this, "Label報酬"};
    ui::Label label_return_{this, "Label累計報酬"};
    ui::Label label_index_{this, "Label指數"};
    ui::Label label_long_{this, "Label作多持股"};
    ui::Label label_short_{this, "Label作空持股"};
    ui::Label label_short_sale_{this, "Label券空"};
    ui::Label label_cover_{this, "Label回補"};
    ui::Label label_long_event_{this, "Label作多事件記錄"};
    ui::Label label_short_event_{this, "Label作空事件記錄"};
    std::vector<std::unique_ptr<ui::Label>> fixed_labels_;  // captions and units
};

}  // namespace qv::windows
