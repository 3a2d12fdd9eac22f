// T-SQL tokenizer: one pass over the bytes; UTF-8 sequences belong to names.
// Pure functions; safe on any thread.
#include "platform/tsql/lexer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/tsql/errors.h"
#include "platform/vb/ascii.h"

namespace qv::tsql {
namespace {

// What a byte can be in a text, looked up in one table: the scan tests every byte of a batch.
enum ByteClass : std::uint8_t { kNameStart = 1, kNamePart = 2, kBlank = 4 };

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#' || c >= 0x80;
        const bool part = start || (c >= '0' && c <= '9') || c == '@' || c == '$';
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
        classes[std::size_t(c)] =
            std::uint8_t((start ? kNameStart : 0) | (part ? kNamePart : 0) | (blank ? kBlank : 0));
    }
    return classes;
}();

bool Is(ByteClass byte_class, unsigned char c) {
    return (kByteClasses[c] & byte_class) != 0;
}

bool IsNameStart(unsigned char c) {
    return Is(kNameStart, c);
}

bool IsNamePart(unsigned char c) {
    return Is(kNamePart, c);
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Words that end an expression or a list where an alias could otherwise stand.
constexpr std::array<std::string_view, 99> kReserved = {
    "ADD",       "ALL",     "ALTER",      "AND",        "ANY",      "AS",       "ASC",     "BACKUP",     "BEGIN",
    "BETWEEN",   "BREAK",   "BROWSE",     "BY",         "CASE",     "CHECK",    "CLOSE",   "CLUSTERED",  "COLLATE",
    "COMMIT",    "COMPUTE", "CONSTRAINT", "CONTINUE",   "CREATE",   "CROSS",    "DBCC",    "DEALLOCATE", "DECLARE",
    "DEFAULT",   "DELETE",  "DENY",       "DESC",       "DISTINCT", "DROP",     "ELSE",    "END",        "ESCAPE",
    "EXCEPT",    "EXEC",    "EXECUTE",    "EXISTS",     "FETCH",    "FOR",      "FOREIGN", "FROM",       "FULL",
    "GOTO",      "GRANT",   "GROUP",      "HAVING",     "IF",       "IN",       "INDEX",   "INNER",      "INSERT",
    "INTERSECT", "INTO",    "IS",         "JOIN",       "KEY",      "LEFT",     "LIKE",    "MERGE",      "NOT",
    "NULL",      "ON",      "OPEN",       "OPTION",     "OR",       "ORDER",    "OUTER",   "OVER",       "PIVOT",
    "PRIMARY",   "PRINT",   "RAISERROR",  "REFERENCES", "RESTORE",  "RETURN",   "REVOKE",  "RIGHT",      "ROLLBACK",
    "SELECT",    "SET",     "TABLE",      "THEN",       "TOP",      "TRUNCATE", "UNION",   "UNIQUE",     "UNPIVOT",
    "UPDATE",    "USE",     "VALUES",     "VIEW",       "WAITFOR",  "WHEN",     "WHERE",   "WHILE",      "WITH"};

[[noreturn]] void Unclosed(std::string_view rest) {
    Refuse(fmt::format("Unclosed quotation mark after the character string '{}'.", rest));
}

// Reads a quoted run starting after the opening quote at `i`; `close` doubled stands for itself.
// The text is a slice of `s` unless escapes had to be undone (then it lives in `unescaped`).
std::string_view ReadQuoted(std::string_view s, std::size_t& i, char close, std::list<std::string>& unescaped) {
    std::size_t start = i;
    std::string* value = nullptr;
    while (true) {
        std::size_t next = s.find(close, i);
        if (next == std::string_view::npos) Unclosed(s.substr(start));
        bool doubled = next + 1 < s.size() && s[next + 1] == close;
        if (!doubled && !value) {
            i = next + 1;
            return s.substr(start, next - start);
        }
        if (!value) value = &unescaped.emplace_back();
        value->append(s.substr(i, next - i));
        if (doubled) {
            value->push_back(close);
            i = next + 2;
            continue;
        }
        i = next + 1;
        return *value;
    }
}

}  // namespace

