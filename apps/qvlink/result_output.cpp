// Printing of member answers (see result_output.h). Program's thread.
#include "result_output.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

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

std::string DateText(double serial) {
    // Days since 1899-12-30 to a civil date (the days-from-civil inverse).
    const double whole = std::floor(serial);
    long seconds = std::lround((serial - whole) * 86400.0);
    long days = static_cast<long>(whole) + 693594 - 306 + 1;  // to days since 0000-03-01
    if (seconds == 86400) {
        seconds = 0;
        ++days;
    }
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    std::string text = fmt::format("{:04}/{:02}/{:02}", year, month, day);
    if (seconds != 0) text += fmt::format(" {:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

nlohmann::json JsonValue(const vb::Variant& value) {
    switch (value.Type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null: return nullptr;
        case vb::VarType::Boolean: return value.Bool();
        case vb::VarType::Integer: return value.Integer();
        case vb::VarType::Long: return value.Long();
        case vb::VarType::Single: return value.Single();
        case vb::VarType::Double: return value.Double();
        default: return ValueText(value);
    }
}

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The rows of an open recordset as texts, first row the field names; nothing for a closed one.
std::vector<std::vector<std::string>> TextGrid(ado::Recordset& recordset) {
    std::vector<std::vector<std::string>> grid;
    if (recordset.State() != ado::adStateOpen) return grid;
    const long fields = recordset.Fields().Count();
    std::vector<std::string> header;
    for (long i = 0; i < fields; ++i) header.push_back(recordset.Fields(i).Name());
    grid.push_back(header);
    if (recordset.RecordCount() > 0) recordset.MoveFirst();
    for (; !recordset.Eof(); recordset.MoveNext()) {
        std::vector<std::string> row;
        for (long i = 0; i < fields; ++i) row.push_back(ValueText(recordset.Fields(i).Value()));
        grid.push_back(row);
    }
    return grid;
}

void PrintTable(const std::vector<std::vector<std::string>>& grid) {
    if (grid.empty()) return;
    std::vector<std::size_t> widths(grid[0].size(), 0);
    for (const auto& row : grid)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    auto print_row = [&](const std::vector<std::string>& row) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) line += "  ";
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - DisplayWidth(row[i]), ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        fmt::print("{}\n", line);
    };
    print_row(grid[0]);
    std::string rule;
    for (std::size_t i = 0; i < widths.size(); ++i) rule += (i > 0 ? "  " : "") + std::string(widths[i], '-');
    fmt::print("{}\n", rule);
    for (std::size_t r = 1; r < grid.size(); ++r) print_row(grid[r]);
    fmt::print("({} row{})\n", grid.size() - 1, grid.size() == 2 ? "" : "s");
}

}  // namespace

std::string ValueText(const vb::Variant& value) {
    switch (value.Type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null: return {};
        case vb::VarType::Boolean: return value.Bool() ? "True" : "False";
        case vb::VarType::Integer: return std::to_string(value.Integer());
        case vb::VarType::Long: return std::to_string(value.Long());
        case vb::VarType::Single: return fmt::format("{}", value.Single());
        case vb::VarType::Double: return fmt::format("{}", value.Double());
        case vb::VarType::Currency: return fmt::format("{}", static_cast<double>(value.Cur().scaled) / 10000.0);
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
        nlohmann::json out;
        out["columns"] = nlohmann::json::array();
        out["rows"] = nlohmann::json::array();
        if (answer.recordset && answer.recordset->State() == ado::adStateOpen) {
            ado::Recordset& rs = *answer.recordset;
            const long fields = rs.Fields().Count();
            for (long i = 0; i < fields; ++i)
                out["columns"].push_back({{"name", rs.Fields(i).Name()}, {"type", rs.Fields(i).Type()}});
            if (rs.RecordCount() > 0) rs.MoveFirst();
            for (; !rs.Eof(); rs.MoveNext()) {
                nlohmann::json row = nlohmann::json::array();
                for (long i = 0; i < fields; ++i) row.push_back(JsonValue(rs.Fields(i).Value()));
                out["rows"].push_back(row);
            }
        }
        if (answer.value) out["value"] = JsonValue(*answer.value);
        if (answer.count) out["count"] = *answer.count;
        out["kind"] = answer.kind;
        out["errorMessage"] = answer.error_message;
        out["log"] = answer.log ? nlohmann::json(*answer.log) : nlohmann::json(nullptr);
        fmt::print("{}\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
        return;
    }
    if (answer.recordset) {
        const auto grid = TextGrid(*answer.recordset);
        if (format == OutputFormat::kTable) {
            PrintTable(grid);
        } else {
            for (const auto& row : grid) {
                std::string line;
                for (std::size_t i = 0; i < row.size(); ++i) line += (i > 0 ? "," : "") + CsvField(row[i]);
                fmt::print("{}\n", line);
            }
        }
    }
    if (answer.value) fmt::print("{}\n", ValueText(*answer.value));
    if (answer.count) fmt::print("count: {}\n", *answer.count);
    if (answer.log) fmt::print(stderr, "{}", *answer.log);
    if (!answer.error_message.empty()) fmt::print(stderr, "{}", answer.error_message);
}

}  // namespace qv::app
