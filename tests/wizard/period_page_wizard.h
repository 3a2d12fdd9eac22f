// A new long decision of the back-test of returns on the sample database, walked to page 4 with group 0
// buying S00103 (close above 100) and selling when it no longer holds. The field
// conditions are built by the screening's builders, as the composition point installs them; questions go to a scripted
// prompter.
#pragma once

#include <memory>
#include <string>
#include <tuple>

#include "conditions/wizard_start_values.h"
#include "conditions_database.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/prompter.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"
#include "wizard/analysis_wizard.h"
#include "wizard/chooser_exchange.h"

namespace qv::wizard::testing {

class PeriodPageWizard : public conditions::testing::ConditionsDatabase {
protected:
    PeriodPageWizard() {
        screening::SetFaceBuilders(screening::FunRec_FieldFaceBuilders());
        ui::SetPrompter(prompter_);
        conditions::WizardStart().WizardAnalysisKind = "B";
        Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
        wizard.Show();
        wizard.Cmd下一步().UserClick();
        StrategyGroupSide& side = wizard.Groups().Long;
        for (const auto& [id, aspect, button] : {std::tuple{"S00103", "3", &side.Cmd買進條件設定[0]},
                                                 std::tuple{"NOT", "NOT", &side.Cmd賣出條件設定[0]}}) {
            SetConditionChooser([id = std::string(id), aspect = std::string(aspect)] {
                Chooser().ChooserConditionId = id;
                Chooser().ChooserSideOrNot = aspect;
                Chooser().ChooserKindOrText = id;
            });
            button->UserClick();
        }
        wizard.Cmd下一步().UserClick();
    }
    ~PeriodPageWizard() override {
        ui::SetYieldHook({});
        ui::SetPrompter(nullptr);
        screening::SetFaceBuilders({});
    }
    static Frm歷史報酬分析精靈& Wizard() { return Frm歷史報酬分析精靈::Default(); }

    std::shared_ptr<ui::ScriptedPrompter> prompter_ = std::make_shared<ui::ScriptedPrompter>();
};

}  // namespace qv::wizard::testing
