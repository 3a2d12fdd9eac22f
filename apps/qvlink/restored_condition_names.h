// The condition names a front end shows on the wizard's strategy-group buttons: the wizard's restore of a
// saved decision leaves the condition buttons of its groups without text, the names being the host
// program's to look up; the report and the back-test describe the groups by these texts. Program's thread.
#pragma once

namespace qv::wizard {
class Frm歷史報酬分析精靈;
}

namespace qv::app {

// Gives each condition button of the wizard's strategy groups that has a condition and no text the
// condition's name (its id when it has no header).
void ShowRestoredConditionNames(wizard::Frm歷史報酬分析精靈& wizard);

}  // namespace qv::app
