// Editing a text by one typed key.
#include "platform/ui/key_edit.h"

#include <algorithm>

#include "platform/vb/utf8.h"

namespace qv::ui {
namespace {

// Byte offset of character `chars` of a UTF-8 text, clamped to its end.
std::size_t ByteOffset(const std::string& text, int chars) {
    return vb::utf8::ByteOffset(text, static_cast<std::size_t>(std::max(chars, 0)));
}

}  // namespace

std::optional<KeyEdit> EditByKey(const std::string& text, int sel_start, int sel_length, int key_ascii) {
    const std::size_t from = ByteOffset(text, sel_start);
    const std::size_t to = ByteOffset(text, sel_start + sel_length);
    KeyEdit edit{text, sel_start};
    if (key_ascii == 8) {
        if (from != to) {
            edit.text.erase(from, to - from);
        } else if (sel_start > 0) {
            const std::size_t before = ByteOffset(text, sel_start - 1);
            edit.text.erase(before, from - before);
            --edit.caret;
        }
    } else if (key_ascii >= 32 && key_ascii < 127) {
        edit.text.replace(from, to - from, 1, static_cast<char>(key_ascii));
        ++edit.caret;
    } else {
        return std::nullopt;
    }
    return edit;
}

}  // namespace qv::ui
