// Opening the analysis wizard on a saved decision from code (the background host, tests): sets the
// opening values for the decision and loads and shows the default wizard, whose start-up restores the
// decision's settings. User-interface thread only.
#pragma once

#include <string>

namespace qv::wizard {

class Frm歷史報酬分析精靈;

// Opens the default wizard on decision `decision_id` as a back-test of returns (`mode_letter` "B") or a
// money simulation (any other letter), with the name and permission scope of the decision's header
// (empty when it has none). A wizard that is already loaded is unloaded first. The wizard comes back
// loaded, shown (modeless) and activated, so its settings count as unchanged. A non-empty `owner` makes the
// wizard run on that computer's behalf from its start-up on (SetRunOwner, with this request's
// administrator name).
Frm歷史報酬分析精靈& OpenWizardOnDecision(const std::string& decision_id, const std::string& mode_letter,
                                          const std::string& owner = {});

}  // namespace qv::wizard
