// Where a screening statement reads its stock codes: the code table (a view) and the code source that
// may stand in for it, the codes quoted on the screening date kept in a scratch table of the call. A
// statement names them as the source, a blank and the table, so the table serves as the source's alias.
// Caller's thread; the scratch table is written through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// The stock list View_A058 when `codes` is neither empty nor the whole current group sample
// (GroupSampleSource); otherwise the all-stocks view View_B001.
std::string FunStr_CodeTable(const std::string& codes);

// The empty text unless `convert` is -1. Otherwise the codes and names quoted on `date` (the daily
// quotes, filtered by the all-codes fragments of M002) kept in the call's scratch table "轉換代號表",
// returned as its bracketed name; the same SELECT in parentheses when the table cannot be written.
std::string FunStr_CodeConversionSql(std::int16_t convert, const std::string& date);

// The call's scratch table of `suffix`: this computer, "_temp", the call's server time, the suffix.
std::string FunStr_ScratchTableName(const std::string& suffix);

}  // namespace qv::screening
