// What the wizard and the condition chooser hand each other: the kind word or the chosen condition's
// display text, the condition number, the current tooltip, the aspect (or "NOT"), and the sample table
// whose conditions are offered; and the chooser itself, shown modally. Until a chooser is installed,
// showing it leaves the exchange as it was, which the wizard reads as a chooser closed without an answer.
// One set per client thread.
#pragma once

#include <functional>
#include <string>

namespace qv::wizard {

struct ChooserExchange {
    std::string ChooserKindOrText;   // in: "事件", "買進" or "賣出"; out: the display text of the choice
    std::string ChooserConditionId;  // in: the current id; out: the chosen one
    std::string ChooserToolTip;      // in: the current tooltip of the row's button
    std::string ChooserSideOrNot;    // in: the current aspect or the default; out: the chosen aspect or "NOT"
    std::string CurrentSampleTable;  // the sample table the conditions are offered for; empty for "B001"
};

// This thread's exchange.
ChooserExchange& Chooser();

// Installs the chooser shown by ShowConditionChooser on this thread (an empty function removes it).
void SetConditionChooser(std::function<void()> chooser);

// Shows the chooser modally; it answers through Chooser().
void ShowConditionChooser();

}  // namespace qv::wizard
