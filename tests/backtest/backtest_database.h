// A fresh copy of a small sample database for each back-test test, opened as the query runner's shared
// connection of a request of computer PC01 with its catalogue loaded. The back-adjusted daily quotes are
// and the daily quotes are replaced by a hand-made fortnight of three stocks and the market index, so
// returns can be worked out by hand; screening runs on the field-condition builders over sample B001. The
// database is built once per test program.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backtest/engine/backtest_run_inputs.h"
#include "support/database/copied_database_test.h"

namespace qv::backtest::testing {

// The trading days of the hand-made quotes: 20240603 to 20240621 without the holiday 20240610.
const std::vector<std::string>& FixtureTradingDays();

class BacktestDatabase : public qv::testing::CopiedDatabaseTest {
protected:
    BacktestDatabase();
    ~BacktestDatabase() override;

    // Run inputs over the hand-made quotes: sample B001's quote view, index stock TWA00, benchmark TWA00, a
    // long decision checked every trading day from 20240603 to 20240621 that buys the codes closing above
    // 100 (saved condition S00103) and never sells (S00104, volume above 1000).
    BacktestRunInputs FixtureInputs() const;
    // The back-adjusted daily quote view the fixture's quotes are in.
    std::string QuoteTable() const;
};

}  // namespace qv::backtest::testing
