// Saved-condition rows written with plain SQL for the tests of names, imports and passwords: a header
// row in sysclece and a main row in sysdisher, with the import marks set or clear.
#pragma once

#include <string>

namespace qv::conditions::testing {

struct ConditionRow {
    std::string id{};
    std::string name{};
    std::string scope = "\\使用者";
    std::string owner = "PC01";
    std::string face = "1";
    int import_mark = 0;     // 關聯暫存 of the header and 主表暫存 of the main row
    std::string password{};  // cipher text
    std::string unlocking_computers = "\\";
};

// The batch that writes the rows of `row`.
std::string InsertConditionSql(const ConditionRow& row);

}  // namespace qv::conditions::testing
