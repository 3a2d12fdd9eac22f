// UTF-8 code point helpers; case folding is ICU's (platform/vb/unicode.h). Pure; safe on any thread.
#include "platform/sqlite/utf8_text.h"

#include "platform/ado/provider.h"
#include "platform/vb/unicode.h"

namespace qv::sqlite {

std::size_t CharCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

std::string_view FirstChars(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

char32_t FoldChar(char32_t c) {
    return vb::unicode::FoldCase(c);
}

std::u32string FoldCase(std::u32string_view text) {
    std::u32string out(text);
    for (auto& c : out) c = FoldChar(c);
    return out;
}

std::u32string WithoutAccents(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text)
        if (const char32_t base = vb::unicode::WithoutAccent(c); base != 0) out += base;
    return out;
}

std::u32string WithoutAccentsInPlace(std::u32string_view text) {
    std::u32string out(text);
    for (char32_t& c : out) {
        c = vb::unicode::WithoutAccent(c);
        if (c == 0)
            throw ado::ProviderError(
                "A combining mark in a text searched under an accent-insensitive collation is not supported by the "
                "embedded database.");
    }
    return out;
}

std::string_view TrimLeadingBlanks(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

}  // namespace qv::sqlite
