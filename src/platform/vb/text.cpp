// VB's slicing, searching, splitting and trimming of UTF-8 text by characters. Pure; safe on any thread.
#include "platform/vb/text.h"

#include <string.h>

#include <algorithm>

#include "platform/vb/ascii.h"
#include "platform/vb/char_text.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

void RequireNonNegative(long value) {
    if (value < 0) Raise(5);
}

// Index of the first `find` in `text` at or after `from`, byte for byte, or npos. glibc's memmem skips
// ahead by pairs of bytes, where string_view::find stops at every byte equal to the first one sought
// (a quote, in a list of quoted codes).
std::size_t FindBytes(std::string_view text, std::string_view find, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    const void* at = ::memmem(text.data() + from, text.size() - from, find.data(), find.size());
    return at == nullptr ? std::string_view::npos
                         : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

// Whether `text` holds an ASCII letter, the only characters whose case ascii::Lower folds.
bool HasAsciiLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return ascii::Lower(c) >= 'a' && ascii::Lower(c) <= 'z'; });
}

// A text searched for another, both counted in characters. When both are ASCII alone a character is a
// byte and Text compare folds no more than its case, so the bytes are searched as they are, and a text
// sought without letters (a quoted stock code) is found byte for byte as Binary compare finds it; any
// other pair is searched as the characters Chars gives. A caller that reads only slices of the text
// (`slices_only`: no character positions) has a Binary search for well-formed UTF-8 made on the bytes
// too: such a text starts with no trail byte and each of its characters decodes from its own bytes alone,
// so it matches bytes exactly where it matches characters.
class Search {
public:
    Search(std::string_view text, std::string_view find, CompareMode mode, bool slices_only = false)
        : text_(text),
          find_(find),
          text_mode_(mode == CompareMode::Text && HasAsciiLetter(find)),
          bytes_((slices_only && mode == CompareMode::Binary && utf8::IsValid(find)) ||
                 (ascii::IsAscii(text) && ascii::IsAscii(find))) {
        if (bytes_) return;
        hay_ = Chars(text, mode);
        needle_ = Chars(find, mode);
    }

    std::size_t Size() const { return bytes_ ? text_.size() : hay_.chars.size(); }
    std::size_t FindSize() const { return bytes_ ? find_.size() : needle_.chars.size(); }

    // Index (0-based) of the first match at or after `from`, or npos.
    std::size_t First(std::size_t from) const {
        if (!bytes_) return hay_.chars.find(needle_.chars, from);
        if (!text_mode_) return FindBytes(text_, find_, from);
        if (find_.empty()) return from <= text_.size() ? from : std::string_view::npos;
        const char first = ascii::Lower(find_.front());
        for (std::size_t at = from; at <= text_.size() && find_.size() <= text_.size() - at; ++at)
            if (ascii::Lower(text_[at]) == first && Matches(at)) return at;
        return std::string_view::npos;
    }

    // Index (0-based) of the last match that begins at or before `last`, or npos.
    std::size_t Last(std::size_t last) const {
        if (!bytes_) return hay_.chars.rfind(needle_.chars, last);
        if (!text_mode_) return text_.rfind(find_, last);
        if (find_.size() > text_.size()) return std::string_view::npos;
        for (std::size_t at = std::min(last, text_.size() - find_.size()) + 1; at-- > 0;)
            if (Matches(at)) return at;
        return std::string_view::npos;
    }

    // The text of the characters [from, to).
    std::string_view Slice(std::size_t from, std::size_t to) const {
        if (bytes_) return text_.substr(from, to - from);
        return text_.substr(hay_.offsets[from], hay_.offsets[to] - hay_.offsets[from]);
    }

private:
    bool Matches(std::size_t at) const { return ascii::EqualsNoCase(text_.substr(at, find_.size()), find_); }

    std::string_view text_, find_;
    bool text_mode_, bytes_;
    CharText hay_, needle_;
};

// Whether replacing `find` by `replacement` leaves every text as it was: a Binary search for well-formed
// UTF-8 matches the very bytes sought, so putting them back changes nothing.
bool IsByteIdentity(std::string_view find, std::string_view replacement, CompareMode mode) {
    return mode == CompareMode::Binary && find == replacement && utf8::IsValid(find);
}

}  // namespace

long Len(std::string_view text) {
    return static_cast<long>(utf8::CharCount(text));
}

std::string Left(std::string_view text, long length) {
    RequireNonNegative(length);
    return std::string(text.substr(0, utf8::ByteOffset(text, static_cast<std::size_t>(length))));
}

std::string Right(std::string_view text, long length) {
    RequireNonNegative(length);
    const long total = Len(text);
    if (length >= total) return std::string(text);
    return std::string(text.substr(utf8::ByteOffset(text, static_cast<std::size_t>(total - length))));
}

