// Splits T-SQL text into tokens: names (plain, [bracketed] or "quoted"), 'strings' and N'strings',
// numbers (also glued to a following keyword, as in "> 0DELETE"), @variables, operators; comments are
// skipped. Pure functions; safe on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tsql {

enum class TokenKind {
    End,
    Name,          // a plain name or keyword
    QuotedName,    // [name] or "name"; text holds the name without quotes, escapes undone
    String,        // 'text'; text holds the value
    NString,       // N'text'
    Integer,       // digits only
    Number,        // digits with a point or an exponent
    Variable,      // @name or @@name, text with the @ signs
    Symbol,        // operators and punctuation: ( ) , . ; = <> != < <= > >= !< !> + - * / % & | ^ ~
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::uint32_t pos = 0;   // byte offset of the token's first character
    std::uint32_t end = 0;   // byte offset just after it
};

// Tokens of `text`, ending with one End token. Throws ado::ProviderError for an unclosed string,
// name or comment.
std::vector<Token> Tokenize(std::string_view text);

// ASCII upper case of a keyword-sized name.
std::string UpperAscii(std::string_view text);

// Whether two names are equal ignoring ASCII case.
bool SameName(std::string_view a, std::string_view b);

}  // namespace qv::tsql
