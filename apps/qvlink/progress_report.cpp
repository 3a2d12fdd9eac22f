// Progress on standard error (see progress_report.h).
#include "progress_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <fmt/core.h>

namespace qv::app {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

int Percent(double share) {
    return std::clamp(static_cast<int>(share * 100.0), 0, 100);
}

}  // namespace

ProgressReport::ProgressReport(std::string command)
    : command_(std::move(command)), terminal_(::isatty(STDERR_FILENO) != 0) {}

std::string ProgressReport::PlainLine(std::string_view command, std::string_view step, int percent,
                                      std::string_view detail) {
    std::string line = fmt::format("{}: {} {:3d} %", command, step, percent);
    if (!detail.empty()) line += fmt::format(" {}", detail);
    return line;
}

void ProgressReport::Draw(std::string_view step, int percent, std::string_view detail) {
    const int filled = percent * kBarWidth / 100;
    std::string text = fmt::format("\r[{}{}] {:3d} % {}", std::string(static_cast<std::size_t>(filled), '#'),
                                   std::string(static_cast<std::size_t>(kBarWidth - filled), '.'), percent, step);
    if (!detail.empty()) text += fmt::format(" {}", detail);
    fmt::print(stderr, "{:<72}", text);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressReport::Show(std::string_view step, double share, double step_share, std::string_view detail) {
    const int percent = Percent(share);
    if (terminal_) {
        const auto now = std::chrono::steady_clock::now();
        if (drawn_ && now - last_draw_ < kRedrawInterval) return;
        last_draw_ = now;
        Draw(step, percent, detail);
        return;
    }
    const int tenth = Percent(step_share) / 10;
    if (step == last_step_ && tenth <= last_tenth_) return;
    last_step_ = step;
    last_tenth_ = tenth;
    fmt::print(stderr, "{}\n", PlainLine(command_, step, percent, detail));
    std::fflush(stderr);
}

void ProgressReport::Finish(std::string_view step, std::string_view detail) {
    if (terminal_) {
        Draw(step, 100, detail);
        Stop();
        return;
    }
    if (step == last_step_ && last_tenth_ == 10) return;
    last_step_ = step;
    last_tenth_ = 10;
    fmt::print(stderr, "{}\n", PlainLine(command_, step, 100, detail));
}

void ProgressReport::Stop() {
    if (drawn_) fmt::print(stderr, "\n");
    drawn_ = false;
}

}  // namespace qv::app
