#include "foundation/sql_text.h"

#include "platform/vb/text.h"

namespace qv::foundation {

std::string SqlTextValue(std::string_view value) {
    return vb::Replace(value, "'", "''");
}

std::string SqlBracketName(std::string_view name) {
    return vb::Replace(name, "]", "]]");
}

std::string LikeLiteral(std::string_view text) {
    std::string pattern;
    for (char c : text) {
        if (c == '_' || c == '%' || c == '[')
            pattern += std::string("[") + c + "]";
        else
            pattern += c;
    }
    return pattern;
}

}  // namespace qv::foundation
