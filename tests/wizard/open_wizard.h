// A new decision's wizard of the back-test of returns on screen, without a database, for the settings-page tests: every
// test starts from a fresh thread state with its own home folder, and the wizard's first activation has cleared what
// start-up marked changed.
#pragma once

#include <gtest/gtest.h>

#include "conditions/wizard_start_values.h"
#include "foundation/request_context.h"
#include "platform/system/thread_state.h"
#include "support/temp_home.h"
#include "wizard/analysis_wizard.h"

namespace qv::wizard::testing {

class OpenWizard : public ::testing::Test {
protected:
    void SetUp() override {
        ResetThreadState();
        foundation::Context().LogDir = home_.path().string();
        foundation::Context().ComputerName = "PC01";
        conditions::WizardStart().WizardAnalysisKind = "B";  // the back-test of returns
    }
    void TearDown() override { ResetThreadState(); }

    // The default wizard, loaded and shown.
    static Frm歷史報酬分析精靈& Wizard() {
        Frm歷史報酬分析精靈& wizard = Frm歷史報酬分析精靈::Default();
        if (!wizard.Visible()) wizard.Show();
        return wizard;
    }
    static std::int16_t Changed() { return Frm歷史報酬分析精靈::Default().Public().SettingsChanged; }
    static void ClearChanged() { Frm歷史報酬分析精靈::Default().Public().SettingsChanged = 0; }

private:
    qv::testing::TempHome home_;
};

}  // namespace qv::wizard::testing
