// The module-level variables the progress, wait, splash and question windows share with their callers:
// the two cancel flags, the question window's message and answer, and the program title and version the
// splash window shows. One copy per thread.
#pragma once

#include <cstdint>
#include <string>

namespace qv::wizard {

struct WindowGlobals {
    // Empty = idle; "1" asks Frm進度畫面 for its wide layout before it loads; "2" = cancel requested.
    std::string CancelRequestFlag;
    // -1 when the back-test's cancel button was clicked, else 0.
    std::int16_t BacktestCancelRequested = 0;
    // Before Frm詢問畫面 opens: its message; after an answer: "1" to "5".
    std::string AskDialogMessage;
    // Shown by frmSplash; nothing in the system sets them.
    std::string ProgramTitle;
    std::int32_t ProgramVersion = 0;
};

// This thread's copy.
WindowGlobals& Globals();

}  // namespace qv::wizard
