#include "platform/xlsx/typed_entry.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/vb/date_serial.h"

namespace qv::xlsx {

namespace {

// A plain decimal number: optional sign, digits with at most one point, an optional exponent.
std::optional<double> PlainNumber(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    std::size_t digits = 0;
    bool point = false;
    for (; pos < text.size(); ++pos) {
        if (std::isdigit(static_cast<unsigned char>(text[pos]))) {
            ++digits;
        } else if (text[pos] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        std::size_t exponent_digits = exponent;
        while (exponent_digits < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent_digits])))
            ++exponent_digits;
        if (exponent_digits == exponent) return std::nullopt;
        pos = exponent_digits;
    }
    if (pos != text.size()) return std::nullopt;
    const std::string copy(text.starts_with('+') ? text.substr(1) : text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A whole number of at most `max_digits` digits.
std::optional<int> SmallNumber(std::string_view text, std::size_t max_digits) {
    if (text.empty() || text.size() > max_digits) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "yyyy/m/d" (or with "-") naming a real day from 1900 on, as a date serial.
std::optional<double> DateSerial(std::string_view text) {
    const std::size_t first = text.find_first_of("/-");
    if (first == std::string_view::npos) return std::nullopt;
    const char separator = text[first];
    const std::size_t second = text.find(separator, first + 1);
    if (second == std::string_view::npos || text.find(separator, second + 1) != std::string_view::npos)
        return std::nullopt;
    const auto year = SmallNumber(text.substr(0, first), 4);
    const auto month = SmallNumber(text.substr(first + 1, second - first - 1), 2);
    const auto day = SmallNumber(text.substr(second + 1), 2);
    if (!year || !month || !day || *year < 1900 || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    const long number = vb::DayNumber(*year, *month, *day);
    if (vb::PartsFromSerial(static_cast<double>(number)).month != *month) return std::nullopt;  // 2/30 and such
    return static_cast<double>(number);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

TypedEntry ReadTypedEntry(std::string_view text) {
    TypedEntry entry;
    if (text.empty()) return entry;
    const std::string_view trimmed = Trim(text);
    if (const auto number = PlainNumber(trimmed)) {
        entry.value = {CellValue::Kind::kNumber, {}, *number};
        return entry;
    }
    if (trimmed.size() > 1 && trimmed.back() == '%') {
        if (const auto number = PlainNumber(trimmed.substr(0, trimmed.size() - 1))) {
            entry.value = {CellValue::Kind::kNumber, {}, *number / 100};
            entry.implied_format = trimmed.find('.') == std::string_view::npos ? "0%" : "0.00%";
            return entry;
        }
    }
    if (const auto serial = DateSerial(trimmed)) {
        entry.value = {CellValue::Kind::kNumber, {}, *serial};
        entry.implied_format = "yyyy/m/d";
        return entry;
    }
    entry.value = {CellValue::Kind::kText, std::string(text), 0};
    return entry;
}

}  // namespace qv::xlsx
