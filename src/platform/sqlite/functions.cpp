// Registration of the engine's functions and its collations on one SQLite connection, plus the
// collations themselves (ICU Traditional-Chinese stroke order, case-insensitive; the second one
// accent-insensitive too). Connection's thread only.
#include "platform/sqlite/functions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/duplicate_key_value.h"
#include "platform/sqlite/function_support.h"
#include "platform/sqlite/utf8_text.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/ascii.h"
#include "platform/vb/unicode.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

// Each byte's lower-case letter or digit, and 0 for every other byte.
constexpr std::array<char, 256> kPlainLower = [] {
    std::array<char, 256> table{};
    for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<char>(c);
        table[static_cast<std::size_t>(c - 'a' + 'A')] = static_cast<char>(c);
    }
    return table;
}();

char PlainLower(char c) {
    return kPlainLower[static_cast<unsigned char>(c)];
}

bool IsPlainAlnum(std::string_view text) {
    for (char c : text)
        if (PlainLower(c) == 0) return false;
    return true;
}

// The number of leading bytes `a` and `b` share among their first `n`, eight bytes compared at a time.
std::size_t SharedPrefix(const char* a, const char* b, std::size_t n) {
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x = 0, y = 0;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

namespace {

// Building the stroke tailoring is slow; it is built once and every connection takes a clone.
// Secondary strength: letter case (and width) do not count, accents do. The server sorts Latin letters
// before Chinese; the locale's own order puts Han script first, so the root order of scripts is kept.
UCollator* BuildCollator() {
    UCollator* collator = vb::unicode::OpenCollator("zh_TW@collation=stroke", true);
    return collator ? collator : vb::unicode::OpenCollator("zh_Hant", true);
}

}  // namespace

UCollator* OpenCollator(bool ignore_accents) {
    static UCollator* const prototype = BuildCollator();  // lives for the process
    UCollator* collator = prototype ? vb::unicode::CloneCollator(prototype) : nullptr;
    if (!collator) throw ado::ProviderError("The collation Chinese_Taiwan_Stroke_CI_AS is not available.");
    if (ignore_accents) vb::unicode::IgnoreAccents(collator);
    return collator;
}

void CloseCollators(ConnectionContext& context) {
    for (UCollator** collator : {&context.collator, &context.accentless_collator}) {
        if (*collator) vb::unicode::CloseCollator(*collator);
        *collator = nullptr;
    }
}

namespace {

// What OrderWithoutCollator answers when only the collator can tell the order. A plain int rather than an
// optional: an optional<int> comes back through memory in two stores read as one, which stalls the caller
// on every comparison of a sort.
constexpr int kNeedsCollator = 2;

// The order of two texts (trailing blanks trimmed) that needs no collator: equal bytes, or plain letters and
// digits, which ICU orders as their lower-case bytes (digits before letters, case not counted). Otherwise
// kNeedsCollator.
int OrderWithoutCollator(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const std::size_t same = SharedPrefix(a.data(), b.data(), n);  // leading bytes both share
    if (same == a.size() && same == b.size()) return 0;
    // The bytes before `same` are the same in both, so b's are known once a's are.
    if (!IsPlainAlnum(a) || !IsPlainAlnum(b.substr(same))) return kNeedsCollator;
    for (std::size_t i = same; i < n; ++i) {
        const char x = PlainLower(a[i]), y = PlainLower(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Texts of at most this many bytes fit one word.
constexpr std::size_t kWordBytes = 8;

// `text` (at most kWordBytes bytes) as one word, its first byte highest and zeros after its end, so that
// words compare as their texts do byte by byte, a text before every longer one it begins.
[[gnu::always_inline]] inline std::uint64_t WordOf(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        if (n == kWordBytes) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes, kWordBytes);
            return __builtin_bswap64(word);
        }
        if (n >= 4) {
            // The first four bytes and the last four, which overlap.
            std::uint32_t head = 0, tail = 0;
            std::memcpy(&head, bytes, 4);
            std::memcpy(&tail, bytes + n - 4, 4);
            return std::uint64_t{__builtin_bswap32(head)} << 32 | std::uint64_t{__builtin_bswap32(tail)}
                                                                      << (8 * (kWordBytes - n));
        }
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) word |= std::uint64_t{bytes[i]} << (8 * (kWordBytes - 1 - i));
    return word;
}

constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0, kZeros = 0x3030303030303030, kSixes = 0x0606060606060606;

// The bytes of `x` and `y` that are not digits, as set bits: a byte is a digit when its high half is 3 and
// adding 6 keeps it so (a byte whose high half is not 3 is caught by the first test, whatever the addition
// carries).
[[gnu::always_inline]] inline std::uint64_t NotDigits(std::uint64_t x, std::uint64_t y) {
    return ((x ^ kZeros) | (y ^ kZeros) | ((x + kSixes) ^ kZeros) | ((y + kSixes) ^ kZeros)) & kHighNibbles;
}

// The order of two texts of digits only, each at most eight bytes (codes, dates), from their bytes alone:
// digits have no case and no blanks to trim, so this is the order OrderWithoutCollator gives them. Every
// other pair gives kNeedsCollator.
[[gnu::always_inline]] inline int OrderOfShortDigits(std::string_view a, std::string_view b) {
    // Two days of eight digits, the pair a sort by day meets most, are read straight as one word each: the
    // test of their digits needs no byte order, only their comparison does.
    if (a.size() == kWordBytes && b.size() == kWordBytes) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a.data(), kWordBytes);
        std::memcpy(&y, b.data(), kWordBytes);
        if (NotDigits(x, y) != 0) return kNeedsCollator;
        if constexpr (std::endian::native == std::endian::little) {
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
        }
        return (x > y) - (x < y);
    }
    if (std::max(a.size(), b.size()) > kWordBytes) return kNeedsCollator;
    // Bytes past a text's end read as '0' for the test of its digits.
    const auto zeros_after = [](std::size_t n) { return n < kWordBytes ? kZeros >> (8 * n) : 0; };
    const std::uint64_t x = WordOf(a), y = WordOf(b);
    if (NotDigits(x | zeros_after(a.size()), y | zeros_after(b.size())) != 0) return kNeedsCollator;
    return x < y ? -1 : x > y ? 1 : 0;
}

