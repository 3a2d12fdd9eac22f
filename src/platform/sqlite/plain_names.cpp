// Names whose equality under the engine's collation is equality of their lower-case ASCII letters.
#include "platform/sqlite/plain_names.h"

#include "platform/vb/utf8.h"

namespace qv::sqlite {

bool ComparedAsPlainName(std::string_view name) {
    if (!name.empty() && name.back() == ' ') return false;
    for (std::size_t i = 0; i < name.size(); i += vb::utf8::CharLength(name, i)) {
        const char32_t code = vb::utf8::Decode(name, i);
        const bool printable_ascii = code >= 0x20 && code <= 0x7E;
        const bool ideograph = (code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF);
        if (!printable_ascii && !ideograph) return false;
    }
    return true;
}

}  // namespace qv::sqlite
