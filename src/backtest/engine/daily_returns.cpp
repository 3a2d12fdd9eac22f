// Portfolio daily returns (see daily_returns.h).
#include "backtest/engine/daily_returns.h"

#include "backtest/engine/code_list_text.h"
#include "backtest/engine/query_values.h"
#include "backtest/engine/scratch_table_names.h"
#include "catalogue/catalogue_lookups.h"
#include "conditions/scratch_table_save.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/numbers.h"
#include "platform/vb/text.h"

namespace qv::backtest {
namespace {

// A figure narrowed to a 32-bit float and rounded to `digits` decimals, halves to the even neighbour.
float RoundSingle(double value, int digits) {
    return static_cast<float>(vb::Round(static_cast<float>(value), digits));
}

std::string BenchmarkQuery(const BacktestRunInputs& inputs, const std::string& column, const std::string& date) {
    const BenchmarkFields& benchmark = inputs.Benchmark;
    return "SELECT " + column + " FROM " + catalogue::FunStr_TableDefViewName(benchmark.DailyTableCode) + " WHERE  " +
           benchmark.CodeColumn + " = '" + foundation::SqlTextValue(benchmark.MarketCode) + "'  AND  日期 = '" +
           foundation::SqlTextValue(date) + "'   ";
}

// A list for the average: "''" when it is empty.
std::string OrNone(const std::string& list) {
    return list.empty() ? "''" : list;
}

// The change of the total value against the previous day's, in percent; 0 without a previous value.
double TotalValueChange(const BacktestRunState& state) {
    const double previous = state.Previous.TotalValue;
    if (previous == 0) return 0;
    return (state.TotalValue - previous) * 100 / previous;
}

// The member SELECT of a portfolio average: the members held through with their change column, the codes
// bought at the open from open to close, the codes sold at the open from the previous close to the open.
std::string MemberQuery(const BacktestRunInputs& inputs, const std::string& codes, const std::string& date,
                        const std::string& bought, const std::string& sold) {
    const std::string& table = inputs.Sample.QuoteTable;
    const std::string& code = inputs.Sample.CodeColumn;
    const std::string change = "[" + foundation::SqlBracketName(inputs.Sample.ChangeColumn) + "]";
    const std::string day = foundation::SqlTextValue(date);
    std::string members = " select " + code + "," + change + " as " + change + " from " + table + " WHERE 日期 = '" +
                          day + "' AND " + code + " in (" + SqlCodeList(codes) + ")  ";
    if (bought != "''") {
        members += " UNION SELECT " + code + ",((收盤價/ 開盤價) - 1) * 100  AS " + change + " FROM " + table +
                   " WHERE (日期 = '" + day + "') AND (" + code + " in (" + SqlCodeList(bought) + "))  ";
    }
    if (sold != "''") {
        members += " UNION SELECT " + code + ",((開盤價 / (收盤價 / (1 + ([漲幅(%)] / 100)))) - 1) * 100 AS " + change +
                   " FROM " + table + " WHERE (日期 = '" + day + "') AND (" + code + " in (" + SqlCodeList(sold) +
                   ")) ";
    }
    return members;
}

// The average of the members `source` reads (a SELECT of the scratch table `scratch`, or the member SELECT
// itself): equal weights, or under rule "2" the market values of `last_return_date`.
float AverageOf(const BacktestRunInputs& inputs, const std::string& source, const std::string& scratch,
                const std::string& last_return_date) {
    const std::string& table = inputs.Sample.QuoteTable;
    const std::string& code = inputs.Sample.CodeColumn;
    const std::string change = "[" + foundation::SqlBracketName(inputs.Sample.ChangeColumn) + "]";
    std::string sql;
    if (inputs.Settings.投資組合的漲幅計算原則 == "2") {
        sql = "SELECT SUM([當日漲幅資料]." + change +
              " * [前一日市值資料].[總市值(億)]) / SUM([前一日市值資料].[總市值(億)]) "
              "as 平均漲幅 FROM (" +
              source + ") as [當日漲幅資料] left outer join (select " + code + ",[總市值(億)] from " + table +
              " WHERE 日期='" + foundation::SqlTextValue(last_return_date) + "' AND " + code + " in (select " + code +
              " from [" + scratch + "])) as [前一日市值資料] on [當日漲幅資料]." + code + "=[前一日市值資料]." + code;
    } else {
        sql = "SELECT Avg(" + change + ") as 平均漲幅 FROM (" + source + ") as [組合買賣庫存報酬率表] ";
    }
    return static_cast<float>(FirstNumber(sql, "錯誤'273'："));
}

// A run's portfolio average. An equal-weight average of members held through alone reads their SELECT
// straight from the quotes: stored in the scratch table first, the same rows with the same column types
// would come back, and the day would write to the database only for it to be read once. The run writes
// the last such SELECT into the scratch table at its end, so the table is left as every average leaves it.
float Average(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& codes,
              const std::string& date, const std::string& last_return_date, const std::string& bought,
              const std::string& sold) {
    if (inputs.Settings.投資組合的漲幅計算原則 == "2" || bought != "''" || sold != "''") {
        state.UnsavedReturnMembers.clear();
        return Fun_PortfolioAverageReturn(inputs, codes, date, last_return_date, bought, sold);
    }
    state.UnsavedReturnMembers = MemberQuery(inputs, codes, date, bought, sold);
    return AverageOf(inputs, state.UnsavedReturnMembers, RunScratchTable("組合報酬率表"), last_return_date);
}

// One side's average day change, rounded to 2 decimals: under the open-price rule the carried-over list
// with the previous day's entries and exits at the open, otherwise the previous holdings; 0 when the
// lists are empty.
float SideAverage(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                  const std::string& last_return_date, const std::string& carried_over, const std::string& entries,
                  const std::string& exits, const std::string& holdings, bool at_open, bool round_first) {
    double average = 0;
    if (at_open) {
        if (carried_over.empty() && entries.empty() && exits.empty()) return 0;
        average = Average(state, inputs, OrNone(carried_over), date, last_return_date, OrNone(entries), OrNone(exits));
    } else {
        if (holdings.empty()) return 0;
        average = Average(state, inputs, holdings, date, last_return_date, "''", "''");
    }
    return round_first ? RoundSingle(average, 2) : static_cast<float>(average);
}

// The benchmark's change column and close on `date`, read from its row in one statement (the two are the
// columns Fun_BenchmarkFieldValue and Fun_BenchmarkValue read); 0 each without a row. When that statement
// fails (a column the table lacks) each is read on its own, so the one that can be read still is.
std::pair<float, float> BenchmarkChangeAndClose(const BacktestRunInputs& inputs, const std::string& date) {
    const std::string change = "[" + foundation::SqlBracketName(inputs.Benchmark.ChangeColumn) + "]";
    const std::vector<double> values =
        FirstRowNumbers(BenchmarkQuery(inputs, change + ", " + inputs.Benchmark.CloseColumn, date), "錯誤'272'：", 2);
    if (!foundation::QueryRunner().QueryOk)
        return {Fun_BenchmarkFieldValue(inputs, date), Fun_BenchmarkValue(inputs, date)};
    return {static_cast<float>(values[0]), static_cast<float>(values[1])};
}

void UpdateBenchmark(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date) {
    const auto [change, value] = BenchmarkChangeAndClose(inputs, date);
    state.BenchmarkDayChange = change;
    if (value == 0) return;
    if (state.LastBenchmarkValue == 0) {
        state.LastBenchmarkValue = value;
        return;
    }
    const float last = state.LastBenchmarkValue;
    state.BenchmarkIndex = RoundSingle(((value - last) / last + 1) * state.BenchmarkIndex, 2);
    state.LastBenchmarkValue = value;
}

void UpdatePortfolioDayChange(BacktestRunState& state, const BacktestRunInputs& inputs, const std::string& date,
                              const std::string& last_return_date, const std::string& mode_letter) {
    const std::string& operation = inputs.Settings.操作方式;
    const bool at_open = inputs.Settings.買賣價位取用原則 == "2";
    const BacktestPreviousDay& previous = state.Previous;
    const float long_ratio = state.LongHoldingRatio;
    const float short_ratio = state.ShortHoldingRatio;
    if (operation == "多空雙向") {
        const float long_average = SideAverage(state, inputs, date, last_return_date, previous.LongCarriedOver,
                                               previous.Bought, previous.Sold, previous.LongHoldings, at_open, true);
        const float short_average =
            -SideAverage(state, inputs, date, last_return_date, previous.ShortCarriedOver, previous.Shorted,
                         previous.Covered, previous.ShortHoldings, at_open, true);
        state.PortfolioDayChange = RoundSingle(long_ratio * long_average / 100 + short_ratio * short_average / 100, 2);
    } else if (operation == "作多") {
        if (mode_letter == "V") {
            state.PortfolioDayChange = RoundSingle(long_ratio * TotalValueChange(state) / 100, 2);
        } else {
            const float average = SideAverage(state, inputs, date, last_return_date, previous.LongCarriedOver,
                                              previous.Bought, previous.Sold, previous.LongHoldings, at_open, false);
            state.PortfolioDayChange = RoundSingle(long_ratio * average / 100, 2);
        }
    } else if (operation == "作空") {
        if (mode_letter == "V") {
            state.PortfolioDayChange = RoundSingle(short_ratio * TotalValueChange(state) / 100, 2);
        } else {
            const float average =
                SideAverage(state, inputs, date, last_return_date, previous.ShortCarriedOver, previous.Shorted,
                            previous.Covered, previous.ShortHoldings, at_open, false);
            state.PortfolioDayChange = -RoundSingle(short_ratio * average / 100, 2);
        }
    }
}

// One side's share of the day's turnover: half the entries over the holdings after the day plus half
// the exits over the holdings before it; in money mode the traded amounts over the previous total value.
double SideTurnover(const BacktestRunState& state, std::int16_t before, std::int16_t after, std::int16_t entries,
                    std::int16_t exits, double amounts, bool money_mode) {
    if (money_mode) return state.Previous.TotalValue == 0 ? 0 : amounts / state.Previous.TotalValue;
    double part = 0;
    if (after != 0) part += 0.5 * entries / after;
    if (before != 0) part += 0.5 * exits / before;
    return part;
}

void UpdateTurnoverAndCost(BacktestRunState& state, const BacktestRunInputs& inputs, std::int16_t previous_long,
                           std::int16_t previous_short, const std::string& mode_letter) {
    const std::string& operation = inputs.Settings.操作方式;
    const bool money_mode = mode_letter == "V";
    double long_part = 0;
    double short_part = 0;
    if (operation == "多空雙向" || operation == "作多") {
        long_part = SideTurnover(state, previous_long, state.LongHoldingsCount, state.BoughtCount, state.SoldCount,
                                 state.SoldAmount + state.BoughtAmount, money_mode);
    }
    if (operation == "多空雙向" || operation == "作空") {
        short_part = SideTurnover(state, previous_short, state.ShortHoldingsCount, state.ShortedCount,
                                  state.CoveredCount, state.CoveredAmount + state.ShortedAmount, money_mode);
    }
    double turnover = 0;
    if (operation == "多空雙向") {
        if (long_part != 0 && short_part != 0) {
            turnover = 0.5 * long_part + 0.5 * short_part;
        } else {
            turnover = long_part != 0 ? long_part : short_part;
        }
    } else if (operation == "作多") {
        turnover = long_part;
    } else if (operation == "作空") {
        turnover = short_part;
    }
    state.Turnover = RoundSingle(turnover * 100, 2);
    const float tax = inputs.Settings.週轉一次交易成本;
    const float fee = inputs.Settings.交易手續費;
    if (money_mode) {
        state.TransactionCost =
            static_cast<float>(vb::Round((tax + fee) * 0.01 * state.SoldAmount + fee * 0.01 * state.BoughtAmount, 0));
    } else {
        state.TransactionCost = RoundSingle((tax + 2 * fee) * state.Turnover / 100, 3);
    }
}

}  // namespace

float Fun_BenchmarkValue(const BacktestRunInputs& inputs, const std::string& date) {
    return static_cast<float>(FirstNumber(BenchmarkQuery(inputs, inputs.Benchmark.CloseColumn, date), "錯誤'271'："));
}

float Fun_BenchmarkFieldValue(const BacktestRunInputs& inputs, const std::string& date) {
    const std::string column = "[" + foundation::SqlBracketName(inputs.Benchmark.ChangeColumn) + "]";
    return static_cast<float>(FirstNumber(BenchmarkQuery(inputs, column, date), "錯誤'272'："));
}

float Fun_PortfolioAverageReturn(const BacktestRunInputs& inputs, const std::string& codes, const std::string& date,
                                 const std::string& last_return_date, const std::string& bought,
                                 const std::string& sold) {
    const std::string members = MemberQuery(inputs, codes, date, bought, sold);
    const std::string scratch = RunScratchTable("組合報酬率表");
    const std::string source = conditions::FunBool_SaveQueryToTable(scratch, members, "取代", "錯誤'650'：")
                                   ? "select * from [" + scratch + "]"
                                   : members;
    return AverageOf(inputs, source, scratch, last_return_date);
}

void Sub_SaveUnsavedReturnMembers(BacktestRunState& state) {
    if (state.UnsavedReturnMembers.empty()) return;
    // The write leaves the outcome of the run's own statements as it was.
    foundation::QueryRunnerState& runner = foundation::QueryRunner();
    const bool ok = runner.QueryOk;
    const std::string error = runner.LastQueryError;
    conditions::FunBool_SaveQueryToTable(RunScratchTable("組合報酬率表"), state.UnsavedReturnMembers, "取代",
                                         "錯誤'650'：");
    runner.QueryOk = ok;
    runner.LastQueryError = error;
    state.UnsavedReturnMembers.clear();
}

void Sub_UpdateDailyReturns(BacktestRunState& state, const BacktestRunInputs& inputs, std::int16_t day_index,
                            const std::string& date, const std::string& check_date, std::int16_t previous_long_count,
                            std::int16_t previous_short_count, const std::string& last_return_date, bool daily_checks,
                            const std::string& mode_letter) {
    if (day_index == 0) {
        state.RecordCount = 0;
        state.BenchmarkDayChange = 0;
        state.PortfolioIndex = 100;
        state.RunningMaximum = 100;
        state.PortfolioIndexGain = 0;
        state.PortfolioDayChange =
            mode_letter == "V" ? static_cast<float>(vb::Round(TotalValueChange(state), 2)) : 0.0f;
        state.BenchmarkIndex = 100;
        state.LastBenchmarkValue = Fun_BenchmarkValue(inputs, date);
    } else {
        UpdateBenchmark(state, inputs, date);
        UpdatePortfolioDayChange(state, inputs, date, last_return_date, mode_letter);
    }
    if (date != check_date && !daily_checks) {
        state.Turnover = 0;
        state.TransactionCost = 0;
    } else {
        UpdateTurnoverAndCost(state, inputs, previous_long_count, previous_short_count, mode_letter);
    }
    if (mode_letter == "B") state.PortfolioDayChange = RoundSingle(state.PortfolioDayChange - state.TransactionCost, 2);
    if (state.PortfolioDayChange != 0) {
        const float index = RoundSingle((state.PortfolioDayChange / 100.0 + 1) * state.PortfolioIndex, 2);
        state.PortfolioIndexGain = RoundSingle(index - state.PortfolioIndex, 2);
        state.PortfolioIndex = index;
    } else {
        state.PortfolioIndexGain = 0;
    }
}

}  // namespace qv::backtest
