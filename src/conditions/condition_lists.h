// The queries built on the visibility fragments: the list of visible saved conditions of some faces in
// one of four orders, the code source of the index-compilation tables (their codes are saved
// conditions), and the check that a condition id exists with its fallback to the first condition of some
// faces. Caller's thread, through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::conditions {

// The SELECT of the visible conditions of `faces` (quoted face codes such as 'H','O', or the single face
// N or 9) from `main_table` joined with `header_table` (and `concept_table` for N and 9), restricted to
// `sample` unless it is "NULL", ordered by the first five characters of `order`.
std::string FunStr_ConditionListSql(const std::string& main_table, const std::string& faces,
                                    const std::string& concept_table, const std::string& header_table,
                                    const std::string& scopes, const std::string& sample, const std::string& order);

// The code source of table `code` for screening: for B021, B022 and B050 the derived list of the visible
// saved conditions of face H, O or B as `source` with the table name "[指數彙編代號表]"; for any other
// code only `table` is written, the view of the code's all-codes sample (B048: of B048 itself).
void FunStr_ConditionCodeList(const std::string& code, std::string& source, std::string& table);

// `id` when the condition main table holds it within `sample`; otherwise, when `fallback` is true, the
// id of the first condition of `faces` (quoted codes for an IN list) by name in the user's scopes and
// the sample; else, or when a query fails, the empty text.
std::string GFunStr_ValidConditionId(const std::string& id, const std::string& faces, const std::string& sample,
                                     std::int16_t fallback);

}  // namespace qv::conditions
