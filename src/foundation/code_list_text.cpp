#include "foundation/code_list_text.h"

namespace qv::foundation {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool IsCodeCharacter(char c) {
    return c != '\'' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
}

}  // namespace

std::optional<std::vector<std::string>> ParseCodeList(std::string_view list) {
    std::vector<std::string> codes;
    if (TrimBlanks(list).empty()) return codes;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        const std::string_view item = TrimBlanks(list.substr(start, comma - start));
        if (item.size() < 2 || item.front() != '\'' || item.back() != '\'') return std::nullopt;
        const std::string_view code = item.substr(1, item.size() - 2);
        for (char c : code) {
            if (!IsCodeCharacter(c)) return std::nullopt;
        }
        codes.emplace_back(code);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return codes;
}

std::string QuotedCodeList(const std::vector<std::string>& codes) {
    std::string list;
    for (const auto& code : codes) {
        if (!list.empty()) list += ',';
        list += '\'';
        for (char c : code) list += c == '\'' ? std::string("''") : std::string(1, c);
        list += '\'';
    }
    return list;
}

std::optional<std::string> SafeCodeList(std::string_view list) {
    const auto codes = ParseCodeList(list);
    if (!codes) return std::nullopt;
    return QuotedCodeList(*codes);
}

}  // namespace qv::foundation
