// Opening the wizard on a saved decision.
#include "wizard/wizard_open.h"

#include "conditions/wizard_start_values.h"
#include "foundation/request_context.h"
#include "wizard/analysis_wizard.h"
#include "wizard/condition_header.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {

Frm歷史報酬分析精靈& OpenWizardOnDecision(const std::string& decision_id, const std::string& mode_letter,
                                          const std::string& owner) {
    if (ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists()) Frm歷史報酬分析精靈::Default().Unload();
    const ConditionHeader header = ReadConditionHeader(decision_id);
    conditions::WizardStartValues& start = conditions::WizardStart();
    start.WizardAnalysisKind = mode_letter;
    start.WizardStartFlag = -1;
    start.WizardStartText = header.scope;
    WizardOpening& opening = Opening();
    // The decision keeps the id it is stored under: an id typed in another case finds it, and everything the
    // wizard saves is written under the stored one.
    opening.WizardConditionId = header.id.empty() ? decision_id : header.id;
    opening.WizardConditionName = header.name;
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    if (!owner.empty()) SetRunOwner(owner, foundation::Context().AdminName);
    wizard.Show();
    return wizard;
}

}  // namespace qv::wizard
