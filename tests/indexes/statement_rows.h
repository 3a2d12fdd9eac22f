// Rows of the single stocks' quarterly statements that the quarterly tests write, and the values a
// builder hands back read as texts. Header only; caller's thread.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "indexes/report_row.h"
#include "platform/vb/conversions.h"

namespace qv::indexes::testing {

using Cells = std::vector<std::pair<std::string, long long>>;

// An INSERT of one statement row of `code` and quarter `q` with the given amounts (thousands).
inline std::string StatementInsert(const std::string& code, const std::string& q, const Cells& cells) {
    std::string columns = "股票代號, 年季";
    std::string values = "N'" + code + "', N'" + q + "'";
    for (const auto& [column, value] : cells) {
        columns += ", [" + column + "]";
        values += ", " + std::to_string(value);
    }
    return "INSERT INTO sysqesly_ifrs (" + columns + ") VALUES (" + values + ")\n";
}

// Each stored value by column: "NULL" for Null, else as CStr writes it.
inline std::map<std::string, std::string> ValueTexts(const ReportValues& values) {
    std::map<std::string, std::string> texts;
    for (const ReportValue& value : values)
        texts[std::string(value.column)] = value.value.IsNull() ? "NULL" : vb::CStr(value.value);
    return texts;
}

}  // namespace qv::indexes::testing
