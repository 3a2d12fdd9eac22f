// Printing of member answers (see result_output.h). Program's thread.
#include "result_output.h"

#include <cstdio>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/decimal.h"

namespace qv::app {
namespace {

// The next code point of UTF-8 `text` at `i`, advancing `i`; a stray byte counts as itself.
char32_t NextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
    if (i + static_cast<std::size_t>(length) > text.size()) length = 1;
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<std::size_t>(length);
    return code;
}

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A Date as yyyy/mm/dd, with hh:mm:ss when it has a time of day (to the nearest second).
std::string DateText(double serial) {
    const vb::DateParts parts = vb::PartsFromSerial(serial);
    std::string text = fmt::format("{:04}/{:02}/{:02}", parts.year, parts.month, parts.day);
    if (parts.hour != 0 || parts.minute != 0 || parts.second != 0)
        text += fmt::format(" {:02}:{:02}:{:02}", parts.hour, parts.minute, parts.second);
    return text;
}

// A value as JSON text: Null and Empty null, Booleans true or false, numbers with all their digits (a
// bigint, decimal or money value exactly as the database holds it), dates and texts as strings.
std::string JsonValueText(const vb::Variant& value) {
    switch (value.Type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null: return "null";
        case vb::VarType::Boolean: return value.Bool() ? "true" : "false";
        case vb::VarType::Integer: return std::to_string(value.Integer());
        case vb::VarType::Long: return std::to_string(value.Long());
        case vb::VarType::Single: return nlohmann::json(value.Single()).dump();
        case vb::VarType::Double: return nlohmann::json(value.Double()).dump();
        case vb::VarType::Currency:
        case vb::VarType::Decimal: return ValueText(value);
        default: return nlohmann::json(ValueText(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Rows a table takes to size its columns: about one screen. Later rows are written in the same columns
// (a longer text pushes the rest of its line to the right), so that no result is held twice.
constexpr std::size_t kTableSampleRows = 50;

// Walks the rows of an open recordset from the first, handing each row's values as texts to `row`.
template <typename RowWriter>
void ForEachTextRow(ado::Recordset& recordset, RowWriter&& row) {
    const long fields = recordset.Fields().Count();
    if (recordset.RecordCount() > 0) recordset.MoveFirst();
    std::vector<std::string> texts(static_cast<std::size_t>(fields));
    for (; !recordset.Eof(); recordset.MoveNext()) {
        for (long i = 0; i < fields; ++i) texts[static_cast<std::size_t>(i)] = ValueText(recordset.Fields(i).Value());
        row(texts);
    }
}

std::vector<std::string> FieldNames(ado::Recordset& recordset) {
    std::vector<std::string> names;
    for (long i = 0; i < recordset.Fields().Count(); ++i) names.push_back(recordset.Fields(i).Name());
    return names;
}

void PrintCsvLine(const std::vector<std::string>& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) line += (i > 0 ? "," : "") + CsvField(row[i]);
    fmt::print("{}\n", line);
}

void PrintCsv(ado::Recordset& recordset) {
    if (recordset.State() != ado::adStateOpen) return;
    PrintCsvLine(FieldNames(recordset));
    ForEachTextRow(recordset, PrintCsvLine);
}

void PrintTable(ado::Recordset& recordset) {
    if (recordset.State() != ado::adStateOpen) return;
    const std::vector<std::string> header = FieldNames(recordset);
    std::vector<std::size_t> widths(header.size(), 0);
    auto widen = [&](const std::vector<std::string>& row) {
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    };
    auto print_row = [&](const std::vector<std::string>& row) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) line += "  ";
            line += row[i];
            const std::size_t width = DisplayWidth(row[i]);
            if (i + 1 < row.size() && width < widths[i]) line += std::string(widths[i] - width, ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        fmt::print("{}\n", line);
    };
    widen(header);
    std::vector<std::vector<std::string>> sample;
    std::size_t count = 0;
    auto print_rule = [&] {
        print_row(header);
        std::string rule;
        for (std::size_t i = 0; i < widths.size(); ++i) rule += (i > 0 ? "  " : "") + std::string(widths[i], '-');
        fmt::print("{}\n", rule);
        for (const auto& row : sample) print_row(row);
        sample.clear();
    };
    ForEachTextRow(recordset, [&](const std::vector<std::string>& row) {
        ++count;
        if (count <= kTableSampleRows) {
            widen(row);
            sample.push_back(row);
            if (count == kTableSampleRows) print_rule();
            return;
        }
        print_row(row);
    });
    if (count < kTableSampleRows) print_rule();
    fmt::print("({} row{})\n", count, count == 1 ? "" : "s");
}

// `value` as nlohmann-json writes it with an indent of two, placed `depth` levels deep.
std::string JsonText(const nlohmann::json& value, int depth) {
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    std::string placed;
    for (char c : text) {
        placed += c;
        if (c == '\n') placed += indent;
    }
    return placed;
}

// The JSON answer, written as nlohmann-json writes the whole object with an indent of two (its members in
// name order), the rows written one by one as they are read.
void PrintJson(const MemberAnswer& answer) {
    nlohmann::json columns = nlohmann::json::array();
    ado::Recordset* rs =
        answer.recordset && answer.recordset->State() == ado::adStateOpen ? answer.recordset.get() : nullptr;
    if (rs != nullptr)
        for (long i = 0; i < rs->Fields().Count(); ++i)
            columns.push_back({{"name", rs->Fields(i).Name()}, {"type", rs->Fields(i).Type()}});
    auto member = [](const char* name, const nlohmann::json& value) {
        fmt::print("  \"{}\": {}", name, JsonText(value, 1));
    };
    fmt::print("{{\n");
    member("columns", columns);
    if (answer.count) {
        fmt::print(",\n");
        member("count", *answer.count);
    }
    fmt::print(",\n");
    member("errorMessage", answer.error_message);
    fmt::print(",\n");
    member("kind", answer.kind);
    fmt::print(",\n");
    member("log", answer.log ? nlohmann::json(*answer.log) : nlohmann::json(nullptr));
    fmt::print(",\n  \"rows\": [");
    bool first = true;
    if (rs != nullptr) {
        const long fields = rs->Fields().Count();
        if (rs->RecordCount() > 0) rs->MoveFirst();
        for (; !rs->Eof(); rs->MoveNext()) {
            // A row as nlohmann-json lays out an array two levels deep.
            std::string row = fields == 0 ? "[]" : "[";
            for (long i = 0; i < fields; ++i)
                row += (i > 0 ? ",\n      " : "\n      ") + JsonValueText(rs->Fields(i).Value());
            if (fields > 0) row += "\n    ]";
            fmt::print("{}\n    {}", first ? "" : ",", row);
            first = false;
        }
    }
    fmt::print("{}]", first ? "" : "\n  ");
    if (answer.value) fmt::print(",\n  \"value\": {}", JsonValueText(*answer.value));
    fmt::print("\n}}\n");
}

}  // namespace

std::string ValueText(const vb::Variant& value) {
    switch (value.Type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null: return {};
        case vb::VarType::Boolean: return value.Bool() ? "True" : "False";
        case vb::VarType::Integer: return std::to_string(value.Integer());
        case vb::VarType::Long: return std::to_string(value.Long());
        case vb::VarType::Single: return vb::SingleText(value.Single());
        case vb::VarType::Double: return vb::NumberText(value.Double());
        case vb::VarType::Currency: return vb::CurrencyText(value.Cur());
        case vb::VarType::Decimal: return vb::DecimalText(value.Dec());
        case vb::VarType::Date: return DateText(value.Double());
        case vb::VarType::String: return value.Str();
        default: return "<object>";
    }
}

std::size_t DisplayWidth(const std::string& text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) width += IsWide(NextCodePoint(text, i)) ? 2 : 1;
    return width;
}

void PrintAnswer(const MemberAnswer& answer, OutputFormat format) {
    if (format == OutputFormat::kJson) {
        PrintJson(answer);
        return;
    }
    if (answer.recordset) {
        if (format == OutputFormat::kTable)
            PrintTable(*answer.recordset);
        else
            PrintCsv(*answer.recordset);
    }
    if (answer.value) fmt::print("{}\n", ValueText(*answer.value));
    if (answer.count) fmt::print(stderr, "count: {}\n", *answer.count);
    if (answer.log) fmt::print(stderr, "{}", *answer.log);
}

std::string ErrorMessageText(const std::string& message, bool verbose) {
    if (verbose) return message;
    static const std::string kQueryLine = "　　查詢語法：";
    std::string kept;
    for (std::size_t start = 0; start < message.size();) {
        std::size_t end = message.find('\n', start);
        end = end == std::string::npos ? message.size() : end + 1;
        if (message.compare(start, kQueryLine.size(), kQueryLine) != 0) kept.append(message, start, end - start);
        start = end;
    }
    return kept;
}

}  // namespace qv::app
