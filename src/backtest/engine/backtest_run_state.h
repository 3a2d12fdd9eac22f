// BacktestRunState: the working state of one back-test run, shared by the day loop and its steps
// (returns, rebalancing, sizing, checks, valuation, the day record). A plain struct kept by the caller for
// the length of a run and left filled afterwards for the report and the save. One thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::backtest {

// The fields the day loop copies every day after the checks and before the rebalancing, so the
// returns and the valuation can see the portfolio as it stood at the end of the previous trading day.
struct BacktestPreviousDay {
    std::string LongHoldings, ShortHoldings;
    std::string LongHoldingDates, ShortHoldingDates;
    std::string LongCarriedOver, ShortCarriedOver;  // the "未買進且去掉" lists
    std::string Bought, Sold, Covered, Shorted;     // the four trade lists
    double Cash = 0;
    double TotalValue = 0;
    double ShortMarketValue = 0;
};

// An event record of a check day: element 0 the event condition code of the strategy group whose event
// fired, element 1 the text the progress window shows.
using BacktestEventRecord = std::array<std::string, 2>;

struct BacktestRunState {
    // Holdings: code list texts ('1101','2330'). The working copies are what the rebalancing may sell.
    std::string LongHoldings, ShortHoldings;                // 作多持股, 作空持股
    std::string LongHoldingsWorking, ShortHoldingsWorking;  // working copies of both holdings
    // Holding dates: items of a quoted code, "|" and the entry date, joined by commas.
    std::string LongHoldingDates, ShortHoldingDates;  // 作多持股日期, 作空持股日期
    // Holdings carried over: not bought on the day, the day's sales removed.
    std::string LongCarriedOver;   // 作多持股未買進且去掉賣出
    std::string ShortCarriedOver;  // 作空持股未券空且去掉回補

    // The day's trades (code lists).
    std::string Bought, Sold, Covered, Shorted;  // 買進, 賣出, 回補, 券空
    // 張 texts of the day's trades.
    std::string BoughtLots, SoldLots;                  // 買進檔張數, 賣出檔張數
    std::string AdjustBoughtLots, AdjustSoldLots;      // 調節買進檔張數, 調節賣出檔張數
    std::string ShortedLots, CoveredLots;              // 券空檔張數, 回補檔張數
    std::string AdjustShortedLots, AdjustCoveredLots;  // 調節券空檔張數, 調節回補檔張數
    double BoughtAmount = 0, SoldAmount = 0, CoveredAmount = 0, ShortedAmount = 0;    // 買進金額 …
    std::int16_t BoughtCount = 0, SoldCount = 0, CoveredCount = 0, ShortedCount = 0;  // 買進檔數 …

    std::int16_t LongHoldingsCount = 0, ShortHoldingsCount = 0;  // 作多持股檔數, 作空持股檔數
    // Holdings with 張: items of a quoted code, "|" and the number of 張, joined by commas.
    std::string LongHoldingsLots, ShortHoldingsLots;  // 作多持股檔張數, 作空持股檔張數

    double Cash = 0;              // 期末持有現金
    double TotalValue = 0;        // 期末持有總值
    double UnrealisedGain = 0;    // 未實現損益
    double ShortMarketValue = 0;  // 空單市值
    BacktestPreviousDay Previous;

    float Turnover = 0;                                            // 週轉率(%)
    float TransactionCost = 0;                                     // 交易成本(%); an amount of money in money mode
    std::int16_t LongHoldingRatio = 100, ShortHoldingRatio = 100;  // percent

    float PortfolioIndex = 100;    // base 100
    float PortfolioIndexGain = 0;  // points gained on the day
    float PortfolioDayChange = 0;  // percent
    float BenchmarkDayChange = 0;  // percent
    float BenchmarkIndex = 100;    // base 100
    float LastBenchmarkValue = 0;  // the benchmark's last nonzero close
    float RunningMaximum = 100;    // of the portfolio index
    // The portfolio index of each recorded day, element k for the k-th record (element 0 unused).
    std::vector<float> RecordedIndexWindow;
    std::int16_t RecordCount = 0;  // day records written so far in this decision

    std::string ScratchTableName;  // the run's day records, between brackets
    // The member SELECT of the last portfolio average read straight from the quotes, not yet written to
    // the average's scratch table (empty when the last average wrote it).
    std::string UnsavedReturnMembers;

    // The day loop's position and the lists of its current day. A list that a step does not compute on a
    // day keeps the value it last had.
    std::string CurrentDate, NextTradingDate, CheckDate, AdjustDate;  // yyyymmdd
    std::string LastReturnDate;                                       // the last date whose returns were computed
    std::int16_t DayIndex = 0;                                        // 0 on the first day of a fresh run
    std::string BuyList, SellList, CoverList, ShortList;              // the check day's signals
    BacktestEventRecord LongEvent, ShortEvent;
    std::string TakeProfitList, StopLossList;
    std::string LongHoldingDaysList, ShortHoldingDaysList;  // positions whose holding period is due
    std::string DelistedList;
    std::string LendingSuspendedList;
    std::uint64_t ShuffleDraws = 0;  // random draws made so far under a seeded selection principle
};

}  // namespace qv::backtest
