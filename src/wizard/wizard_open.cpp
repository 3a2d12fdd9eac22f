// Opening the wizard on a saved decision.
#include "wizard/wizard_open.h"

#include "catalogue/record_reader.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "platform/vb/text.h"
#include "wizard/analysis_wizard.h"
#include "wizard/wizard_globals.h"

namespace qv::wizard {
namespace {

struct DecisionHeader {
    std::string name, scope;
};

// The name and permission scope of the decision's first header row; empty texts when there is none.
DecisionHeader ReadDecisionHeader(const std::string& decision_id) {
    DecisionHeader header;
    ado::RecordsetPtr row = foundation::FunRs_Execute(
        "select 條件名稱, 權限 from sysclece where 條件編號='" + foundation::SqlTextValue(decision_id) + "'",
        "錯誤''：");
    if (foundation::QueryRunner().QueryOk && row && !row->Eof()) {
        header = {vb::Trim(catalogue::TextValue(row->Fields("條件名稱").Value())),
                  vb::Trim(catalogue::TextValue(row->Fields("權限").Value()))};
    }
    foundation::Sub_CloseRecordset(row);
    return header;
}

}  // namespace

Frm歷史報酬分析精靈& OpenWizardOnDecision(const std::string& decision_id, const std::string& mode_letter,
                                          const std::string& owner) {
    if (ui::DefaultInstance<Frm歷史報酬分析精靈>::Exists()) Frm歷史報酬分析精靈::Default().Unload();
    const DecisionHeader header = ReadDecisionHeader(decision_id);
    conditions::WizardStartValues& start = conditions::WizardStart();
    start.WizardAnalysisKind = mode_letter;
    start.WizardStartFlag = -1;
    start.WizardStartText = header.scope;
    WizardOpening& opening = Opening();
    opening.WizardConditionId = decision_id;
    opening.WizardConditionName = header.name;
    Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
    if (!owner.empty()) SetRunOwner(owner, foundation::Context().AdminName);
    wizard.Show();
    return wizard;
}

}  // namespace qv::wizard
