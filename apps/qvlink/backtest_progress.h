// The back-test command's progress: while it lives, the day the progress window shows is reported on
// standard error (progress_report.h) after each turn of the message loop. The share done is measured in
// calendar days from the first day replayed (a resumed run starts after the stored days) to the period's
// end. Program's thread.
#pragma once

#include <optional>
#include <string>

#include "progress_report.h"

namespace qv::app {

class BacktestProgress {
public:
    // `command` starts the plain lines; `period_end` is the last day of the period as a Date serial.
    BacktestProgress(std::string command, double period_end);
    ~BacktestProgress();
    BacktestProgress(const BacktestProgress&) = delete;
    BacktestProgress& operator=(const BacktestProgress&) = delete;

    // The computation ended: the report reaches 100 %.
    void Finish();

private:
    void Update();

    ProgressReport report_;
    long period_end_;            // day number of the period's last day
    std::optional<long> first_;  // day number of the first day shown
    std::string last_caption_;
};

}  // namespace qv::app
