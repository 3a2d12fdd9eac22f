// The rows a batch answers, as text, for tests that read a database straight through a connection.
// Header only (the support library links no database module); one thread per connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/connection.h"
#include "platform/vb/conversions.h"

namespace qv::testing {

// Every row of every result of `batch` run on `connection`, each value as CStr writes it ("NULL" for Null).
inline std::vector<std::vector<std::string>> RowsAsText(ado::Connection& connection, std::string_view batch) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& set : connection.Run(batch)) {
        for (const auto& row : set.rows) {
            std::vector<std::string> values;
            for (const auto& value : row) values.push_back(value.IsNull() ? "NULL" : vb::CStr(value));
            rows.push_back(std::move(values));
        }
    }
    return rows;
}

}  // namespace qv::testing
