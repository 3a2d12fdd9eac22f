// The monthly revenue and estimated-earnings report (M144) of a portfolio index: its members' revenue,
// growth, estimated and trailing earnings, capital, market value and price-earnings ratios, one row per
// month, extended from the last month stored up to the newest published month. Caller's thread;
// statements run on the query runner's shared connection and yield to the message loop.
#pragma once

#include <string>

#include "indexes/index_compile_def.h"

namespace qv::ui {
class Control;
class ProgressBar;
}  // namespace qv::ui

namespace qv::indexes {

// Refreshes the M144 rows of the index. The outcome is left in QueryOk and LastQueryError: a month whose
// statements fail is not stored and ends the refresh, so the next refresh starts with it.
void Fun_ComputeIndexMonthlyRevenue(const IndexCompileDef& definition, ui::ProgressBar& bar, ui::Control& label,
                                    const std::string& caller_id);

// Computes and stores the row of `month` ("yyyymm"); `members` is a SELECT of the member codes. False,
// with nothing stored, when a statement failed.
bool Sub_ComputeIndexRevenueMonth(const IndexCompileDef& definition, const std::string& month,
                                  const std::string& caller_id, const std::string& members);

}  // namespace qv::indexes
