// Case mapping and comparison of texts and Variants. Text compare sorts with ICU's Traditional Chinese
// collation (stroke order) at secondary strength, so case and width are ignored. Each thread keeps its
// own collator; safe on any thread.
#include <algorithm>
#include <stdexcept>

#include "platform/vb/ascii.h"
#include "platform/vb/char_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/decimal.h"
#include "platform/vb/text.h"
#include "platform/vb/unicode.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

// Code points ordered as their UTF-16 code units order them (U+E000-U+FFFF after the supplementary
// planes), as VB's binary compare does.
char32_t Utf16OrderKey(char32_t c) {
    return c >= 0xE000 && c <= 0xFFFF ? c + 0x110000 : c;
}

int Sign(long long value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// This thread's collator, closed when the thread ends.
class ThreadCollator {
public:
    ThreadCollator() : collator_(unicode::OpenCollator("zh_TW", false)) {
        if (!collator_) throw std::runtime_error("ICU has no Traditional Chinese collation");
    }
    ~ThreadCollator() { unicode::CloseCollator(collator_); }
    ThreadCollator(const ThreadCollator&) = delete;
    ThreadCollator& operator=(const ThreadCollator&) = delete;
    UCollator* get() const { return collator_; }

private:
    UCollator* collator_;
};

UCollator* TextCollator() {
    thread_local const ThreadCollator collator;
    return collator.get();
}

bool IsNumberLike(const Variant& v) {
    return v.IsEmpty() || v.IsNumber() || v.Type() == VarType::Boolean || v.Type() == VarType::Date;
}

}  // namespace

std::string UCase(std::string_view text) {
    return MapChars(text, [](char32_t c, char32_t) { return unicode::ToUpper(c); });
}

std::string LCase(std::string_view text) {
    return MapChars(text, [](char32_t c, char32_t) { return unicode::ToLower(c); });
}

bool TextEqual(std::string_view a, std::string_view b) {
    // Texts whose bytes differ at most in the case of ASCII letters hold characters that fold alike; ASCII
    // characters fold by case alone.
    if (ascii::EqualsNoCase(a, b)) return true;
    // Every character folds to one character, so the empty text equals no other, and a character is one to
    // four bytes: texts whose sizes differ more than that hold different numbers of characters.
    if (a.empty() || b.empty() || a.size() > 4 * b.size() || b.size() > 4 * a.size()) return false;
    if (ascii::IsAscii(a) && ascii::IsAscii(b)) return false;
    return Chars(a, CompareMode::Text).chars == Chars(b, CompareMode::Text).chars;
}

int StrComp(std::string_view a, std::string_view b, CompareMode mode) {
    if (mode == CompareMode::Text) {
        // Texts that fold to the same characters are equal; the collator orders the rest.
        const CharText fa = Chars(a, CompareMode::Text);
        const CharText fb = Chars(b, CompareMode::Text);
        if (fa.chars == fb.chars) return 0;
        const std::optional<int> order = unicode::CollateUtf8(TextCollator(), a, b);
        if (order && *order != 0) return *order;
        return fa.chars < fb.chars ? -1 : 1;
    }
    const CharText ca = Chars(a, CompareMode::Binary);
    const CharText cb = Chars(b, CompareMode::Binary);
    const std::size_t common = std::min(ca.chars.size(), cb.chars.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char32_t ka = Utf16OrderKey(ca.chars[i]);
        const char32_t kb = Utf16OrderKey(cb.chars[i]);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    return Sign(static_cast<long long>(ca.chars.size()) - static_cast<long long>(cb.chars.size()));
}

std::optional<int> Compare(const Variant& a, const Variant& b, CompareMode mode) {
    if (a.IsNull() || b.IsNull()) return std::nullopt;
    if (a.IsObject() || b.IsObject()) Raise(13);
    if (a.IsString() && b.IsString()) return StrComp(a.Str(), b.Str(), mode);
    if (a.IsString()) return b.IsEmpty() ? StrComp(a.Str(), "", mode) : 1;
    if (b.IsString()) return a.IsEmpty() ? StrComp("", b.Str(), mode) : -1;
    if (IsNumberLike(a) && IsNumberLike(b)) {
        if (a.Type() == VarType::Currency && b.Type() == VarType::Currency) {
            return a.Cur().scaled < b.Cur().scaled ? -1 : (a.Cur().scaled > b.Cur().scaled ? 1 : 0);
        }
        if (a.Type() == VarType::Decimal && b.Type() == VarType::Decimal) return CompareDecimal(a.Dec(), b.Dec());
        const double x = CDbl(a);
        const double y = CDbl(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    Raise(13);
}

}  // namespace qv::vb
