// The risk-free return of a period from the banks' monthly posted rate (code '16800' of the macro
// series): each month of the period compounded by its rate over twelve months. Caller's thread, on the
// query runner's shared connection.
#pragma once

#include <cstdint>
#include <string>

namespace qv::backtest {

struct RiskFreeRate {
    float cumulative = 0;  // percent over the period
    float annualised = 0;  // percent a year over calendar days
    float last_rate = 0;   // the last posted rate used, percent a year
};

// The months of the period are the market index's months from the first to the last date's month.
// When some of them have a posted rate, only those are compounded, each with its own rate; when none
// has, every month is compounded with the last rate posted before the period (none: all 0).
RiskFreeRate FunRec_RiskFreeRate(const std::string& first_date, const std::string& last_date,
                                 std::int32_t calendar_days);

}  // namespace qv::backtest
