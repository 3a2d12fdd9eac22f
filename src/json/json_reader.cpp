// The JSON reader: one pass over the UTF-8 bytes, the open containers kept on a list of their own. Every character the
// grammar looks at is ASCII, so the bytes of other characters only ever pass through; positions in messages count
// characters. One state per thread.
#include "json/json_reader.h"

#include <memory>
#include <optional>
#include <vector>

#include "json/string_builder.h"
#include "platform/system/thread_state.h"
#include "platform/vb/collections.h"
#include "platform/vb/decimal.h"
#include "platform/vb/text.h"
#include "platform/vb/utf8.h"
#include "qvlink/errors.h"

namespace qv::json {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A misspelt literal's line quotes the text after it up to this many characters: every such line
// quoting the whole rest would let a text of n characters leave lines of about n * n / 8 characters.
constexpr long kQuotedRestLimit = 200;

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The control character of an escape letter ("n" is LF …), 0 for any other letter.
char32_t ControlEscape(char letter) {
    switch (letter) {
        case 'b': return 8;
        case 'f': return 12;
        case 'n': return 10;
        case 'r': return 13;
        case 't': return 9;
        default: return 0;
    }
}

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Gathers text values, one after the other in one builder: runs of bytes as they stand, and escaped
// UTF-16 code units, a high surrogate joined with the low one right after it (a surrogate left alone
// becomes U+FFFD).
class TextGatherer {
public:
    void AppendRun(std::string_view run) {
        FlushSurrogate();
        builder_.Append(run);
    }
    void AppendUnit(char32_t unit) {
        if (high_ && IsLowSurrogate(unit)) {
            AppendCodePoint(0x10000 + ((*high_ - 0xD800) << 10) + (unit - 0xDC00));
            high_.reset();
            return;
        }
        FlushSurrogate();
        if (IsHighSurrogate(unit))
            high_ = unit;
        else
            AppendCodePoint(unit);
    }
    // The text gathered; the builder keeps its buffer for the next text.
    std::string Take() {
        FlushSurrogate();
        std::string text = builder_.toString();
        builder_.Remove(0, builder_.Length());
        return text;
    }

private:
    void AppendCodePoint(char32_t code_point) {
        std::string encoded;
        vb::utf8::Append(encoded, code_point);
        builder_.Append(encoded);
    }
    void FlushSurrogate() {
        if (high_) AppendCodePoint(0xFFFD);
        high_.reset();
    }

    cStringBuilder builder_;
    std::optional<char32_t> high_;
};

class Reader {
public:
    Reader(std::string_view text, std::string& errors) : text_(text), errors_(errors) {}

