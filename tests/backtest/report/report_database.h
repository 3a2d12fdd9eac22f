// A fresh copy of a small sample database for each report test, opened as the query runner's shared
// connection of a request of computer PC01 with its catalogue loaded, plus a day-record table the
// tests fill row by row. The database is built once per test program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/database/copied_database_test.h"

namespace qv::backtest::testing {

// One day record as the report reads it; a missing value is NULL.
struct DayRecord {
    std::string date;
    std::optional<double> portfolio_change, market_change, portfolio_cumulative, market_cumulative;
    std::optional<double> buys, sells, long_count, short_count;
    std::optional<double> drawdown, return_20, return_200;
    std::optional<double> long_ratio, short_ratio, turnover, cost;
    std::string trade_date;                      // 買賣日期
    std::string bought, sold, shorted, covered;  // 買進, 賣出, 券空, 回補 (empty: NULL)
};

class ReportDatabase : public qv::testing::CopiedDatabaseTest {
protected:
    ReportDatabase();

    // The bracketed name of the call's day-record scratch table, made empty by the fixture.
    static std::string DayTable();
    void PutDayRecord(const DayRecord& record);
    void PutDayRecords(const std::vector<DayRecord>& records);

    // Replaces the banks' posted rate of the months (yyyymm → percent a year); only these months then
    // have one.
    void PutPostedRates(const std::vector<std::pair<std::string, double>>& rates);
};

}  // namespace qv::backtest::testing
