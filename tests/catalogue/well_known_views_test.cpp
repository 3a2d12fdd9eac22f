#include "catalogue/well_known_views.h"

#include <gtest/gtest.h>

#include "foundation/request_context.h"
#include "platform/system/thread_state.h"

namespace qv::catalogue {
namespace {

class WellKnownViewsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetThreadState(); }
    void TearDown() override { ResetThreadState(); }
};

TEST_F(WellKnownViewsTest, LaterEntryOfTheSameCodeWins) {
    Sub_RegisterWellKnownView("A058", "v_stocks_old");
    Sub_RegisterWellKnownView("A058", "v_stocks");
    EXPECT_EQ(Views().View_A058, "v_stocks");
}

TEST_F(WellKnownViewsTest, CodesAreComparedExactly) {
    Sub_RegisterWellKnownView("a058", "v_lower");
    Sub_RegisterWellKnownView("A058 ", "v_blank");
    Sub_RegisterWellKnownView("Z999", "v_unknown");
    EXPECT_EQ(Views().View_A058, "");
}

TEST_F(WellKnownViewsTest, EveryCodeReachesItsOwnText) {
    const struct {
        const char* code;
        std::string WellKnownViews::*member;
    } cases[] = {{"B001", &WellKnownViews::View_B001}, {"A036", &WellKnownViews::View_A036},
                 {"B021", &WellKnownViews::View_B021}, {"M001", &WellKnownViews::View_M001},
                 {"A187", &WellKnownViews::View_A187}, {"M438", &WellKnownViews::View_M438}};
    for (const auto& c : cases) {
        Sub_RegisterWellKnownView(c.code, std::string("view_") + c.code);
        EXPECT_EQ(Views().*c.member, std::string("view_") + c.code) << c.code;
    }
}

TEST_F(WellKnownViewsTest, MemberGroupTablesGoThroughTheAdministratorInRemoteMode) {
    auto& context = foundation::Context();
    context.AdminName = "\\管理者";
    Sub_RegisterWellKnownView("A020", "v_group_folders");
    EXPECT_EQ(Views().View_A020, "v_group_folders");

    context.AccessMode = "Personal";
    Sub_RegisterWellKnownView("A020", "v_group_folders");
    Sub_RegisterWellKnownView("A021", "v_group_members");
    Sub_RegisterWellKnownView("A016", "v_system_folders");
    EXPECT_EQ(Views().View_A020, "\\管理者v_group_folders");
    EXPECT_EQ(Views().View_A021, "\\管理者v_group_members");
    EXPECT_EQ(Views().View_A016, "v_system_folders");
}

TEST_F(WellKnownViewsTest, ALoadWithoutACodeKeepsThePreviousView) {
    Sub_RegisterWellKnownView("B021", "v_index_daily");
    Sub_RegisterWellKnownView("A058", "v_stocks");  // the next load has no B021 entry
    EXPECT_EQ(Views().View_B021, "v_index_daily");
}

}  // namespace
}  // namespace qv::catalogue
