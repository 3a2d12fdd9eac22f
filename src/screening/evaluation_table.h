// The bull/bear evaluation table of one date: for every code of the running list, one column per item of
// the evaluation holding "★" when the code meets the item's condition and a blank when it does not, the
// number of items met (符合數量) and a score out of ten (評分). Each item is screened through the
// screening service and its column kept in a scratch table of the call; the statement joins those tables
// to the code table. It reads the tables, so it must run before the next evaluation. Caller's thread;
// queries go through the query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

// The statement of the evaluation table, or the empty text when the evaluation has no visible item.
// `evaluation_id` becomes the id actually used (the first visible evaluation when it names none). The
// running list is a code list or, when it holds "代號", a sub-query of codes. The period-unit and view
// texts go to the screening of the items. Columns of items with the same name get a numeric suffix.
std::string FunStr_EvaluationSql(const std::string& date, std::string& evaluation_id, const std::string& running,
                                 const std::string& sample_table, const std::string& period_unit,
                                 const std::string& view_text);

// Keeps the item statement in the evaluation's scratch table `n` (replaced when it exists) and returns the
// table's name; a statement that fails raises ScreeningFailure.
std::string FunStr_SaveEvaluationTemp(const std::string& item_sql, std::int16_t n);

}  // namespace qv::screening
