// Code lists as the system stores them: codes between single quotes joined by commas ("'2330','2303'").
// A list read back from a table goes into SQL again only after it is parsed into its codes and written
// anew, so a stored text can never change what a statement does. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::foundation {

// The codes of a stored list; blanks around items are ignored and "" gives no code. None when an item is
// not one code between single quotes, or a code holds a quote or a control character.
std::optional<std::vector<std::string>> ParseCodeList(std::string_view list);

// The codes between single quotes, joined by commas.
std::string QuotedCodeList(const std::vector<std::string>& codes);

// A stored list written anew from its codes; none when it does not parse.
std::optional<std::string> SafeCodeList(std::string_view list);

}  // namespace qv::foundation
