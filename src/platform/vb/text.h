// VB's text functions on UTF-8 text. Positions and lengths count characters (code points), never
// bytes, and are 1-based as in VB. Text compare ignores case, character width and kana type, as VB's
// Option Compare Text does. Invalid arguments raise 5. Pure; safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvlink/variant.h"

namespace qv::vb {

enum class CompareMode { Binary = 0, Text = 1 };

long Len(std::string_view text);
std::string Left(std::string_view text, long length);
std::string Right(std::string_view text, long length);
std::string Mid(std::string_view text, long start);
std::string Mid(std::string_view text, long start, long length);

// Position of `find` in `text` from `start`, 0 when absent; an empty `find` gives `start`.
long InStr(std::string_view text, std::string_view find, CompareMode mode = CompareMode::Binary);
long InStr(long start, std::string_view text, std::string_view find, CompareMode mode = CompareMode::Binary);
// Whether `text` holds any of the non-empty `finds`, found as InStr finds it; `text` is decoded into
// characters once for all of them.
bool InStrAny(std::string_view text, const std::vector<std::string>& finds, CompareMode mode);
// Position of the last `find` that ends at or before `start` (-1: the end of the text).
long InStrRev(std::string_view text, std::string_view find, long start = -1, CompareMode mode = CompareMode::Binary);
// VB's Replace: the result begins at `start` (the text before it is dropped); `count` -1 means all.
std::string Replace(std::string_view text, std::string_view find, std::string_view replacement, long start = 1,
                    long count = -1, CompareMode mode = CompareMode::Binary);
// Split("") has no element; an empty delimiter gives the whole text; `limit` -1 means no limit.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter = " ", long limit = -1,
                               CompareMode mode = CompareMode::Binary);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter = " ");

// Blanks (U+0020) only.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

std::string UCase(std::string_view text);
std::string LCase(std::string_view text);
std::string Space(long count);
std::string String(long count, std::string_view character);  // the first character, `count` times
std::string String(long count, int ansi_code);               // Chr(ansi_code), `count` times

// -1, 0 or 1. Binary compares code points; Text compares as the Traditional Chinese locale sorts,
// ignoring case, width and kana type.
int StrComp(std::string_view a, std::string_view b, CompareMode mode = CompareMode::Binary);
// Whether StrComp(a, b, CompareMode::Text) is 0, without ordering the texts (ASCII texts need no ICU).
bool TextEqual(std::string_view a, std::string_view b);

// VB's Like: ? one character, * any run, # one digit, [list] / [!list] with ranges a-z; an
// unclosed "[" raises 93.
bool Like(std::string_view text, std::string_view pattern, CompareMode mode = CompareMode::Binary);

// VB's comparison of two Variants (the "<", "=", ">" operators): nothing when either is Null;
// numbers (Empty, Boolean, Date included) by value; texts by StrComp; a number is less than a text;
// Empty against a text counts as "". Objects raise 13. Where VB code compares a Variant with a
// typed String or number, VB converts the Variant first: call StrComp(CStr(v), …) or CDbl(v) instead.
std::optional<int> Compare(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);

// ANSI codes in CP950: a double-byte character's code is its two bytes as a signed 16-bit number
// (Asc("中") is -23388, the Big5 code 0xA4A4). Asc("") raises 5.
int Asc(std::string_view text);
std::string Chr(int ansi_code);  // -32768 .. 65535; else 5
// UTF-16 code of the first character, as a signed 16-bit number.
int AscW(std::string_view text);
std::string ChrW(int code);  // -32768 .. 65535; else 5

// StrConv's conversions; they may be added together (vbUpperCase + vbWide).
inline constexpr int vbUpperCase = 1;
inline constexpr int vbLowerCase = 2;
inline constexpr int vbProperCase = 3;
inline constexpr int vbWide = 4;
inline constexpr int vbNarrow = 8;
inline constexpr int vbKatakana = 16;
inline constexpr int vbHiragana = 32;
inline constexpr int vbUnicode = 64;       // CP950 bytes to text
inline constexpr int vbFromUnicode = 128;  // text to CP950 bytes
std::string StrConv(std::string_view text, int conversion);

}  // namespace qv::vb
