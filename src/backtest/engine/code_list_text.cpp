// Code-list helpers of the back-test engine (see code_list_text.h).
#include "backtest/engine/code_list_text.h"

#include "foundation/sql_text.h"
#include "platform/vb/text.h"

namespace qv::backtest {

// Edits code lists as plain text and rebuilds them for SQL. Tests and removals search for
// substrings, so an item must carry its quotes: '110' cannot match inside '1101' because the
// closing quote differs. An empty item is never found.
bool ListContains(std::string_view list, std::string_view item) {
    return !item.empty() && vb::InStr(list, item, vb::CompareMode::Text) > 0;
}

std::string RemoveFromList(std::string_view list, std::string_view item) {
    // Taking '2330' out of '1101','2330','2454' leaves two adjacent commas, which the next line
    // merges. For a holding list, pass the item with its "|" part, or that part stays behind.
    std::string rest = item.empty() ? std::string(list) : vb::Replace(list, item, "");
    return DropOuterCommas(vb::Replace(rest, ",,", ","));
}

int CountListItems(std::string_view list) {
    return static_cast<int>(vb::Split(list, ",").size());
}

std::string DropLeadingComma(std::string_view list) {
    if (!list.empty() && list.front() == ',') list.remove_prefix(1);
    return std::string(list);
}

std::string DropTrailingComma(std::string_view list) {
    if (!list.empty() && list.back() == ',') list.remove_suffix(1);
    return std::string(list);
}

std::string DropOuterCommas(std::string_view list) {
    return DropTrailingComma(DropLeadingComma(list));
}

std::string JoinLists(std::string_view list, std::string_view tail) {
    if (tail.empty()) return std::string(list);
    if (list.empty()) return std::string(tail);
    return std::string(list) + "," + std::string(tail);
}

std::string ItemCode(std::string_view item) {
    const auto bar = item.find('|');
    std::string code = vb::Trim(item.substr(0, bar));
    // The length check keeps a lone quote from being treated as an enclosing pair.
    if (code.size() >= 2 && code.front() == '\'' && code.back() == '\'') code = code.substr(1, code.size() - 2);
    return code;
}

std::string QuotedCode(std::string_view code) {
    return "'" + foundation::SqlTextValue(code) + "'";
}

std::string SqlCodeList(std::string_view list) {
    std::string result;
    for (const std::string& item : vb::Split(list, ",")) {
        if (!result.empty()) result += ",";
        result += QuotedCode(ItemCode(item));
    }
    // IN () is not valid SQL, so an empty list becomes one empty literal.
    return result.empty() ? "''" : result;
}

}  // namespace qv::backtest
