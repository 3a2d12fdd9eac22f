// Names of new saved conditions: the characters a name may not hold are removed, and the user is asked
// until the name is short enough and not taken by a condition of the same face that this computer can
// see. Questions go through the thread's prompter; the one query through the query runner.
#pragma once

#include <cstdint>
#include <string>

namespace qv::conditions {

// Removes every "[", "]", "'" and "_" (in that order), stores the result in `name` and returns it.
std::string GFunStr_StripNameChars(std::string& name);

// Asks for a name with `prompt` and `title`, proposing `default_name`; the answer is trimmed, then
// stripped. Returns it when it is not empty, has at most `maximum_length` characters and no visible
// condition of `face` (system, administrator's, this computer's) has it; the empty text when the user
// gives nothing or the query fails. Otherwise warns ("注意") and asks again, proposing the stripped name.
std::string GFunStr_InputConditionName(const std::string& prompt, const std::string& title,
                                       const std::string& default_name, std::int16_t maximum_length,
                                       const std::string& face);

}  // namespace qv::conditions
