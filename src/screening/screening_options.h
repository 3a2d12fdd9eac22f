// The user's client options that the screening builders consult, copied from the client options when a
// request is prepared. One set per client thread.
#pragma once

#include <cstdint>
#include <string>

namespace qv::screening {

struct ScreeningOptionsState {
    // "資料已補齊的最新一期" with the period letter "D" reads monthly, quarterly and yearly tables at
    // their latest released period; anything else at their latest period.
    std::string AdvancedFilterPeriodRule = "最新一期";
    // Not 0: inline conditions keep their results in syssieve.
    std::int16_t UseCache = 0;
    // Decimal places of the aggregate and change columns of list views.
    std::int16_t MultiPeriodDecimals = 2;
    // 1: a custom report's list view shows the period columns of a field in reverse order.
    std::int16_t AdvancedQueryAscending = 1;
};

// This thread's options.
ScreeningOptionsState& ScreeningOptions();

}  // namespace qv::screening
