// Names whose equality under the engine's collation is equality of their lower-case ASCII letters.
#include "platform/sqlite/plain_names.h"

namespace qv::sqlite {

bool ComparedAsPlainName(std::string_view name) {
    if (!name.empty() && name.back() == ' ') return false;
    for (std::size_t i = 0; i < name.size();) {
        const auto lead = static_cast<unsigned char>(name[i]);
        if (lead >= 0x20 && lead <= 0x7E) {
            ++i;
            continue;
        }
        // Every ideograph of the two blocks takes three bytes, led by E3 to E9.
        if (lead < 0xE3 || lead > 0xE9 || i + 3 > name.size()) return false;
        const auto second = static_cast<unsigned char>(name[i + 1]), third = static_cast<unsigned char>(name[i + 2]);
        if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return false;
        const unsigned code = (lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
        if (!((code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF))) return false;
        i += 3;
    }
    return true;
}

}  // namespace qv::sqlite
