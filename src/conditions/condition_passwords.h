// Password protection of saved conditions without the password ever leaving its cipher text: the tag
// the condition chooser keeps with each condition says only whether it has a password and whether this
// computer may open it, and a typed password is checked by enciphering it with the component's cipher
// and comparing cipher texts. Caller's thread (the cipher object is the thread's).
#pragma once

#include <string>

namespace qv::conditions {

// What stands in a tag's twelve password characters when the condition has a password.
inline constexpr const char* kPasswordMark = "************";

// `prefix` (the condition's trimmed scope), twelve characters that are blanks without a password and
// kPasswordMark with one, and "1" when the condition has a password and `unlocking_computers` lists
// "\<this computer>\" (case ignored), else "0".
std::string GFunStr_ConditionPasswordTag(const std::string& enciphered_password, const std::string& unlocking_computers,
                                         const std::string& prefix);

// True when `typed` enciphers to `enciphered_password` in the cipher format the stored text is written
// in (the numeric format, with or without its key letter, or the text format with the default key).
// A condition without a password matches only the empty text.
bool FunBool_ConditionPasswordMatches(const std::string& typed, const std::string& enciphered_password);

}  // namespace qv::conditions