bool IsReserved(std::string_view word) {
    // Upper-cased into a small buffer, then found by binary search in the sorted list.
    char buffer[16];
    if (word.size() < 2 || word.size() > sizeof buffer) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (static_cast<unsigned char>(c) >= 0x80) return false;  // names in Chinese are never reserved
        buffer[i] = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    // Words grouped by length and first letter, so a name meets at most a handful of candidates.
    static const auto buckets = [] {
        std::array<std::vector<std::string_view>, 17 * 26> table;
        for (std::string_view w : kReserved) table[w.size() * 26 + std::size_t(w[0] - 'A')].push_back(w);
        return table;
    }();
    if (buffer[0] < 'A' || buffer[0] > 'Z') return false;
    std::string_view upper(buffer, word.size());
    for (std::string_view w : buckets[word.size() * 26 + std::size_t(buffer[0] - 'A')])
        if (w == upper) return true;
    return false;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

bool SameName(std::string_view a, std::string_view b) {
    return vb::ascii::EqualsNoCase(a, b);
}

namespace {

// Hands each token of `s` in order to `take` as the Token it is (without `reserved` and `symbol`, which only
// the parser reads), the End token excepted; undone escapes live in `unescaped`.
template <class Take>
void ScanTokens(std::string_view s, std::list<std::string>& unescaped, Take take) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    // SQLite would end the emitted statement at a NUL byte; no text of the system carries one.
    if (s.find('\0') != std::string_view::npos) Refuse("Incorrect syntax near the character with code 0.");
    auto push = [&](TokenKind kind, std::string_view text, std::size_t pos) {
        take(Token{kind, text, std::uint32_t(pos), std::uint32_t(i)});
    };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t start = i;
        if (Is(kBlank, c)) {
            ++i;
            while (i < n && Is(kBlank, static_cast<unsigned char>(s[i]))) ++i;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            std::size_t eol = s.find('\n', i);
            i = eol == std::string_view::npos ? n : eol + 1;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            // Block comments nest as on the server.
            int depth = 0;
            while (i < n) {
                if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
                    i += 2;
                    if (--depth == 0) break;
                } else {
                    ++i;
                }
            }
            if (depth != 0) Refuse("Missing end comment mark '*/'.");
        } else if (c == '\'') {
            ++i;
            push(TokenKind::String, ReadQuoted(s, i, '\'', unescaped), start);
        } else if ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'') {
            i += 2;
            push(TokenKind::NString, ReadQuoted(s, i, '\'', unescaped), start);
        } else if (c == '[') {
            ++i;
            push(TokenKind::QuotedName, ReadQuoted(s, i, ']', unescaped), start);
        } else if (c == '"') {
            ++i;
            push(TokenKind::QuotedName, ReadQuoted(s, i, '"', unescaped), start);
        } else if (c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            i += 2;
            std::size_t digits = i;
            while (i < n && std::isxdigit(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::HexBytes, s.substr(digits, i - digits), start);
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(s[i + 1])))) {
            bool real = false;
            while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
            if (i < n && s[i] == '.') {
                real = true;
                ++i;
                while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
            }
            // An exponent only when digits follow; "1END" is the number 1 then END.
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < n && IsDigit(static_cast<unsigned char>(s[j]))) {
                    real = true;
                    i = j;
                    while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
                }
            }
            push(real ? TokenKind::Number : TokenKind::Integer, s.substr(start, i - start), start);
        } else if (c == '@') {
            ++i;
            while (i < n && IsNamePart(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::Variable, s.substr(start, i - start), start);
        } else if (IsNameStart(c)) {
            while (i < n && IsNamePart(static_cast<unsigned char>(s[i]))) ++i;
            push(TokenKind::Name, s.substr(start, i - start), start);
        } else {
            std::size_t len = 1;
            if (i + 1 < n) {
                char d = s[i + 1];
                if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') ||
                    (c == '!' && (d == '=' || d == '<' || d == '>')))
                    len = 2;
            }
            i += len;
            push(TokenKind::Symbol, s.substr(start, len), start);
        }
    }
}

}  // namespace

