// The comparison the catalogue and the stock universe use for codes, views and names: VB's text compare,
// which ignores case. Pure; any thread.
#pragma once

#include <string_view>

#include "platform/vb/text.h"

namespace qv::catalogue {

inline bool SameText(std::string_view a, std::string_view b) {
    return vb::TextEqual(a, b);
}

}  // namespace qv::catalogue
