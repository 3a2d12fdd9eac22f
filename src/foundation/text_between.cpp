#include "foundation/text_between.h"

#include "platform/vb/text.h"

namespace qv::foundation {

std::string FunStr_TextBetween(std::string_view text, std::string_view start_mark, std::string_view end_mark) {
    const long length = vb::Len(start_mark);
    const long p1 = vb::InStr(text, start_mark, vb::CompareMode::Text);
    if (p1 == 0) return {};
    if (end_mark.empty()) return vb::Mid(text, p1 + length);
    const long p2 = vb::InStr(p1 + length, text, end_mark, vb::CompareMode::Text);
    if (p2 == 0) return {};
    return vb::Mid(text, p1 + length, p2 - p1 - length);
}

}  // namespace qv::foundation
