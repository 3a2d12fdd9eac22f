// Per-test copies of the small sample database for the engine steps.
#include "engine_database.h"

#include <fmt/format.h>

#include "backtest/engine/scratch_table_names.h"
#include "platform/vb/conversions.h"

namespace qv::backtest::testing {
namespace {

std::string Number(double value) {
    return vb::NumberText(value);
}

}  // namespace

EngineDatabase::EngineDatabase()
    : CopiedDatabaseTest(qv::testing::TemplateDatabase({"engine_database", 12, 20240603, "quotes"}),
                         "2024/06/28 20:00:00") {
    // The tables keep their columns and lose their rows, so a test sees just the quotes it puts in
    // itself.
    Run("DELETE FROM sysdbasere DELETE FROM sysdade DELETE FROM sysm014 DELETE FROM sysdec DELETE FROM sysStockScore");
}

// The quotes go in as one batch. The close also serves as high and low: an open of 10 and a close
// of 11 store 11 for both. The change percentage is stored as given and not worked out from the
// closes, so a test must keep the two consistent.
void EngineDatabase::Put(const std::vector<Quote>& quotes) {
    std::string batch;
    for (const Quote& q : quotes) {
        batch += fmt::format(
            "INSERT INTO sysdbasere (股票代號, 日期, 股票名稱, 開盤價, 最高價, 最低價, 收盤價, [漲幅(%)], [振幅(%)], "
            "[總市值(億)], [股本(百萬)]) VALUES (N'{0}', N'{1}', N'測試{0}', {2}, {3}, {3}, {3}, {4}, {5}, {6}, {7})\n",
            q.code, q.day, Number(q.open), Number(q.close), Number(q.change_percent), Number(q.amplitude),
            Number(q.market_value), Number(q.capital));
    }
    Run(batch);
}

// The baseline is a book at the "1" rules, which tests override field by field. A full turnover
// costs 0.3 + 2 × 0.1 = 0.5 %.
BacktestRunInputs EngineDatabase::ReturnInputs(const std::string& operation) {
    BacktestRunInputs inputs;
    inputs.ModeLetter = "B";
    inputs.Sample.QuoteTable = "sysdbasereQuote";
    inputs.Settings.操作方式 = operation;
    inputs.Settings.買賣價位取用原則 = "1";
    inputs.Settings.投資組合的漲幅計算原則 = "1";
    inputs.Settings.週轉一次交易成本 = 0.3f;
    inputs.Settings.交易手續費 = 0.1f;
    return inputs;
}

// This builds on the long-only return inputs, so a change to their costs or rules reaches the
// money tests as well.
BacktestRunInputs EngineDatabase::MoneyInputs(const std::string& method) {
    BacktestRunInputs inputs = ReturnInputs("作多");
    inputs.ModeLetter = "V";
    inputs.Settings.個股權重計算方式 = method;
    inputs.Settings.起始金額 = 100;
    return inputs;
}

// SELECT INTO creates the table and fails if it exists, so this runs once per table name. The cast
// drops any fraction from the stored cash, while the state keeps it; whole amounts keep the two
// equal.
void EngineDatabase::StartInventory(BacktestRunState& state, double cash) {
    const std::string table = InventoryTable();
    Run("SELECT * INTO " + table + " FROM (select 'CASH01' as 股票代號,CAST(" + Number(cash) +
        " AS bigint) as 庫存張數,2 as 庫存類別) [加入的資料內容]");
    state.Cash = cash;
    state.TotalValue = cash;
}

// Rows are ordered by code so that tests can compare whole lists. Right after a start with 1000 in
// cash the result is the single entry CASH01:1000:2.
std::vector<std::string> EngineDatabase::Inventory() {
    std::vector<std::string> rows;
    for (const auto& row :
         Rows("select 股票代號, 庫存張數, 庫存類別 from " + InventoryTable() + " order by 股票代號")) {
        rows.push_back(row[0] + ":" + row[1] + ":" + row[2]);
    }
    return rows;
}

}  // namespace qv::backtest::testing
