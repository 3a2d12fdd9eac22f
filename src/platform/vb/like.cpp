// VB's Like operator on UTF-8 text. Pure; safe on any thread.
#include <vector>

#include "platform/vb/char_text.h"
#include "platform/vb/text.h"
#include "qvlink/errors.h"

namespace qv::vb {
namespace {

struct Token {
    enum Kind { Literal, AnyChar, Digit, List, AnyRun } kind = Literal;
    char32_t c = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // for List

    bool Matches(char32_t x) const {
        switch (kind) {
            case Literal: return x == c;
            case AnyChar: return true;
            case Digit: return x >= U'0' && x <= U'9';
            case List: {
                bool in = false;
                for (const auto& [low, high] : ranges) in = in || (x >= low && x <= high);
                return in != negated;
            }
            case AnyRun: break;
        }
        return false;
    }
};

// The pattern's tokens; raises 93 for an unclosed "[" or a descending range. "[]" matches nothing and
// is dropped, as VB reads it as the empty text. The special characters are read before folding, so a
// full-width "＊" stays a literal under Text compare.
std::vector<Token> Tokens(const std::u32string& p, CompareMode mode) {
    auto fold = [mode](char32_t c) { return mode == CompareMode::Text ? FoldForText(c) : c; };
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Token t;
        switch (p[i]) {
            case U'?': t.kind = Token::AnyChar; break;
            case U'#': t.kind = Token::Digit; break;
            case U'*':
                if (!tokens.empty() && tokens.back().kind == Token::AnyRun) continue;
                t.kind = Token::AnyRun;
                break;
            case U'[': {
                const std::size_t close = p.find(U']', i + 1);
                if (close == std::u32string::npos) Raise(93);
                std::size_t j = i + 1;
                if (close == j) {  // "[]"
                    i = close;
                    continue;
                }
                t.kind = Token::List;
                if (p[j] == U'!') {
                    t.negated = true;
                    ++j;
                }
                for (; j < close; ++j) {
                    if (j + 2 < close && p[j + 1] == U'-') {
                        if (p[j + 2] < p[j]) Raise(93);
                        t.ranges.emplace_back(fold(p[j]), fold(p[j + 2]));
                        j += 2;
                    } else {
                        t.ranges.emplace_back(fold(p[j]), fold(p[j]));
                    }
                }
                i = close;
                break;
            }
            default: t.c = fold(p[i]);
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

}  // namespace

bool Like(std::string_view text, std::string_view pattern, CompareMode mode) {
    const std::u32string s = Chars(text, mode).chars;
    const std::vector<Token> tokens = Tokens(Chars(pattern, CompareMode::Binary).chars, mode);
    // Every token but "*" takes exactly one character, so the greedy match that backs up to the last
    // "*" finds a match whenever one exists.
    std::size_t si = 0, ti = 0;
    std::size_t star = std::string::npos, star_si = 0;
    while (si < s.size()) {
        if (ti < tokens.size() && tokens[ti].kind == Token::AnyRun) {
            star = ti++;
            star_si = si;
        } else if (ti < tokens.size() && tokens[ti].Matches(s[si])) {
            ++ti;
            ++si;
        } else if (star != std::string::npos) {
            ti = star + 1;
            si = ++star_si;
        } else {
            return false;
        }
    }
    while (ti < tokens.size() && tokens[ti].kind == Token::AnyRun) ++ti;
    return ti == tokens.size();
}

}  // namespace qv::vb
