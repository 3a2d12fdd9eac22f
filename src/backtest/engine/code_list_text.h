// The code lists of the back-test engine: codes between single quotes joined by commas ('1101','2330'),
// and the holding lists whose items add "|" and a date or a number of 張 to the quoted code. These
// helpers test, remove and count items the way the engine's lists are kept, and turn a list into the
// in-list of a statement with every code quoted again. Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::backtest {

// Whether `list` holds `item` (a quoted code, or a quoted code with its "|" part), without regard to case.
bool ListContains(std::string_view list, std::string_view item);

// `list` without every exact occurrence of `item`, then ",," made one comma, then one leading and one
// trailing comma dropped.
std::string RemoveFromList(std::string_view list, std::string_view item);

// The number of comma-separated parts of `list`; 0 for the empty text.
int CountListItems(std::string_view list);

// `list` with one leading comma dropped, or with one trailing comma dropped, or both.
std::string DropLeadingComma(std::string_view list);
std::string DropTrailingComma(std::string_view list);
std::string DropOuterCommas(std::string_view list);

// `tail` appended to `list` with a comma between them; the one that is empty adds nothing.
std::string JoinLists(std::string_view list, std::string_view tail);

// The codes of `list` for an IN list of a statement: each item trimmed, its enclosing single quotes
// taken off, and the code written again between quotes with its own quotes doubled, so that a list
// read back from storage can never change what the statement does. An empty list gives "''".
std::string SqlCodeList(std::string_view list);

// `code` between single quotes, its own quotes doubled: one item of a code list, fit for a statement.
std::string QuotedCode(std::string_view code);

// The code of one item: its text before "|", trimmed, without its enclosing quotes.
std::string ItemCode(std::string_view item);

}  // namespace qv::backtest
