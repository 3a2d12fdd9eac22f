// One row of values packed into one text and read back: a correlated APPLY gathers the rows of its
// right side, for each row of its left side, into a JSON array of packed rows that json_each turns
// back into rows. Every value comes back with its own storage class and bytes (exact decimals too).
// Connection's thread only.
#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/sqlite/function_support.h"
#include "platform/tsql/runtime_names.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Each value is its storage class letter, its payload's length, ':' and the payload: N (no payload),
// I (decimal digits), R (the double's bits as decimal digits), T (the text), B (the bytes in hex).
void PackValue(sqlite3_value* value, std::string& out) {
    std::string payload;
    char kind = 'N';
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            kind = 'I';
            payload = std::to_string(sqlite3_value_int64(value));
            break;
        case SQLITE_FLOAT: {
            kind = 'R';
            const double real = sqlite3_value_double(value);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            payload = std::to_string(bits);
            break;
        }
        case SQLITE_TEXT:
            kind = 'T';
            payload.assign(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                           static_cast<std::size_t>(sqlite3_value_bytes(value)));
            break;
        case SQLITE_BLOB: {
            kind = 'B';
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(value));
            const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
            for (std::size_t i = 0; i < size; ++i) {
                payload += kHexDigits[bytes[i] >> 4];
                payload += kHexDigits[bytes[i] & 15];
            }
            break;
        }
        default: break;
    }
    out += kind;
    out += std::to_string(payload.size());
    out += ':';
    out += payload;
}

void PackRow(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        std::string packed;
        for (int i = 0; i < argc; ++i) PackValue(argv[i], packed);
        sqlite3_result_text(context, packed.data(), static_cast<int>(packed.size()), SQLITE_TRANSIENT);
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : c - 'a' + 10;
}

// (packed, i): value i (from 0) of a packed row; NULL for a NULL row (an OUTER APPLY without rows).
void UnpackValue(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
    const std::string_view packed(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                  static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    std::int64_t wanted = sqlite3_value_int64(argv[1]);
    std::size_t at = 0;
    while (at < packed.size()) {
        const char kind = packed[at];
        const std::size_t colon = packed.find(':', at);
        if (colon == std::string_view::npos) break;
        std::size_t length = 0;
        std::from_chars(packed.data() + at + 1, packed.data() + colon, length);
        const std::string_view payload = packed.substr(colon + 1, length);
        at = colon + 1 + length;
        if (wanted-- > 0) continue;
        switch (kind) {
            case 'I': {
                std::int64_t integer = 0;
                std::from_chars(payload.data(), payload.data() + payload.size(), integer);
                return sqlite3_result_int64(context, integer);
            }
            case 'R': {
                std::uint64_t bits = 0;
                std::from_chars(payload.data(), payload.data() + payload.size(), bits);
                double real = 0;
                std::memcpy(&real, &bits, sizeof real);
                return sqlite3_result_double(context, real);
            }
            case 'T':
                return sqlite3_result_text(context, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
            case 'B': {
                std::string bytes(payload.size() / 2, '\0');
                for (std::size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>(HexValue(payload[2 * i]) * 16 + HexValue(payload[2 * i + 1]));
                return sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            }
            default: return sqlite3_result_null(context);
        }
    }
    sqlite3_result_null(context);
}

void UnpackValueChecked(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        UnpackValue(context, argc, argv);
    } catch (const std::exception&) {
        ResultFailure(context);
    }
}

constexpr ScalarSpec kSpecs[] = {
    {names::kPackRow, -1, PackRow},
    {names::kUnpackValue, 2, UnpackValueChecked},
};

}  // namespace

void RegisterRowFunctions(sqlite3* db, ConnectionContext* context) {
    RegisterScalars(db, context, kSpecs);
}

}  // namespace qv::sqlite
