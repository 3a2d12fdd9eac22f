#include "conditions/wizard_start_values.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue/sample_members.h"
#include "conditions_database.h"
#include "qvlink/errors.h"

namespace qv::conditions::testing {
namespace {

using WizardStart = ConditionsDatabase;

TEST_F(WizardStart, ASampleKindMakesTheSampleCurrentWithItsMembers) {
    conditions::WizardStart() = {"Q", "舊的", 5, ""};
    GSub_SetSampleSource("B", "A225");
    const WizardStartValues& start = conditions::WizardStart();
    EXPECT_EQ(start.WizardAnalysisKind, "B");
    EXPECT_EQ(start.WizardStartText, "");
    EXPECT_EQ(start.WizardStartFlag, 0);
    EXPECT_EQ(start.CurrentSampleCode, "A225");
    EXPECT_EQ(catalogue::SampleMembers().GroupSampleSource, "'3105','6488','8069'");
    EXPECT_EQ(catalogue::SampleMembers().GroupSampleSelection, "'3105','6488','8069'");
}

TEST_F(WizardStart, KindsAAndQLeaveTheSampleAsItWas) {
    GSub_SetSampleSource("B", "A225");
    for (const char* kind : {"A", "Q"}) {
        conditions::WizardStart().WizardStartText = "舊的";
        conditions::WizardStart().WizardStartFlag = -1;
        GSub_SetSampleSource(kind, "B001");
        EXPECT_EQ(conditions::WizardStart().WizardAnalysisKind, kind);
        EXPECT_EQ(conditions::WizardStart().WizardStartText, "");
        EXPECT_EQ(conditions::WizardStart().WizardStartFlag, 0);
        EXPECT_EQ(conditions::WizardStart().CurrentSampleCode, "A225");
        EXPECT_EQ(catalogue::SampleMembers().GroupSampleSource, "'3105','6488','8069'");
    }
}

TEST_F(WizardStart, TheGroupSampleErrorPassesOn) {
    catalogue::Catalogue().SampleMemberCache.clear();
    try {
        GSub_SetSampleSource("B", "A225");
        FAIL() << "no error";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number, 999);
        EXPECT_EQ(error.description.rfind("定義群組樣本-", 0), 0u);
    }
    EXPECT_EQ(conditions::WizardStart().WizardAnalysisKind, "B");
}

}  // namespace
}  // namespace qv::conditions::testing