// The order of two texts, trailing blanks trimmed, that the bytes alone cannot tell.
int CollatorOrder(UCollator* collator, std::string_view a, std::string_view b) {
    const std::optional<int> order = vb::unicode::CollateUtf8(collator, a, b);
    return order ? *order : a < b ? -1 : 1;
}

// The connection's collator of the engine's collation, or with kIgnoreAccents that of the accent-insensitive
// one, opened the first time a comparison needs it.
template <bool kIgnoreAccents = false>
UCollator* CollatorOf(ConnectionContext& context) {
    UCollator*& collator = kIgnoreAccents ? context.accentless_collator : context.collator;
    if (!collator) collator = OpenCollator(kIgnoreAccents);
    return collator;
}

// The order of two texts under the collation, trailing blanks trimmed, when they are not both short texts
// of digits; `collator` gives the collator when the bytes alone cannot tell.
template <class GetCollator>
int CollateOthers(std::string_view a, std::string_view b, GetCollator collator) {
    if (a == b) return 0;  // equal bytes are equal texts, as a code compared with itself in a filter
    a = TrimTrailingBlanks(a);
    b = TrimTrailingBlanks(b);
    if (const int order = OrderWithoutCollator(a, b); order != kNeedsCollator) return order;
    return CollatorOrder(collator(), a, b);
}

// The order of two texts under the collation, trailing blanks trimmed.
template <class GetCollator>
int Collate(std::string_view a, std::string_view b, GetCollator collator) {
    if (const int order = OrderOfShortDigits(a, b); order != kNeedsCollator) return order;
    return CollateOthers(a, b, collator);
}

