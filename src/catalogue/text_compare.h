// The comparison the catalogue and the stock universe use for codes, views and names: VB's text compare,
// which ignores case. Pure; any thread.
#pragma once

#include <string_view>

#include "platform/vb/ascii.h"
#include "platform/vb/text.h"

namespace qv::catalogue {

inline bool SameText(std::string_view a, std::string_view b) {
    return vb::TextEqual(a, b);
}

// SameText of one text against many: whether it is ASCII is found once, and a pair of ASCII texts is
// compared here, by case alone, without a call.
class SameTextAs {
public:
    explicit SameTextAs(std::string_view text) : text_(text), ascii_(vb::ascii::IsAscii(text)) {}

    bool operator()(std::string_view other) const {
        if (ascii_ && vb::ascii::IsAscii(other)) return vb::ascii::EqualsNoCase(text_, other);
        return vb::TextEqual(text_, other);
    }

private:
    std::string_view text_;
    bool ascii_;
};

}  // namespace qv::catalogue
