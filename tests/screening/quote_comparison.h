// A field-condition builder for the tests of the screening's callers: the row's first field compared on
// the daily quotes of the screening date, kept to CandidateCodeList when it is not empty.
#pragma once

#include <string>

#include "catalogue/catalogue_state.h"
#include "screening/face_builders.h"
#include "screening/screening_lists.h"

namespace qv::screening::testing {

inline std::string QuoteComparisonSql(const ScreeningRequest& request, const FieldConditionRow& row) {
    std::string sql = "select 股票代號 from " + catalogue::Catalogue().DailyQuoteView + " where 日期='" +
                      request.Str_Date + "' and [" + row.欄位名稱一 + "]" + row.比較方式 + row.比較數值;
    const std::string& candidates = Screening().CandidateCodeList;
    if (!candidates.empty()) sql += " and 股票代號 in (" + candidates + ")";
    return sql;
}

}  // namespace qv::screening::testing
