// The IFRS column set of a quarter of the quarterly report of a portfolio index: the members' sums of the
// IFRS statement items in whole millions, per-share values, margins, return on equity and revenue growth,
// and the time of the computation. Caller's thread; runs on the query runner's shared connection.
#pragma once

#include <optional>
#include <string>

#include "indexes/report_row.h"

namespace qv::indexes {

// The 65 IFRS columns of quarter `q` ("yyyy0q") and RTIME in the order they are stored, summed from the
// statement view `source` over the codes that `members` (a SELECT of 股票代號) returns. Nothing when a
// statement failed: the query runner has logged it, and QueryOk is false.
std::optional<ReportValues> Sub_ComputeIndexQuarterIFRS(const std::string& q, const std::string& source,
                                                        const std::string& members);

}  // namespace qv::indexes
