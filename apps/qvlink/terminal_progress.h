// The back-test command's progress bar: while it lives, the progress window's bar and date are drawn on
// standard error after each turn of the message loop, when standard error is a terminal. Program's thread.
#pragma once

namespace qv::app {

class TerminalProgress {
public:
    TerminalProgress();
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

private:
    void Draw();
    bool on_;
    bool drawn_ = false;
};

}  // namespace qv::app
