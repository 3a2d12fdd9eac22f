// Single-row reads of the statistics: a statement run through the query runner, its first row taken,
// and values read as the report reads them (Null as 0, rounded halves to even, narrowed to Single).
// Caller's thread, on the query runner's shared connection.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "qvlink/variant.h"

namespace qv::backtest {

// The values of the first row of `sql`; none when the statement failed or returned no row.
std::optional<std::vector<vb::Variant>> QueryFirstRow(std::string_view sql, std::string_view tag);

// A database value as a number; Null and Empty read as 0.
double NumberOrZero(const vb::Variant& value);

// `value` rounded to `digits` decimals (halves to even) and narrowed to Single.
float RoundedSingle(double value, int digits);

}  // namespace qv::backtest