    vb::ObjectPtr ReadTop() {
        if (AtContainer()) return ReadContainers();
        errors_ = "Invalid JSON";
        return nullptr;
    }

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    bool At(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

    // 1-based character position of the byte position, counted on from the last one asked for (the
    // position only moves forward), so many messages cost no more than one pass over the text.
    std::size_t CharPosition() {
        if (pos_ < counted_bytes_) counted_bytes_ = counted_chars_ = 0;
        counted_chars_ += vb::utf8::CharCount(text_.substr(counted_bytes_, pos_ - counted_bytes_));
        counted_bytes_ = pos_;
        return counted_chars_ + 1;
    }
    std::string Rest() const { return vb::Left(text_.substr(pos_), kQuotedRestLimit); }
    std::string NextChars(long count) const { return vb::Left(text_.substr(pos_), count); }
    std::string LastChars(long count) const { return vb::Right(text_, count); }

    void AddLine(std::string_view first, std::string_view second) {
        errors_.append(first).append(second).append(kLineEnd);
    }

    // Skips to the next value and tells whether it is an object or a list.
    bool AtContainer() {
        Sub_JsonSkipSpace();
        return At('{') || At('[');
    }

    // Blanks, line breaks, parentheses and comments ("//" to the line end, "/*" to a "/" taken while
    // the mark is set); a lone "/" or "*" outside comments passes as a blank.
    void Sub_JsonSkipSpace() {
        bool mark = false, block = false, comment = false;
        for (; pos_ < text_.size(); ++pos_) {
            switch (text_[pos_]) {
                case '\r':
                case '\n':
                    if (!block) mark = comment = false;
                    break;
                case '\t':
                case ' ':
                case '(':
                case ')': break;
                case '/':
                    if (block && mark) {
                        block = mark = comment = false;
                    } else if (block) {
                        // without the mark, a "/" inside a block comment changes nothing
                    } else if (mark) {
                        mark = false;
                        comment = true;
                    } else {
                        mark = true;
                        comment = false;
                    }
                    break;
                case '*':
                    if (mark) {
                        mark = false;
                        comment = block = true;
                    } else {
                        mark = true;
                    }
                    break;
                default:
                    if (!comment) return;
            }
        }
    }

    // A value that is not an object or a list (those are read by ReadContainers).
    vb::Variant FunVar_JsonParseValue() {
        Sub_JsonSkipSpace();
        if (AtEnd()) return FunVar_JsonParseNumber();
        switch (text_[pos_]) {
            case '"':
            case '\'': return vb::Variant(FunStr_JsonParseString());
            case 't':
            case 'f': return vb::Variant(FunBool_JsonParseBoolean());
            case 'n': return FunVar_JsonParseNull();
            default: return FunVar_JsonParseNumber();
        }
    }

    // An object or a list being read: the member or element being read goes in when it is complete.
    struct OpenContainer {
        std::shared_ptr<vb::Dictionary> dictionary;  // an object, or
        std::shared_ptr<vb::Collection> collection;  // a list
        std::string key;                             // the key of the member being read
        bool ended = false;                          // an error or a misspelt literal ended it early
        vb::ObjectPtr Container() const { return dictionary ? vb::ObjectPtr(dictionary) : vb::ObjectPtr(collection); }
    };

    // The object or list at the position with everything nested in it. Containers are kept on a list of
    // their own rather than on the call stack, so the stack a read needs does not grow with the nesting;
    // one more than kMaxJsonNesting open raises "Out of stack space" (28) to the container around it.
    vb::ObjectPtr ReadContainers() {
        std::vector<OpenContainer> open;
        Enter(open);
        for (;;) {
            OpenContainer& top = open.back();
            bool goes_on = true;
            if (!BeginItem(top)) {
                const vb::ObjectPtr closed = top.Container();
                open.pop_back();
                if (open.empty()) return closed;
                goes_on = StoreItem(open.back(), [&] { return vb::Variant(closed); });
            } else if (AtContainer()) {
                if (open.size() < static_cast<std::size_t>(kMaxJsonNesting)) {
                    Enter(open);
                    continue;
                }
                goes_on = StoreItem(top, []() -> vb::Variant { vb::Raise(28); });
            } else {
                goes_on = StoreItem(top, [&] { return FunVar_JsonParseValue(); });
            }
            if (!goes_on) open.back().ended = true;
        }
    }

    // Opens the object or list whose bracket is at the position.
    void Enter(std::vector<OpenContainer>& open) {
        OpenContainer& entered = open.emplace_back();
        if (At('{'))
            entered.dictionary = std::make_shared<vb::Dictionary>();
        else
            entered.collection = std::make_shared<vb::Collection>();
        ++pos_;
    }

    // Moves to the next member (reading its key) or element of the container; false when the container
    // ends there: at its closing bracket, at the end of the text, or after an error or misspelt literal.
    bool BeginItem(OpenContainer& container) {
        if (container.ended) return false;
        const bool object = container.dictionary != nullptr;
        Sub_JsonSkipSpace();
        if (At(object ? '}' : ']')) {
            ++pos_;
            return false;
        }
        if (At(',')) {
            ++pos_;
            Sub_JsonSkipSpace();
        } else if (AtEnd()) {
            AddLine(object ? "Missing '}': " : "Missing ']': ", LastChars(20));
            return false;
        }
        if (object) container.key = FunStr_JsonParseKey();
        return true;
    }

    // Stores the member or element whose value `read` gives; false when the container ends here. An error
    // raised by the read or the store is caught here and ends this container and every one around it,
    // each adding its line.
    template <class Read>
    bool StoreItem(OpenContainer& container, Read read) {
        try {
            if (container.dictionary) {
                vb::Variant value = read();
                container.dictionary->Add(container.key, std::move(value));
            } else
                container.collection->Add(read());
        } catch (const vb::Error& error) {
            caught_ = error.description;
        }
        if (caught_) {
            AddLine(*caught_ + ": ", container.dictionary ? container.key : NextChars(20));
            return false;
        }
        // In an object the next key moves past a misspelt literal; in a list, reading on would read it
        // forever.
        const bool literal_failed = literal_failed_;
        literal_failed_ = false;
        return container.dictionary || !literal_failed;
    }

    // A key up to its colon: quotes (double and single, each toggling on its own) are dropped, and so
    // are CR, LF, TAB and blanks anywhere; a colon inside quotes belongs to the key.
    std::string FunStr_JsonParseKey() {
        Sub_JsonSkipSpace();
        bool in_double = false, in_single = false;
        std::string key;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"' || c == '\'') {
                bool& quoted = c == '"' ? in_double : in_single;
                quoted = !quoted;
                ++pos_;
                if (!quoted) {
                    Sub_JsonSkipSpace();
                    if (!AtEnd() && !At(':')) {
                        AddLine("Invalid Key at position " + std::to_string(CharPosition()) + " : ", key);
                        return key;
                    }
                }
            } else if (c == ':') {
                ++pos_;
                if (!in_double && !in_single) return key;
                key += c;
            } else if (c == '\r' || c == '\n' || c == '\t' || c == ' ') {
                ++pos_;
            } else {
                const std::size_t end = text_.find_first_of("\"':\r\n\t ", pos_);
                const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
                key.append(text_.substr(pos_, stop - pos_));
                pos_ = stop;
            }
        }
        return key;
    }

