// What an opener tells the analysis wizard besides the start values of the saved conditions (the kind
// letter, the start flag and the start text, conditions/wizard_start_values.h): the temporary flag and
// the name, number, boldness and colour of the opened decision; and two texts of the host program, the
// user's right codes and the title of message boxes. Nothing in the library sets the temporary flag,
// the boldness, the colour, the rights or the title; they hold 0 or empty unless a host sets them.
// The wizard copies them when it loads. One set per client thread; they keep their values after the
// wizard unloads.
#pragma once

#include <cstdint>
#include <string>

namespace qv::wizard {

struct WizardOpening {
    std::int16_t WizardTemporaryFlag = 0;   // -1: the opened decision is a temporary condition
    std::string WizardConditionName;        // 條件名稱 of the opened decision
    std::string WizardConditionId;          // 條件編號 of the opened decision
    std::int16_t WizardConditionBold = 0;   // 粗體 of the opened decision's header
    std::int32_t WizardConditionColor = 0;  // 文字顏色 of the opened decision's header
    // Comma-separated right codes: "▲" lets the wizard compute directly in remote mode; "B" or "▲"
    // skip the background-status query at start-up.
    std::string UserRightsList;
    std::string AppTitle;  // title of several message boxes
};

// This thread's set.
WizardOpening& Opening();

}  // namespace qv::wizard