TokenList Tokenize(std::string_view s) {
    TokenList list;
    std::vector<Token>& tokens = list.tokens;
    tokens.reserve(s.size() / 4 + 2);
    ScanTokens(s, list.unescaped, [&tokens](const Token& token) {
        Token& kept = tokens.emplace_back(token);
        if (kept.kind == TokenKind::Name) kept.reserved = IsReserved(kept.text);
        if (kept.kind == TokenKind::Symbol) kept.symbol = SymbolCode(kept.text);
    });
    const auto n = std::uint32_t(s.size());
    tokens.push_back(Token{TokenKind::End, {}, n, n});
    return list;
}

int CharacterCount(std::string_view text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

namespace {

// A mark of a literal lifted out of a shape is the byte 0x01, "N" for N'…', the count and 0x01 again; for a
// number "#" and "i" for a whole number or "n" for a decimal one; for a scratch-table name "T". A minus sign
// written right before a number stays in the shape, before its mark.
constexpr char kMark = '\x01';

// Whether a number's mark starts at `at` in `shape`.
bool NumberMarkAt(std::string_view shape, std::size_t at) {
    return at + 3 < shape.size() && shape[at] == kMark && shape[at + 1] == '#' && shape[at + 3] == kMark;
}

// A text literal's length in characters as its mark in a shape writes it.
std::string LengthMark(std::string_view text) {
    return std::to_string(CharacterCount(text));
}

bool StartsChange(const Token& first) {
    return first.kind == TokenKind::Name && (SameName(first.text, "INSERT") || SameName(first.text, "UPDATE"));
}

// Whether `token` is a scratch-table name that `scratch` tells, lifted out of a shape: a quoted name, not
// that of a temporary table or a table variable.
bool IsLiftedScratchName(const Token& token, ScratchNameTest scratch) {
    return scratch && token.kind == TokenKind::QuotedName && !token.text.empty() && token.text[0] != '#' &&
           token.text[0] != '@' && scratch(token.text);
}

}  // namespace

bool LiftsNumbers(const std::vector<Token>& tokens) {
    return StartsChange(tokens.front());
}

TextLiterals LiftTextLiterals(std::string_view text, ScratchNameTest scratch) {
    // A text that holds the mark's byte itself is its own shape, with no literal lifted.
    TextLiterals literals;
    std::list<std::string> unescaped;
    if (text.find(kMark) != std::string_view::npos) {
        ScanTokens(text, unescaped, [](const Token&) {});  // throws as Tokenize does
        literals.shape = text;
        return literals;
    }
    literals.lifted = true;
    literals.shape.reserve(text.size());
    std::uint32_t copied = 0;
    bool first = true, numbers = false;
    // Only the literals are kept, read straight off the scan: no list of every token is made.
    ScanTokens(text, unescaped, [&](const Token& token) {
        if (std::exchange(first, false)) numbers = StartsChange(token);
        const bool name = IsLiftedScratchName(token, scratch);
        if (!name && !IsLiftedLiteral(token, numbers)) return;
        std::string& shape = literals.shape;
        shape.append(text.substr(copied, token.pos - copied));
        shape += kMark;
        if (name) {
            shape += "T";
            shape += kMark;
            literals.scratch_names.emplace_back(token.text);
            copied = token.end;
            return;
        }
        if (!IsTextLiteral(token.kind)) {
            shape += token.kind == TokenKind::Integer ? "#i" : "#n";
        } else {
            if (token.kind == TokenKind::NString) shape += 'N';
            shape += LengthMark(token.text);
        }
        shape += kMark;
        literals.values.emplace_back(token.text);
        copied = token.end;
    });
    literals.shape.append(text.substr(copied));
    return literals;
}

std::optional<TextLiterals> LiftLikeShape(const TextLiterals& lifted, std::string_view text, ScratchNameTest scratch) {
    if (!lifted.lifted) return std::nullopt;
    const std::string_view shape = lifted.shape;
    TextLiterals literals;  // nothing allocated before the text's first bytes are found alike
    std::list<std::string> unescaped;
    std::size_t from = 0, at = 0;  // where the shape's bytes and the text's stand
    for (std::size_t mark = shape.find(kMark); mark != std::string_view::npos; mark = shape.find(kMark, from)) {
        const std::size_t close = shape.find(kMark, mark + 1);
        // The bytes up to the mark are the text's, so a scan of the text comes to the mark's token as a scan of
        // the shape's text did, and reads it by the same rules.
        const std::string_view same = shape.substr(from, mark - from);
        if (text.substr(at, same.size()) != same) return std::nullopt;
        at += same.size();
        from = close + 1;
        const std::string_view tag = shape.substr(mark + 1, close - mark - 1);
        if (tag.starts_with('#')) {
            // A number stays as it was: another one could be of another kind or end elsewhere.
            const std::string& number = lifted.values[literals.values.size()];
            if (text.substr(at, number.size()) != number) return std::nullopt;
            literals.values.push_back(number);
            at += number.size();
            continue;
        }
        const bool name = tag == "T";
        if (!name && tag.starts_with('N')) {
            if (at >= text.size() || (text[at] != 'N' && text[at] != 'n')) return std::nullopt;
            ++at;
        }
        const char open = at < text.size() ? text[at] : '\0';
        const char quote = !name ? (open == '\'' ? '\'' : '\0') : open == '[' ? ']' : open == '"' ? '"' : '\0';
        if (quote == '\0') return std::nullopt;
        ++at;
        std::string_view content;
        try {
            content = ReadQuoted(text, at, quote, unescaped);
        } catch (const ado::ProviderError&) {
            return std::nullopt;  // unclosed: the scan tells so in its own words
        }
        // A mark's byte makes the text its own shape; a NUL, one refused.
        const char refused[] = {kMark, '\0'};
        if (content.find_first_of(std::string_view(refused, sizeof refused)) != std::string_view::npos)
            return std::nullopt;
        if (name) {
            if (!IsLiftedScratchName({TokenKind::QuotedName, content}, scratch)) return std::nullopt;
            literals.scratch_names.emplace_back(content);
        } else {
            if (tag.substr(tag.starts_with('N') ? 1 : 0) != LengthMark(content)) return std::nullopt;
            literals.values.emplace_back(content);
        }
    }
    if (text.substr(at) != shape.substr(from)) return std::nullopt;
    literals.shape = lifted.shape;
    literals.lifted = true;
    return literals;
}

std::string NumberBlindShape(std::string_view shape) {
    std::string blind;
    blind.reserve(shape.size());
    std::size_t copied = 0;
    for (std::size_t at = shape.find(kMark); at != std::string_view::npos;) {
        if (NumberMarkAt(shape, at)) {
            const std::size_t sign = at > copied && shape[at - 1] == '-' ? 1 : 0;
            blind.append(shape.substr(copied, at - sign - copied)) += kMark;
            blind += '#';  // the kind's letter is left out
            copied = at + 3;
            at = shape.find(kMark, at + 3);
        } else {
            at = shape.find(kMark, at + 1);
        }
    }
    return blind.append(shape.substr(copied));
}

std::string LengthBlindShape(std::string_view shape) {
    std::string blind;
    blind.reserve(shape.size());
    std::size_t copied = 0;
    for (std::size_t at = shape.find(kMark); at != std::string_view::npos;) {
        const std::size_t close = shape.find(kMark, at + 1);
        if (close == std::string_view::npos) break;
        // A text literal's mark: "N" for a national text, then its length's digits.
        const std::size_t digits = at + 1 + (shape[at + 1] == 'N' ? 1 : 0);
        const std::string_view length = shape.substr(digits, close - digits);
        if (!length.empty() && length.find_first_not_of("0123456789") == std::string_view::npos) {
            blind.append(shape.substr(copied, digits - copied));
            copied = close;
        }
        at = shape.find(kMark, close + 1);
    }
    return blind.append(shape.substr(copied));
}

std::vector<LiteralMark> LiteralMarks(std::string_view shape) {
    std::vector<LiteralMark> marks;
    for (std::size_t at = shape.find(kMark); at != std::string_view::npos; at = shape.find(kMark, at + 1)) {
        const std::size_t close = shape.find(kMark, at + 1);
        const std::string_view tag = shape.substr(at + 1, close - at - 1);
        if (tag == "T") {  // a scratch name is no literal
        } else if (tag.starts_with('#')) {
            marks.push_back({tag[1], at > 0 && shape[at - 1] == '-'});
        } else {
            marks.push_back({});
        }
        at = close;
    }
    return marks;
}

}  // namespace qv::tsql
