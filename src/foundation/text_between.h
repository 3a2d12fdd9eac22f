// The part of a text between two marks, found without regard to letter case. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::foundation {

// The text after the first `start_mark` up to the next `end_mark`; everything after the start mark when
// the end mark is empty; the empty text when a mark is not found.
std::string FunStr_TextBetween(std::string_view text, std::string_view start_mark, std::string_view end_mark);

}  // namespace qv::foundation
