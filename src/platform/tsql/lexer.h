// Splits T-SQL text into tokens: names (plain, [bracketed] or "quoted"), 'strings' and N'strings',
// numbers (also glued to a following keyword, as in "> 0DELETE"), @variables, operators; comments are
// skipped. Pure functions; safe on any thread.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tsql/scratch_names.h"

namespace qv::tsql {

enum class TokenKind {
    End,
    Name,        // a plain name or keyword
    QuotedName,  // [name] or "name"; text holds the name without quotes, escapes undone
    String,      // 'text'; text holds the value
    NString,     // N'text'
    Integer,     // digits only
    Number,      // digits with a point or an exponent
    HexBytes,    // 0x followed by hex digits; text holds the digits
    Variable,    // @name or @@name, text with the @ signs
    Symbol,      // operators and punctuation: ( ) , . ; = <> != < <= > >= !< !> + - * / % & | ^ ~
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;     // into the batch text, or into TokenList::unescaped
    std::uint32_t pos = 0;     // byte offset of the token's first character
    std::uint32_t end = 0;     // byte offset just after it
    bool reserved = false;     // a Name that is a reserved word (cannot stand as a bare name or alias)
    std::uint16_t symbol = 0;  // a Symbol's characters as SymbolCode gives them
};

// One or two characters of an operator as one number, for quick comparison.
constexpr std::uint16_t SymbolCode(std::string_view symbol) {
    return symbol.empty() ? 0
                          : std::uint16_t(static_cast<unsigned char>(symbol[0]) |
                                          (symbol.size() > 1 ? static_cast<unsigned char>(symbol[1]) << 8 : 0));
}

// The tokens of a text; the texts of quoted tokens whose escapes were undone live in `unescaped`
// (a list, so they stay in place, and an empty one costs no memory).
struct TokenList {
    std::vector<Token> tokens;
    std::list<std::string> unescaped;
};

// Tokens of `text`, ending with one End token; they refer to `text`, which must outlive them.
// Throws ado::ProviderError for an unclosed string, name or comment.
TokenList Tokenize(std::string_view text);

// Whether a token of `kind` is a text literal ('text' or N'text').
constexpr bool IsTextLiteral(TokenKind kind) {
    return kind == TokenKind::String || kind == TokenKind::NString;
}

// Whether the tokens of a batch text lift its numbers out of its shape as well as its text literals: the
// text starts with INSERT or UPDATE, whose stored values change from one run to the next.
bool LiftsNumbers(const std::vector<Token>& tokens);

// Whether `token` is lifted out of the shape of a text (see LiftsNumbers for `numbers`): a text literal, or
// with `numbers` a whole number of up to nine digits (always an int) or a decimal number without an
// exponent of up to thirty characters (always a decimal that fits). Inline: the lifting of a text asks it
// of every token.
inline bool IsLiftedLiteral(const Token& token, bool numbers) {
    if (IsTextLiteral(token.kind)) return true;
    if (!numbers) return false;
    if (token.kind == TokenKind::Integer) return token.text.size() <= 9;
    if (token.kind != TokenKind::Number || token.text.size() > 30) return false;
    for (const char c : token.text)  // one pass over the digits, no search of a set for each of them
        if (c == 'e' || c == 'E') return false;
    return true;
}

// The literals of a batch text lifted out of its shape (IsLiftedLiteral) in the order written, and the
// text's shape: the text with each of them replaced by a mark of its kind (for a text literal with its
// length in characters, which decides its type). Texts of one shape differ in the values of those
// literals only, and in the scratch-table names lifted out as well (those `scratch` tells, see
// scratch_names.h), each replaced by one mark.
struct TextLiterals {
    std::string shape;
    std::vector<std::string> values;
    std::vector<std::string> scratch_names;  // the names lifted out, quotes removed, in the order written
    bool lifted = false;  // false: the text could hold a mark itself, so it is its own shape and has no values
};

// The lifted literals of `text`, and its scratch-table names when `scratch` is given. Throws as Tokenize
// does.
TextLiterals LiftTextLiterals(std::string_view text, ScratchNameTest scratch = nullptr);

// What LiftTextLiterals(text, scratch) gives when `text` has the shape of `lifted` (which it gave for another
// text), read off that shape without a scan of `text`: the text's bytes compared with the shape's, and each
// mark's token read, a text literal to have the mark's length in characters, a scratch-table name to be one
// that `scratch` tells, a number to be the one lifted before. Nothing when the text has another shape, holds
// another number or a mark's byte or NUL in a literal, or leaves a quote unclosed (the text is then to be
// lifted by a scan). A text run again with another call's scratch tables so costs a comparison of its bytes.
std::optional<TextLiterals> LiftLikeShape(const TextLiterals& lifted, std::string_view text, ScratchNameTest scratch);

// How a literal lifted out of a shape is marked there: its number kind ('i' for a whole number, 'n' for a
// decimal one, 0 for a text literal) and whether a minus sign stands right before it.
struct LiteralMark {
    char kind = '\0';
    bool negated = false;
    bool operator==(const LiteralMark&) const = default;
};

// The marks of the literals lifted out of `shape` (a TextLiterals::shape), in the order of its values.
std::vector<LiteralMark> LiteralMarks(std::string_view shape);

// `shape` (a TextLiterals::shape) with both kinds of number written as one mark and the minus signs right
// before numbers left out: texts whose shapes differ only in those kinds and signs have the same.
std::string NumberBlindShape(std::string_view shape);

// `shape` (a TextLiterals::shape) with the lengths of its text literals left out of their marks: texts whose
// shapes differ only in those lengths have the same.
std::string LengthBlindShape(std::string_view shape);

// The characters of UTF-8 text.
int CharacterCount(std::string_view text);

// Whether `word` is a reserved word of T-SQL, compared ignoring case.
bool IsReserved(std::string_view word);

// ASCII upper case of a keyword-sized name.
std::string UpperAscii(std::string_view text);

// Whether two names are equal ignoring ASCII case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace qv::tsql
