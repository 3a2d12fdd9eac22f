// Refusals of the T-SQL layer. Pure functions; safe on any thread.
#include "platform/tsql/errors.h"

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/tsql/lexer.h"

namespace qv::tsql {

int ErrorNumberOf(std::string_view message) {
    // The start of each message as the server words it, and its number.
    static constexpr std::pair<std::string_view, int> kNumbers[] = {
        {"Divide by zero error encountered.", 8134},
        {"A domain error occurred.", 3622},
        {"Arithmetic overflow error converting", 8115},
        {"Conversion failed when converting date and/or time", 241},
        {"Conversion failed when converting", 245},
        {"Error converting data type", 8114},
        {"The conversion of a", 242},
        {"Violation of PRIMARY KEY constraint", 2627},
        {"Violation of UNIQUE KEY constraint", 2627},
        {"Cannot insert duplicate key row", 2601},
        {"Cannot insert the value NULL into column", 515},
        {"String or binary data would be truncated", 8152},
        {"Invalid object name", 208},
        {"Invalid column name", 207},
        {"Must declare the scalar variable", 137},
        {"Must declare the table variable", 1087},
        {"Explicit conversion from data type", 529},
        {"Operand type clash", 206},
        {"The datepart", 9810},
        {"Adding a value to a '", 517},
        {"Cannot construct data type", 289},
        {"STRING_AGG aggregation result exceeded the limit", 9829},
        {"Subquery returned more than 1 value.", 512},
        {"The datediff function resulted in an overflow.", 535},
        {"Cannot roll back", 6401},
        {"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3902},
        {"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903},
        {"Cannot issue SAVE TRANSACTION when there is no active transaction.", 628},
        {"There is already an object named", 2714},
        {"Cannot insert explicit value for identity column", 544},
        {"Ambiguous column name", 209},
        {"The multi-part identifier", 4104},
        {"At least one of the result expressions in a CASE", 8133},
        {"Windowed functions can only appear in the SELECT or ORDER BY clauses.", 4108},
        {"Windowed functions cannot be used in the context of another windowed function or aggregate.", 4109},
        {"The current transaction cannot be committed and cannot support", 3930},
        {"Uncommittable transaction is detected at the end of the batch", 3998},
    };
    for (const auto& [start, number] : kNumbers)
        if (message.starts_with(start)) return number;
    return 50000;
}

bool IsNameResolutionError(int number) {
    return number == 208 || number == 207 || number == 4104 || number == 209;
}

int SeverityOf(int number) {
    return number == 2627 || number == 2601 ? 14 : 16;
}

void Refuse(std::string message) {
    throw ado::ProviderError(std::move(message));
}

void RefuseAllNullResults() {
    // The server's message 8133 word for word ("\145" is its letter e).
    Refuse(
        "At least one of the result expressions in a CASE sp\145cification must be an expression other than the "
        "NULL constant.");
}

void RefuseUnsupported(std::string_view what) {
    Refuse(fmt::format("{} is not supported by the embedded database.", what));
}

namespace {

enum class Style { Other, AccentsCount, AccentsIgnored };

// How the collation `name` compares, as far as the engine tells: case-insensitive with accents counted or
// ignored, or another style.
Style StyleOf(std::string_view name) {
    const std::string upper = UpperAscii(name);
    if (upper == "DATABASE_DEFAULT") return Style::AccentsCount;
    // A collation name ends in its comparison style: case (CI or CS), then accents (AS or AI), then what
    // else it tells apart (_KS, _WS …); a binary one ends in _BIN or _BIN2. The engine ignores case and
    // counts accents, or with its second collation ignores them too.
    const std::size_t style = upper.find("_CI_");
    if (style == std::string::npos) return Style::Other;
    const std::string_view accents = std::string_view(upper).substr(style + 4);
    if (accents.size() != 2 && (accents.size() < 2 || accents[2] != '_')) return Style::Other;
    if (accents.starts_with("AS")) return Style::AccentsCount;
    return accents.starts_with("AI") ? Style::AccentsIgnored : Style::Other;
}

}  // namespace

void RefuseCollation(std::string_view name) {
    RefuseUnsupported(fmt::format("The collation '{}'", name));
}

void CheckCollation(std::string_view name) {
    if (StyleOf(name) != Style::AccentsCount) RefuseCollation(name);
}

bool IgnoresAccents(std::string_view name) {
    const Style style = StyleOf(name);
    if (style == Style::Other) RefuseCollation(name);
    return style == Style::AccentsIgnored;
}

}  // namespace qv::tsql
