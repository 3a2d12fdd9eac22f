// The user's client options that the advanced-query builders consult, copied from the client options when
// a request is prepared: which portfolio-index reports are recomputed before a query reads them, and how
// period columns are ordered and labelled. One set per client thread.
#pragma once

#include <cstdint>

namespace qv::conditions {

struct AdvancedQueryOptionsState {
    std::int16_t IndexAutoRecalcDailyIndex = 0;       // B021, B022
    std::int16_t IndexAutoRecalcMonthlyRevenue = 0;   // M144
    std::int16_t IndexAutoRecalcQuarterlyReport = 0;  // M145
    std::int16_t IndexAutoRecalcDailyChips = 0;       // M151
    std::int16_t DateWithSlashes = 1;                 // 1: period labels of a market analysis with date separators
    std::int16_t CustomReportDatesAscending = 0;      // exactly 1: main-table reports list periods oldest first
    std::int16_t SingleCompareDatesAscending = 0;     // not 0: market-analysis periods run oldest first
};

// This thread's options.
AdvancedQueryOptionsState& AdvancedQueryOptions();

}  // namespace qv::conditions
