// How the host program prints what a member answered: a recordset as an aligned table (wide characters
// count two columns), as CSV, or as one JSON object with the columns, rows, kind, ErrorMessage and log.
// Uses the library's public types only. Program's thread.
#pragma once

#include <optional>
#include <string>

#include "qvlink/recordset.h"
#include "qvlink/variant.h"

namespace qv::app {

enum class OutputFormat { kTable, kCsv, kJson };

// How answers are printed: the format, and whether ErrorMessage is printed in full.
struct OutputOptions {
    OutputFormat format = OutputFormat::kCsv;
    bool verbose = false;
};

// What one member call left for printing.
struct MemberAnswer {
    ado::RecordsetPtr recordset;       // none when the member returned none
    std::optional<vb::Variant> value;  // QvData's value, QvExecute2's SQL
    std::optional<long> count;         // QvExecute3's row count
    std::string kind;                  // the kind argument as the call left it
    std::string error_message;         // the member's ErrorMessage
    std::optional<std::string> log;    // QvExecuteWithLog's trace
};

// A value as text: floating-point numbers as the system writes them (15 significant digits for a Double, 7
// for a Single, as CStr does), bigint, decimal and money values with all their digits, dates as yyyy/mm/dd[ hh:mm:ss],
// Null and Empty as "".
std::string ValueText(const vb::Variant& value);

// Columns a text takes on a terminal: East Asian wide and full-width characters count two.
std::size_t DisplayWidth(const std::string& text);

// Prints the answer to standard output (QvExecute3's count and the trace go to standard error, except in
// JSON, which holds everything, ErrorMessage included). The caller prints ErrorMessage (ErrorMessageText) after its own
// explanation.
void PrintAnswer(const MemberAnswer& answer, OutputFormat format);

// The member's ErrorMessage for a reader: as it is when `verbose`, else without the enciphered query text
// of its special records (the "　　查詢語法：" lines).
std::string ErrorMessageText(const std::string& message, bool verbose);

}  // namespace qv::app
