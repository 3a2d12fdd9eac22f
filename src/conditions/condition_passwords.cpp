// Password tags and checks of saved conditions.
#include "conditions/condition_passwords.h"

#include "foundation/cipher.h"
#include "foundation/request_context.h"
#include "foundation/system_errors.h"
#include "platform/vb/text.h"

namespace qv::conditions {

std::string GFunStr_ConditionPasswordTag(const std::string& enciphered_password, const std::string& unlocking_computers,
                                         const std::string& prefix) {
    if (enciphered_password.empty()) return prefix + vb::Space(12) + "0";
    const std::string listed = "\\" + foundation::Context().ComputerName + "\\";
    const bool unlocked = vb::InStr(unlocking_computers, listed, vb::CompareMode::Text) > 0;
    return prefix + kPasswordMark + (unlocked ? "1" : "0");
}

bool FunBool_ConditionPasswordMatches(const std::string& typed, const std::string& enciphered_password) {
    if (enciphered_password.empty() || typed.empty()) return typed.empty() && enciphered_password.empty();
    foundation::cls_加解密& cipher = foundation::Crypt();
    // The numeric format writes an "S" after every character; its keyed form starts with the key letter.
    if (enciphered_password.find('S') != std::string::npos) {
        const bool keyed = enciphered_password[0] >= 'A' && enciphered_password[0] <= 'Z';
        return cipher.Fun加密(typed, keyed) == enciphered_password;
    }
    try {
        return cipher.GFun_GetEncode(typed, {}) == enciphered_password;
    } catch (...) {
        foundation::DescriptionOfSystemError();  // a text the cipher cannot encode matches nothing
        return false;
    }
}

}  // namespace qv::conditions
