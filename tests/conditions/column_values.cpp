/*
 * Runs a statement through the query runner and gathers one named column as text, so that tests
 * can compare whole result lists.
 */
#include "column_values.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/query_runner.h"
#include "platform/vb/conversions.h"

namespace qv::conditions::testing {

std::vector<std::string> ColumnOf(const std::string& sql, const std::string& column) {
    std::vector<std::string> values;
    auto recordset = foundation::FunRs_Execute(sql, "");
    EXPECT_TRUE(foundation::QueryRunner().QueryOk) << foundation::QueryRunner().LastQueryError << "\n" << sql;
    // EXPECT_TRUE records a failure but does not stop the function, so a null or unopened
    // recordset must leave here, before Eof is called.
    if (!recordset || recordset->State() != ado::adStateOpen) return values;
    for (; !recordset->Eof(); recordset->MoveNext()) {
        const vb::Variant& value = recordset->Fields(column).Value();
        values.push_back(value.IsNull() ? "NULL" : vb::CStr(value));
    }
    return values;
}

bool Holds(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace qv::conditions::testing
