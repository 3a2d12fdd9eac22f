// Comparison of names ignoring ASCII case, as field names and connection-string keys are compared
// (other characters, Chinese among them, compare exactly). Pure; safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace qv::ado {

inline char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

inline std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

}  // namespace qv::ado
