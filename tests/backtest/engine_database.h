// A fresh copy of a small sample database for each engine-step test, opened as the query runner's shared
// connection of computer PC01 with its catalogue loaded. The quote, margin, dividend and score tables are
// emptied, so every test writes the few stocks and days it works out by hand.
#pragma once

#include <string>
#include <vector>

#include "backtest/engine/backtest_run_inputs.h"
#include "backtest/engine/backtest_run_state.h"
#include "support/database/copied_database_test.h"

namespace qv::backtest::testing {

// One hand-made daily quote of the rights-adjusted table; prices per share.
struct Quote {
    std::string code, day;
    double open, close, change_percent;
    double amplitude = 1;      // 振幅(%): 0 marks a day traded at one price
    double capital = 1000;     // 股本(百萬)
    double market_value = 10;  // 總市值(億)
};

class EngineDatabase : public qv::testing::CopiedDatabaseTest {
protected:
    EngineDatabase();

    void Put(const std::vector<Quote>& quotes);

    // Return-mode inputs on the rights-adjusted quotes, with the benchmark TWA00.
    static BacktestRunInputs ReturnInputs(const std::string& operation);
    // Money-mode inputs with `method` as the weight method, fee 0.1 % and turnover cost 0.3 %.
    static BacktestRunInputs MoneyInputs(const std::string& method);
    // The inventory of a money-mode run holding only `cash`, and the run's cash and total value.
    void StartInventory(BacktestRunState& state, double cash);
    // The inventory's rows as "code:張:kind", in code order.
    std::vector<std::string> Inventory();
};

}  // namespace qv::backtest::testing
