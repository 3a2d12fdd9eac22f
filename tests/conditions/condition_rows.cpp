/*
 * Builds the SQL batch that seeds one saved condition, quoting each text value through
 * SqlTextValue.
 */
#include "condition_rows.h"

#include <fmt/format.h>

#include "foundation/sql_text.h"

namespace qv::conditions::testing {

std::string InsertConditionSql(const ConditionRow& row) {
    const auto text = [](const std::string& value) { return "N'" + foundation::SqlTextValue(value) + "'"; };
    // The main row is inserted only if its id is not there yet. The trailing blank lets callers
    // join several batches with +.
    return fmt::format(
        "insert into sysclece (條件編號, 條件名稱, 權限, 使用者名稱, 條件解密之電腦名稱, 條件密碼, 關聯暫存) "
        "values ({}, {}, {}, {}, {}, {}, {}) "
        "if not exists (select * from sysdisher where 條件編號={}) "
        "insert into sysdisher (條件編號, 哪一面, 主表暫存) values ({}, {}, {}) ",
        text(row.id), text(row.name), text(row.scope), text(row.owner), text(row.unlocking_computers),
        text(row.password), row.import_mark, text(row.id), text(row.id), text(row.face), row.import_mark);
}

}  // namespace qv::conditions::testing
