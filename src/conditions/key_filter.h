// The key filter of the wizard's numeric text boxes: which typed character codes each input kind lets
// through. Pure; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace qv::conditions {

// `key_ascii` when input kind `kind` ("數字", "正小數", "純數字", "負整數", "英數字") lets it through, else 0;
// any other kind swallows every key. The codes 2, 37, 38, 39 and 40 pass every known kind.
std::int16_t GFun_FilterKeyAscii(std::int16_t key_ascii, const std::string& kind);

}  // namespace qv::conditions
