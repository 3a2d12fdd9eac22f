// Progress of a long command on standard error. On a terminal one bar, redrawn in place at most ten times a
// second, that ends at 100 % when the work ends; elsewhere (a pipe, a log file) one plain line per step and
// per tenth of a step. Program's thread.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace qv::app {

class ProgressReport {
public:
    // `command` starts every plain line ("sample-db", "backtest S00140").
    explicit ProgressReport(std::string command);
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // `share` (0 to 1) of the whole work is done, now in `step`, of which `step_share` is done; `detail`
    // says where (a date).
    void Show(std::string_view step, double share, double step_share, std::string_view detail = {});
    // The work ended: the bar at 100 %, or the last plain line, and the bar's line ended.
    void Finish(std::string_view step, std::string_view detail = {});
    // The work stopped short: the bar's line is ended where it stands.
    void Stop();

    // The plain line of one moment: "COMMAND: STEP  40 % DETAIL".
    static std::string PlainLine(std::string_view command, std::string_view step, int percent, std::string_view detail);

private:
    void Draw(std::string_view step, int percent, std::string_view detail);

    std::string command_;
    bool terminal_;
    bool drawn_ = false;  // a bar is on the terminal's current line
    std::chrono::steady_clock::time_point last_draw_{};
    std::string last_step_;
    int last_tenth_ = -1;  // the tenth of the last step reached in a plain line
};

}  // namespace qv::app