// A collation cannot fail in SQLite: when the collator cannot be opened, the statement is stopped and the
// connection reports why (SqliteConnection::LastError). Kept out of line, so that the callback's road for
// short texts of digits saves no registers for it.
template <bool kIgnoreAccents = false>
[[gnu::noinline]] int CollateOthersOnConnection(ConnectionContext& connection, std::string_view x, std::string_view y) {
    try {
        return CollateOthers(x, y, [&connection] { return CollatorOf<kIgnoreAccents>(connection); });
    } catch (const std::exception& e) {
        connection.collation_failure = e.what();
        sqlite3_interrupt(connection.db);
        return x < y ? -1 : x == y ? 0 : 1;
    }
}

// The texts a statement compares most (codes, dates) are told by their bytes, in this one call, short texts
// of digits by one word each. The accent-insensitive collation (kIgnoreAccents) takes the same road with the
// collator at primary strength: plain letters and digits carry no accents, so what the bytes alone tell holds
// for it too.
template <bool kIgnoreAccents>
int CollationCallback(void* context, int a_length, const void* a, int b_length, const void* b) {
    const std::string_view x(static_cast<const char*>(a), static_cast<std::size_t>(a_length));
    const std::string_view y(static_cast<const char*>(b), static_cast<std::size_t>(b_length));
    if (const int order = OrderOfShortDigits(x, y); order != kNeedsCollator) return order;
    return CollateOthersOnConnection<kIgnoreAccents>(*static_cast<ConnectionContext*>(context), x, y);
}

}  // namespace

int CollateTexts(UCollator* collator, std::string_view a, std::string_view b) {
    return Collate(a, b, [collator] { return collator; });
}

int CollateTexts(ConnectionContext& context, std::string_view a, std::string_view b, bool ignore_accents) {
    if (ignore_accents) return Collate(a, b, [&context] { return CollatorOf<true>(context); });
    return Collate(a, b, [&context] { return CollatorOf(context); });
}

void RegisterScalars(sqlite3* db, ConnectionContext* context, std::span<const ScalarSpec> specs) {
    for (const auto& spec : specs) {
        const std::string name(spec.name);
        int flags = SQLITE_UTF8 | (spec.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (!spec.deterministic) context->varying_functions.push_back(vb::ascii::Lower(name));
        if (sqlite3_create_function_v2(db, name.c_str(), spec.args, flags, context, spec.function, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw ado::ProviderError(fmt::format("Cannot register the function {}: {}", name, sqlite3_errmsg(db)));
    }
}

std::string TextOf(const SqlValue& value) {
    switch (value.kind) {
        case SqlValue::Kind::Integer: return std::to_string(value.integer);
        case SqlValue::Kind::Real: return FloatText(value.real);
        case SqlValue::Kind::Text: return value.text;
        case SqlValue::Kind::Exact:
            return Convert(value, tsql::SqlType{tsql::TypeKind::VarChar, -1}, std::nullopt).text;
        case SqlValue::Kind::Null: return {};
    }
    return {};
}

void RegisterRuntime(sqlite3* db, ConnectionContext* context) {
    context->db = db;
    const std::string collation(names::kCollation);
    const std::string accentless(names::kAccentInsensitiveCollation);
    if (sqlite3_create_collation_v2(db, collation.c_str(), SQLITE_UTF8, context, CollationCallback<false>, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_collation_v2(db, accentless.c_str(), SQLITE_UTF8, context, CollationCallback<true>, nullptr) !=
            SQLITE_OK)
        throw ado::ProviderError(fmt::format("Cannot register the collation: {}", sqlite3_errmsg(db)));
    RegisterOperatorFunctions(db, context);
    RegisterTextFunctions(db, context);
    RegisterNumberFunctions(db, context);
    RegisterDateFunctions(db, context);
    RegisterAggregateFunctions(db, context);
    RegisterPercentileFunctions(db, context);
    RegisterStringSplit(db);
    RegisterGreatestFunctions(db, context);
    RegisterSystemFunctions(db, context);
    RegisterRowFunctions(db, context);
    RegisterDuplicateKeyFunction(db, context);
}

}  // namespace qv::sqlite
