/*
 * Tries one shared list of key codes against each input kind of GFun_FilterKeyAscii, where a code
 * that passes comes back unchanged and a blocked one comes back as 0.
 */
#include "conditions/key_filter.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace qv::conditions {
namespace {

TEST(KeyFilter, EachInputKindLetsItsOwnCodesThrough) {
    // Codes tried against every kind: the common ones, backspace, paste, "-", ".", digits, letters, "n".
    const std::int16_t codes[] = {2, 8, 22, 37, 40, 45, 46, 47, 48, 57, 58, 65, 90, 97, 110, 122, 13, 32};
    struct Case {
        std::string kind;
        std::vector<std::int16_t> passing;
    } cases[] = {
        {"數字", {2, 8, 37, 40, 45, 46, 48, 57, 110}},
        {"正小數", {2, 8, 37, 40, 46, 48, 57, 110}},
        {"純數字", {2, 8, 37, 40, 48, 57}},
        {"負整數", {2, 8, 22, 37, 40, 45, 48, 57, 110}},
        {"英數字", {2, 8, 37, 40, 48, 57, 65, 90, 97, 110, 122}},
        {"", {}},
        {"數 字", {}},
    };
    // Code 45, for example, passes for 數字 but gives 0 for 正小數. An empty kind, or one with a stray
    // space, blocks the whole list.
    for (const Case& c : cases)
        for (std::int16_t code : codes) {
            const bool passes = std::find(c.passing.begin(), c.passing.end(), code) != c.passing.end();
            EXPECT_EQ(GFun_FilterKeyAscii(code, c.kind), passes ? code : 0) << c.kind << " " << code;
        }
}

}  // namespace
}  // namespace qv::conditions
