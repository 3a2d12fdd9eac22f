// The key filter of numeric text boxes.
#include "conditions/key_filter.h"

#include <initializer_list>

namespace qv::conditions {
namespace {

bool IsDigitCode(int code) {
    return code >= 48 && code <= 57;
}

bool IsLetterCode(int code) {
    return (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
}

bool IsOneOf(int code, std::initializer_list<int> codes) {
    for (int c : codes)
        if (c == code) return true;
    return false;
}

}  // namespace

// Takes one typed code at a time and never sees the text already in the box, so it limits which
// characters may be typed, not where: "數字" lets 45 ('-') and 46 ('.') through at any position and
// any number of times.
std::int16_t GFun_FilterKeyAscii(std::int16_t key_ascii, const std::string& kind) {
    const int code = key_ascii;
    bool passes = false;
    if (kind == "數字") {
        passes = IsOneOf(code, {8, 45, 46, 110}) || IsDigitCode(code);
    } else if (kind == "正小數") {
        passes = IsOneOf(code, {8, 46, 110}) || IsDigitCode(code);
    } else if (kind == "純數字") {
        passes = code == 8 || IsDigitCode(code);
    } else if (kind == "負整數") {
        passes = IsOneOf(code, {8, 22, 45, 110}) || IsDigitCode(code);
    } else if (kind == "英數字") {
        passes = code == 8 || IsDigitCode(code) || IsLetterCode(code);
    } else {
        // Leaves before the codes shared by the known kinds are tested, so an unknown kind
        // swallows those as well.
        return 0;
    }
    return passes || IsOneOf(code, {2, 37, 38, 39, 40}) ? key_ascii : std::int16_t{0};
}

}  // namespace qv::conditions