std::string Mid(std::string_view text, long start) {
    if (start < 1) Raise(5);
    return std::string(text.substr(utf8::ByteOffset(text, static_cast<std::size_t>(start - 1))));
}

std::string Mid(std::string_view text, long start, long length) {
    if (start < 1) Raise(5);
    RequireNonNegative(length);
    const std::size_t begin = utf8::ByteOffset(text, static_cast<std::size_t>(start - 1));
    const std::string_view rest = text.substr(begin);
    return std::string(rest.substr(0, utf8::ByteOffset(rest, static_cast<std::size_t>(length))));
}

long InStr(std::string_view text, std::string_view find, CompareMode mode) {
    return InStr(1, text, find, mode);
}

long InStr(long start, std::string_view text, std::string_view find, CompareMode mode) {
    if (start < 1) Raise(5);
    if (text.empty()) return 0;
    if (find.empty()) return start;
    const Search search(text, find, mode);
    if (static_cast<std::size_t>(start) > search.Size()) return 0;
    const std::size_t at = search.First(static_cast<std::size_t>(start - 1));
    return at == std::string_view::npos ? 0 : static_cast<long>(at + 1);
}

bool InStrAny(std::string_view text, const std::vector<std::string>& finds, CompareMode mode) {
    if (text.empty()) return false;
    const bool ascii_text = ascii::IsAscii(text);
    std::optional<CharText> hay;  // the characters of `text`, decoded for the first text that is not ASCII
    for (const std::string& find : finds) {
        if (find.empty()) continue;
        if (ascii_text && ascii::IsAscii(find)) {
            if (InStr(text, find, mode) > 0) return true;
            continue;
        }
        if (!hay) hay = Chars(text, mode);
        if (hay->chars.find(Chars(find, mode).chars) != std::u32string::npos) return true;
    }
    return false;
}

long InStrRev(std::string_view text, std::string_view find, long start, CompareMode mode) {
    if (start == 0 || start < -1) Raise(5);
    if (text.empty()) return 0;
    const Search search(text, find, mode);
    const long length = static_cast<long>(search.Size());
    if (start == -1) start = length;
    if (find.empty()) return start > length ? 0 : start;
    if (start > length) return 0;
    const long last_start = start - static_cast<long>(search.FindSize());  // 0-based
    if (last_start < 0) return 0;
    const std::size_t at = search.Last(static_cast<std::size_t>(last_start));
    return at == std::string_view::npos ? 0 : static_cast<long>(at + 1);
}

std::string Replace(std::string_view text, std::string_view find, std::string_view replacement, long start, long count,
                    CompareMode mode) {
    if (start < 1 || count < -1) Raise(5);
    const std::string_view rest = text.substr(utf8::ByteOffset(text, static_cast<std::size_t>(start - 1)));
    if (rest.empty() || find.empty() || count == 0 || IsByteIdentity(find, replacement, mode)) return std::string(rest);
    const Search search(rest, find, mode, true);
    std::size_t at = search.First(0);
    if (at == std::string_view::npos) return std::string(rest);
    std::string out;
    out.reserve(rest.size() + (replacement.size() > find.size() ? replacement.size() - find.size() : 0));
    std::size_t from = 0;
    for (long done = 1; at != std::string_view::npos; ++done) {
        out += search.Slice(from, at);
        out += replacement;
        from = at + search.FindSize();
        if (count != -1 && done >= count) break;
        at = search.First(from);
    }
    out += search.Slice(from, search.Size());
    return out;
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter, long limit, CompareMode mode) {
    if (limit < -1) Raise(5);
    std::vector<std::string> parts;
    if (text.empty() || limit == 0) return parts;
    if (delimiter.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    const Search search(text, delimiter, mode, true);
    std::size_t from = 0;
    while (limit == -1 || static_cast<long>(parts.size()) < limit - 1) {
        const std::size_t at = search.First(from);
        if (at == std::string_view::npos) break;
        parts.emplace_back(search.Slice(from, at));
        from = at + search.FindSize();
    }
    parts.emplace_back(search.Slice(from, search.Size()));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += delimiter;
        out += parts[i];
    }
    return out;
}

std::string LTrim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string RTrim(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

std::string Space(long count) {
    RequireNonNegative(count);
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string String(long count, std::string_view character) {
    RequireNonNegative(count);
    if (character.empty()) Raise(5);
    const std::string_view first = character.substr(0, utf8::CharLength(character, 0));
    std::string out;
    out.reserve(first.size() * static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) out += first;
    return out;
}

std::string String(long count, int ansi_code) {
    if (ansi_code < -32768 || ansi_code > 65535) Raise(5);
    return String(count, Chr(((ansi_code % 256) + 256) % 256));
}

}  // namespace qv::vb
