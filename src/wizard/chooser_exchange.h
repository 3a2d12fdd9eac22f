// What the wizard and the condition chooser hand each other: the kind word or the chosen condition's
// display text, the condition number, the current tooltip, the aspect (or "NOT"), and the sample table
// whose conditions are offered; the chooser itself, shown modally; and the host's condition editor. Until a chooser is
// installed, showing it leaves the exchange as it was, which the wizard reads as a chooser closed without an answer.
// One set per client thread.
#pragma once

#include <functional>
#include <string>

namespace qv::wizard {

struct ChooserExchange {
    std::string ChooserKindOrText;         // in: "事件", "買進" or "賣出"; out: the display text of the choice
    std::string ChooserConditionId;        // in: the current id; out: the chosen one
    std::string ChooserToolTip;            // in: the current tooltip of the row's button
    std::string ChooserSideOrNot;          // in: the current aspect or the default; out: the chosen aspect or "NOT"
    std::string CurrentSampleTable;        // the sample table the conditions are offered for; empty for "B001"
    std::string ConditionEditorCaller;     // the form that calls the host's condition editor
    bool ShowingConditionContent = false;  // true while the editor shows a condition's content
};

// This thread's exchange.
ChooserExchange& Chooser();

// Installs the chooser shown by ShowConditionChooser on this thread (an empty function removes it).
void SetConditionChooser(std::function<void()> chooser);

// Shows the chooser modally; it answers through Chooser().
void ShowConditionChooser();

// The host program's condition editor: shows the content of the condition of aspect `aspect` that the
// wizard's opening values name (`existing` true), or starts a new condition of that aspect on sample
// `sample` (`existing` false); `caller` names the calling form. The component has no editor of its own.
using ConditionEditor =
    std::function<void(const std::string& aspect, bool existing, const std::string& caller, const std::string& sample)>;

// Installs the editor of this thread (an empty function removes it).
void SetConditionEditor(ConditionEditor editor);

// Calls the installed editor; does nothing without one.
void Sub_NoOpShowConditionContent(const std::string& aspect, bool existing, const std::string& caller,
                                  const std::string& sample);

}  // namespace qv::wizard