    // The position of the next delimiter or backslash from the position on, or the end of the text.
    std::size_t TextStop(char delimiter) const {
        std::size_t stop = pos_;
        while (stop < text_.size() && text_[stop] != delimiter && text_[stop] != '\\') ++stop;
        return stop;
    }

    std::string FunStr_JsonParseString() {
        Sub_JsonSkipSpace();
        const char delimiter = text_[pos_++];
        // A text without escapes is taken as it stands.
        const std::size_t first_stop = TextStop(delimiter);
        if (first_stop < text_.size() && text_[first_stop] == delimiter) {
            std::string plain(text_.substr(pos_, first_stop - pos_));
            pos_ = first_stop + 1;
            return plain;
        }
        TextGatherer& text = text_values_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == delimiter) {
                ++pos_;
                return text.Take();
            }
            if (c != '\\') {
                const std::size_t stop = TextStop(delimiter);
                text.AppendRun(text_.substr(pos_, stop - pos_));
                pos_ = stop;
                continue;
            }
            if (++pos_ >= text_.size()) break;
            const char letter = text_[pos_];
            if (letter == '"' || letter == '\\' || letter == '/' || letter == '\'') {
                text.AppendRun(text_.substr(pos_++, 1));
            } else if (letter == 'u') {
                text.AppendUnit(ReadEscapedUnit());
            } else if (const char32_t unit = ControlEscape(letter)) {
                text.AppendUnit(unit);
                ++pos_;
            }
            // Any other letter is read next as an ordinary character: the backslash alone is dropped.
        }
        return text.Take();
    }

    // The four characters after "u" read as hexadecimal as far as they are hex digits; the position
    // moves four characters on, or to the end.
    char32_t ReadEscapedUnit() {
        ++pos_;
        char32_t unit = 0;
        bool digits = true;
        for (int i = 0; i < 4 && pos_ < text_.size(); ++i) {
            const int value = HexValue(text_[pos_]);
            if (value < 0) digits = false;
            if (digits) unit = unit * 16 + static_cast<char32_t>(value);
            pos_ += vb::utf8::CharLength(text_, pos_);
        }
        return unit;
    }

    // A run of sign, digit, point and exponent characters as a decimal; Empty when the text ends in
    // the run. A run the conversion rejects raises its error.
    vb::Variant FunVar_JsonParseNumber() {
        Sub_JsonSkipSpace();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsNumberChar(text_[pos_])) ++pos_;
        if (AtEnd()) return {};
        return vb::Variant(vb::DecimalFromText(text_.substr(start, pos_ - start)));
    }

    bool FunBool_JsonParseBoolean() {
        Sub_JsonSkipSpace();
        if (text_.substr(pos_, 4) == "true") {
            pos_ += 4;
            return true;
        }
        if (text_.substr(pos_, 5) == "false") {
            pos_ += 5;
            return false;
        }
        AddLine("Invalid Boolean at position " + std::to_string(CharPosition()) + " : ", Rest());
        literal_failed_ = true;
        return false;
    }

    vb::Variant FunVar_JsonParseNull() {
        Sub_JsonSkipSpace();
        if (text_.substr(pos_, 4) == "null") {
            pos_ += 4;
            return vb::Variant::Null();
        }
        AddLine("Invalid null value at position " + std::to_string(CharPosition()) + " : ", Rest());
        literal_failed_ = true;
        return {};
    }

    std::string_view text_;
    std::string& errors_;
    std::size_t pos_ = 0;
    // The description of an error a container caught: every container around it adds its own line
    // and ends too, so one error ends the whole read.
    std::optional<std::string> caught_;
    bool literal_failed_ = false;
    TextGatherer text_values_;
    std::size_t counted_bytes_ = 0;  // CharPosition's last byte position and its character count
    std::size_t counted_chars_ = 0;
};

}  // namespace

JsonState& Json() {
    return ThreadState<JsonState>();
}

vb::ObjectPtr FunObj_JsonParse(std::string_view text) {
    std::string& errors = Json().JsonErrors;
    errors.clear();
    return Reader(text, errors).ReadTop();
}

std::string FunStr_JsonErrors() {
    return Json().JsonErrors;
}

}  // namespace qv::json
