// The back-test's progress on standard error (see backtest_progress.h).
#include "backtest_progress.h"

#include <cmath>

#include "platform/ui/form.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/date_serial.h"
#include "windows/backtest_progress_window.h"

namespace qv::app {
namespace {

constexpr const char* kStep = "computing";

// The day number of a "yyyymmdd" caption; nothing for another text.
std::optional<long> DayOfCaption(const std::string& caption) {
    if (caption.size() != 8 || caption.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int date = std::stoi(caption);
    return vb::DayNumber(date / 10000, date / 100 % 100, date % 100);
}

}  // namespace

BacktestProgress::BacktestProgress(std::string command, double period_end)
    : report_(std::move(command)), period_end_(static_cast<long>(std::floor(period_end))) {
    ui::SetYieldHook([this] { Update(); });
}

BacktestProgress::~BacktestProgress() {
    ui::SetYieldHook({});
    report_.Stop();
}

void BacktestProgress::Update() {
    using Window = windows::Frm進度顯示表單;
    if (!ui::DefaultInstance<Window>::Exists() || !Window::Default().IsLoaded()) return;
    const std::string& caption = Window::Default().Label日期().Caption();
    if (caption == last_caption_) return;
    last_caption_ = caption;
    const std::optional<long> day = DayOfCaption(caption);
    if (!day) return;
    if (!first_) first_ = *day;
    const long span = period_end_ - *first_;
    const double share = span > 0 ? static_cast<double>(*day - *first_) / static_cast<double>(span) : 0.0;
    report_.Show(kStep, share, share, caption);
}

void BacktestProgress::Finish() {
    report_.Finish(kStep, last_caption_);
}

}  // namespace qv::app
