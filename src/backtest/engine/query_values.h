// Reading single values of the engine's statements: the first column of the first row of a statement
// run through the query runner, as a number. Caller's thread, on the runner's shared connection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qvlink/variant.h"

namespace qv::backtest {

// The numeric value of `value`: 0 for Null or Empty, a text's leading number after trimming, else the
// number itself.
double NumberOf(const vb::Variant& value);

// The first `count` columns of the first row of `sql` as numbers; zeros when the statement fails, gives no
// row or fewer columns, and 0 for a Null.
std::vector<double> FirstRowNumbers(std::string_view sql, std::string_view tag, long count);

// The first column of the first row of `sql` as a number; 0 when the statement fails, gives no row or
// gives Null.
double FirstNumber(std::string_view sql, std::string_view tag);

// Whether `table` has a column named `column` (without regard to case); false when the table cannot be read.
bool TableHasColumn(const std::string& table, const std::string& column);

// Records a step that could not run as a failed query: QueryOk False with `description`.
void FailQuery(const std::string& description);

}  // namespace qv::backtest
