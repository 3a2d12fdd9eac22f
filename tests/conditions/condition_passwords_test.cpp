/*
 * Checks the tag that shows a condition's password state and the comparison of a typed password
 * with the stored cipher text. The fixture names this computer PC01, which the tag looks for in
 * the list of unlocking computers. Stored values are enciphered while the test runs, so no cipher
 * text is written down here.
 */
#include "conditions/condition_passwords.h"

#include <gtest/gtest.h>

#include "foundation/cipher.h"
#include "foundation/request_context.h"
#include "platform/system/thread_state.h"
#include "support/temp_home.h"

namespace qv::conditions {
namespace {

class ConditionPasswords : public ::testing::Test {
protected:
    ConditionPasswords() {
        ResetThreadState();
        foundation::Context().ComputerName = "PC01";
    }
    ~ConditionPasswords() override { ResetThreadState(); }

    qv::testing::TempHome home_;
};

TEST_F(ConditionPasswords, TheTagSaysOnlyWhetherThereIsAPasswordAndWhetherThisComputerMayOpen) {
    const std::string cipher_text = foundation::Crypt().Fun加密("secret12", false);
    struct Case {
        std::string password, computers, expected;
    } cases[] = {
        {"", "\\PC01\\", "\\使用者            0"},  // no password: never unlocked, even when listed
        {cipher_text, "\\PC02\\pc01\\", "\\使用者************1"},
        {cipher_text, "\\PC02\\", "\\使用者************0"},
        {cipher_text, "PC01", "\\使用者************0"},  // listed only between backslashes
        {cipher_text, "\\PC011\\", "\\使用者************0"},
    };
    // The tag is the scope text, twelve blanks or asterisks, then 1 or 0. The mask keeps its width
    // for the eight-character password, so it does not give the length away. The name is matched
    // without regard to case, and the closing backslash keeps PC01 from matching PC011.
    for (const Case& c : cases) {
        const std::string tag = GFunStr_ConditionPasswordTag(c.password, c.computers, "\\使用者");
        EXPECT_EQ(tag, c.expected) << c.computers;
        EXPECT_EQ(tag.find("secret"), std::string::npos);
    }
}

TEST_F(ConditionPasswords, ATypedPasswordIsCheckedByItsCipherText) {
    // One typed password has to match any of three stored forms, since the stored text alone does
    // not come with a note of which form was used.
    foundation::cls_加解密& cipher = foundation::Crypt();
    struct Case {
        std::string typed, stored;
        bool matches;
    } cases[] = {
        {"secret12", cipher.Fun加密("secret12", false), true},
        {"secret13", cipher.Fun加密("secret12", false), false},
        {"密碼", cipher.Fun加密("密碼", false), true},
        {"secret12", cipher.Fun加密("secret12", true), true},  // the keyed numeric form
        {"secret12", cipher.GFun_GetEncode("secret12", {}), true},
        {"secret1", cipher.GFun_GetEncode("secret12", {}), false},
        {"", cipher.Fun加密("secret12", false), false},
        {"secret12", "", false},
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(FunBool_ConditionPasswordMatches(c.typed, c.stored), c.matches) << c.typed;
}

}  // namespace
}  // namespace qv::conditions
