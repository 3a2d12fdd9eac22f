// Per-test copies of the small sample database with hand-made quotes.
#include "backtest_database.h"

#include <fmt/format.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "screening/face_builders.h"
#include "screening/field_builders.h"

namespace qv::backtest::testing {
namespace {

// One close per stock and day (TWA00 is the market index); opens are the previous close.
struct FixtureQuote {
    std::string code;
    // QuoteRows reads this list by day index without a bounds check, so it needs as many closes as
    // FixtureTradingDays has dates, now 14.
    std::vector<double> closes;  // one per fixture trading day
};

const std::vector<FixtureQuote>& FixtureQuotes() {
    static const std::vector<FixtureQuote> quotes = {
        {"TWA00", {20000, 20200, 20100, 20300, 20400, 20400, 20600, 20500, 20700, 20800, 20900, 21000, 21100, 21000}},
        {"1101", {40, 41, 42, 41, 40, 42, 44, 44, 45, 44, 46, 47, 46, 48}},
        {"2330", {800, 808, 800, 816, 824, 820, 828, 836, 844, 840, 848, 856, 852, 860}},
        {"2317", {100, 99, 101, 102, 100, 98, 99, 101, 103, 104, 102, 103, 105, 106}},
    };
    return quotes;
}

// Returns one batch that empties the table and then inserts a row per stock and day. For 2330 on
// 20240604 the closes 800 and 808 give open 800, high 808, low 800, a rise of 8 and a change of 1
// %.
std::string QuoteRows(const std::string& table) {
    std::string batch = fmt::format("DELETE FROM {}\n", table);
    const auto& days = FixtureTradingDays();
    for (const FixtureQuote& quote : FixtureQuotes()) {
        for (std::size_t i = 0; i < days.size(); ++i) {
            const double close = quote.closes[i];
            // The first day has no earlier close, so it uses its own: its open equals its close
            // and its change is 0.
            const double previous = i == 0 ? close : quote.closes[i - 1];
            const double change = (close - previous) * 100 / previous;
            batch += fmt::format(
                "INSERT INTO {} (股票代號, 日期, 股票名稱, 開盤價, 最高價, 最低價, 收盤價, 漲跌, [漲幅(%)], [振幅(%)], "
                "成交量, [總市值(億)]) VALUES (N'{}', N'{}', N'測試{}', {}, {}, {}, {}, {}, {}, {}, 1000, {})\n",
                table, quote.code, days[i], quote.code, previous, std::max(close, previous), std::min(close, previous),
                close, close - previous, change, close == previous ? 0.0 : 1.0, close * 10);
        }
    }
    return batch;
}

}  // namespace

// The dates ascend and pair with the closes by position, so a new date needs a close at the same
// place for every stock.
const std::vector<std::string>& FixtureTradingDays() {
    static const std::vector<std::string> days = {"20240603", "20240604", "20240605", "20240606", "20240607",
                                                  "20240611", "20240612", "20240613", "20240614", "20240617",
                                                  "20240618", "20240619", "20240620", "20240621"};
    return days;
}

// The fixed clock text is part of the scratch table names the run tests query, such as
// PC01_temp2024/06/28 20:00:00組合報酬率表, so changing it breaks them.
BacktestDatabase::BacktestDatabase()
    : CopiedDatabaseTest(qv::testing::TemplateDatabase({"backtest_database", 12, 20240520, "quotes"}),
                         "2024/06/28 20:00:00") {
    // Both tables get the same rows because a run reads both: the tests drop sysdbase to make
    // screening fail and sysdbasere to make the calendar query fail.
    Run(QuoteRows("sysdbasere") + QuoteRows("sysdbase"));
    screening::SetFaceBuilders(screening::FunRec_FieldFaceBuilders());
    auto& samples = catalogue::SampleMembers();
    for (const auto& row : Rows("select 股票代號 from sysb001 order by 1"))
        samples.GroupSampleSource += (samples.GroupSampleSource.empty() ? "'" : ",'") + row[0] + "'";
    samples.GroupSampleSelection = samples.GroupSampleSource;
}

// The builders set by the constructor outlive the object, so they are emptied here and do not
// carry over into a later test.
BacktestDatabase::~BacktestDatabase() {
    screening::SetFaceBuilders({});
}

std::string BacktestDatabase::QuoteTable() const {
    return catalogue::FunStr_TableDefViewName("M061");
}

BacktestRunInputs BacktestDatabase::FixtureInputs() const {
    BacktestRunInputs inputs;
    inputs.Sample.QuoteTable = QuoteTable();
    inputs.Sample.IndexStock = "TWA00";
    inputs.Settings.操作方式 = "作多";
    inputs.Settings.期間起 = "20240603";
    inputs.Settings.買賣條件計算週期方式 = "交易日";
    inputs.Settings.買賣條件計算週期 = "日";
    // With "1" the last day is recorded too; the tests' "2" trades at the next open and so ends a
    // day earlier.
    inputs.Settings.買賣價位取用原則 = "1";
    inputs.Settings.投資組合的漲幅計算原則 = "1";
    // Counted in 萬: the money mode test's 12.5 becomes 125000 in cash, so 100 stands for 1000000.
    inputs.Settings.起始金額 = 100;
    inputs.PeriodEnd = "20240621";
    inputs.SavedDayTable = catalogue::FunStr_TableDefViewName("A048");
    // One strategy group: buy on a close above 100, sell on a volume above 1000 (never, in the fixture).
    screening::StrategySettings& strategies = inputs.Strategies;
    strategies.OperationMode = "作多";
    strategies.Long.EventIds = {""};
    strategies.Long.EventFaces = {""};
    strategies.Long.EntryIds = {"S00103"};
    strategies.Long.EntryFaces = {"3"};
    // QuoteRows writes a volume of exactly 1000 in every row, which is not above 1000.
    strategies.Long.ExitIds = {"S00104"};
    strategies.Long.ExitFaces = {"4"};
    strategies.Long.Samples = {""};
    strategies.Long.GroupCount = "1";
    strategies.Long.Enabled = {{1, true}};
    return inputs;
}

}  // namespace qv::backtest::testing
