#include "foundation/desktop_hooks.h"

#include <gtest/gtest.h>

namespace qv::foundation {
namespace {

TEST(DesktopHooks, EveryHookAnswersEmptyWhateverItIsGiven) {
    vb::Variant sample("樣本");
    std::string code_text = "2330";
    EXPECT_EQ(FunStr_NoOp(sample, "20240105", "D", code_text), "");
    EXPECT_EQ(code_text, "2330");
    EXPECT_EQ(FunObj_NoOp(sample, code_text), "");
    EXPECT_EQ(FunLng_NoOp("條件"), "");
    EXPECT_TRUE(FunAry_NoOpComboItems("A036", sample, code_text).empty());
    EXPECT_TRUE(FunAry_NoOp(1, "a", "b", "c", 2, 3, 4, 5).empty());
    EXPECT_EQ(FunInt_NoOp(), 0);
    Sub_NoOpRefreshConditionTree(1, 2, "x", 0, 0, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17);
    Sub_NoOpCloseProgressForm(sample);
    Sub_NoOp2("樣本設定", 1);
    Sub_NoOpShowConditionContent(1, 2, 3, "x");
    Sub_NoOpShowProgressForm("caption", 0, sample, 1);
    Sub_NoOpProgressText(1, "message", 3, 4, 5, 6);
    EXPECT_EQ(sample, vb::Variant("樣本"));
}

TEST(DesktopHooks, EndingTheProgramLetsTheCallerCarryOn) {
    int next_statement = 0;
    Sub_NoOpEndProgram();
    ++next_statement;
    EXPECT_EQ(next_statement, 1);
}

}  // namespace
}  // namespace qv::foundation
