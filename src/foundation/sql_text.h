// Values put into hand-built T-SQL: a text value between single quotes and a name between brackets can
// never end its literal, so outside input never changes what a statement does. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::foundation {

// Every single quote doubled, for a value written between single quotes.
std::string SqlTextValue(std::string_view value);

// Every "]" doubled, for a name written between brackets.
std::string SqlBracketName(std::string_view name);

// The LIKE pattern that matches `text` literally ("_", "%" and "[" bracketed); quotes are left as they are.
std::string LikeLiteral(std::string_view text);

}  // namespace qv::foundation
