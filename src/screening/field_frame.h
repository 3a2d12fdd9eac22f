// The values every operator family of a field-condition row builds on, computed once per row, and the
// refusal an operator family raises when a setting cannot go into SQL. Caller's thread.
#pragma once

#include <stdexcept>
#include <string>

#include "screening/field_condition.h"

namespace qv::screening {

struct FieldFrame {
    std::string CodeColumn;     // the code column of the result
    std::string CodeTable;      // the table the result is joined with
    std::string JoinSource;     // what stands before CodeTable in the join (empty, a scratch table, a SELECT)
    std::string View;           // the view the row's table is read from
    std::string PeriodColumn;   // 日期, 年月, 年季 or 年度; empty for a table without periods
    std::string EffectiveDate;  // the period the statement is built for
    std::string SourceSql;      // written between " from " and the view
    std::string CodeWord;       // 股票代號, or 分類代號 for a category source
    std::string CompareValue;   // the compare value, "0" when the row had none
};

// A row that cannot be built: `error_text` is the "Error_" answer, `reason` goes to the log.
struct FieldConditionRefusal : std::runtime_error {
    FieldConditionRefusal(std::string error_text_, const std::string& reason)
        : std::runtime_error(reason), error_text(std::move(error_text_)) {}
    std::string error_text;
};

}  // namespace qv::screening
