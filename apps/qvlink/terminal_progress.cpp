// The progress bar on standard error.
#include "terminal_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <fmt/core.h>

#include "platform/ui/form.h"
#include "platform/ui/message_loop.h"
#include "windows/backtest_progress_window.h"

namespace qv::app {

TerminalProgress::TerminalProgress() : on_(::isatty(STDERR_FILENO) != 0) {
    if (on_) ui::SetYieldHook([this] { Draw(); });
}

TerminalProgress::~TerminalProgress() {
    if (!on_) return;
    ui::SetYieldHook({});
    if (drawn_) fmt::print(stderr, "\n");
}

void TerminalProgress::Draw() {
    using Window = windows::Frm進度顯示表單;
    if (!ui::DefaultInstance<Window>::Exists() || !Window::Default().IsLoaded()) return;
    const ui::ProgressBar& bar = Window::Default().PBar();
    if (bar.Max <= 0) return;
    const int width = 40;
    const int done = std::clamp(static_cast<int>(bar.Value / bar.Max * width), 0, width);
    fmt::print(stderr, "\r[{}{}] {:>5.0f}/{:.0f} {}", std::string(static_cast<std::size_t>(done), '#'),
               std::string(static_cast<std::size_t>(width - done), ' '), bar.Value, bar.Max,
               Window::Default().Label日期().Caption());
    drawn_ = true;
}

}  // namespace qv::app
