// Trades derived from day records over the hand-made fortnight of quotes: long, short and both-side
// records give trade rows worked out by hand, the open trade closed on the last day, the price rule of
// the next day's open, the overall statistics of the trades, and an incremental derivation after a
// resumed run that equals a derivation from scratch.
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "backtest/backtest_database.h"
#include "backtest/engine/decision_record.h"
#include "backtest/excel/export_state.h"
#include "backtest/report/incremental_trades.h"
#include "backtest/report/overall_trade_statistics.h"
#include "backtest/report/trade_derivation.h"
#include "backtest/report/trade_rows.h"
#include "catalogue/catalogue_lookups.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"

namespace qv::backtest::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

// One day record's trade lists (empty: NULL).
struct TradeDay {
    std::string date, trade_date, bought, sold, shorted, covered;
};

// A trade worked out by hand from the fixture's closes (opens are the previous close).
struct HandTrade {
    std::string code, side, entry, exit;
    int days;
    double entry_price, exit_price, return_percent, market_change, high, low;
};

std::string Text(const std::string& value) {
    return value.empty() ? "NULL" : "N'" + foundation::SqlTextValue(value) + "'";
}

double Change(double from, double to) {
    return (to - from) / from * 100;
}

// A short sale gains what the price lost, on the entry price.
double ShortReturn(double entry, double exit) {
    return (entry - exit) / entry * 100;
}

class TradeDerivation : public BacktestDatabase {
protected:
    TradeDerivation() {
        Run(DecisionRecordTableStatement(ScratchDayTableName()));
        Sub_SetExportCodeColumns("B001");
    }

    void PutDays(const std::string& table, const std::vector<TradeDay>& days, const std::string& id = "") {
        for (const TradeDay& d : days) {
            Run(fmt::format(
                "INSERT INTO {} ({}日期, 買賣日期, 買進, 賣出, 券空, 回補) VALUES ({}N'{}', {}, {}, {}, {}, {})", table,
                id.empty() ? "" : "代號, ", id.empty() ? "" : "N'" + id + "', ", d.date, Text(d.trade_date),
                Text(d.bought), Text(d.sold), Text(d.shorted), Text(d.covered)));
        }
    }

    // Derives every trade of the day records of `source` into a fresh scratch table.
    std::string DeriveAll(const std::string& source, const std::string& price_rule = "1") {
        const std::string table = Sub_CreateStockDetailTemp();
        EXPECT_FALSE(table.empty());
        auto records = foundation::FunRs_OpenRecordset("select * from " + source + " order by 日期", 1, 1, "");
        EXPECT_TRUE(records);
        EXPECT_TRUE(FunBool_DeriveTrades(*records, table, price_rule, "B001"));
        return table;
    }

    Table Trades(const std::string& source) {
        return Rows(
            "SELECT 代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, 賣出價或回補價, "
            "[報酬率(%)], [相對大盤報酬率(%)], 持有期間最高價, 持有期間最低價 FROM " +
            source + " ORDER BY 作多作空, 買進日或券空日, 代號");
    }

    std::string Name(const std::string& code) {
        return Value("SELECT 股票名稱 FROM sysindicall WHERE 股票代號='" + code + "'");
    }

    void ExpectTrades(const std::string& source, const std::vector<HandTrade>& expected) {
        const Table rows = Trades(source);
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            const HandTrade& t = expected[i];
            const double rounded = std::round(t.return_percent * 100) / 100;
            EXPECT_EQ(r[0], t.code) << i;
            EXPECT_EQ(r[1], Name(t.code)) << i;
            EXPECT_EQ(r[2], t.side) << i;
            EXPECT_EQ(r[3], t.entry) << i;
            EXPECT_EQ(r[4], t.exit) << i;
            EXPECT_EQ(vb::Val(r[5]), t.days) << i;
            EXPECT_DOUBLE_EQ(vb::Val(r[6]), t.entry_price) << i;
            EXPECT_DOUBLE_EQ(vb::Val(r[7]), t.exit_price) << i;
            EXPECT_NEAR(vb::Val(r[8]), rounded, 1e-5) << i;
            EXPECT_NEAR(vb::Val(r[9]), rounded - t.market_change, 1e-4) << i;
            EXPECT_DOUBLE_EQ(vb::Val(r[10]), t.high) << i;
            EXPECT_DOUBLE_EQ(vb::Val(r[11]), t.low) << i;
        }
    }
};

// Closes: TWA00 20000 20200 20100 20300 20400 | 20400 20600 20500 20700 (0603 … 0607 | 0611 … 0614);
// 1101 40 41 42 41 40 | 42 44 44 45; 2330 800 808 800 816 824 | 820 828 836 844; 2317 100 99 101 102 100 |
// 98 99 101 103.
const std::vector<TradeDay> kLongDays = {
    {"20240603", "20240604", "", "", "", ""},       {"20240604", "20240605", "'1101','2330'", "", "", ""},
    {"20240605", "20240606", "", "", "", ""},       {"20240606", "20240607", "", "'1101'", "", ""},
    {"20240607", "20240611", "'2317'", "", "", ""}, {"20240611", "20240612", "'1101'", "'2330','2317'", "", ""},
    {"20240612", "20240613", "", "", "", ""},       {"20240613", "20240614", "'2330'", "", "", ""},
    {"20240614", "20240617", "'2317'", "", "", ""},
};

const std::vector<HandTrade> kLongTrades = {
    {"1101", "作多", "20240604", "20240606", 2, 41, 41, 0, Change(20200, 20300), 42, 41},
    {"2330", "作多", "20240604", "20240611", 7, 808, 820, Change(808, 820), Change(20200, 20400), 824, 800},
    {"2317", "作多", "20240607", "20240611", 4, 100, 98, -2, 0, 100, 98},
    // Never sold: closed on the last day at its close.
    {"1101", "作多", "20240611", "20240614", 3, 42, 45, Change(42, 45), Change(20400, 20700), 45, 42},
    {"2330", "作多", "20240613", "20240614", 1, 836, 844, Change(836, 844), Change(20500, 20700), 844, 836},
};

TEST_F(TradeDerivation, LongRecordsGiveTheirTradesAndLeaveTheLastDaysEntry) {
    PutDays(ScratchDayTableName(), kLongDays);
    ExpectTrades(DeriveAll(ScratchDayTableName()), kLongTrades);
}

TEST_F(TradeDerivation, ShortRecordsGainWhenThePriceFalls) {
    PutDays(ScratchDayTableName(), {
                                       {"20240603", "20240604", "", "", "'2317'", ""},
                                       {"20240604", "20240605", "", "", "'2330'", ""},
                                       {"20240606", "20240607", "", "", "", "'2317'"},
                                       {"20240607", "20240611", "", "", "", ""},
                                   });
    ExpectTrades(DeriveAll(ScratchDayTableName()), {
                                                       {"2317", "作空", "20240603", "20240606", 3, 100, 102,
                                                        ShortReturn(100, 102), Change(20000, 20300), 102, 99},
                                                       {"2330", "作空", "20240604", "20240607", 3, 808, 824,
                                                        ShortReturn(808, 824), Change(20200, 20400), 824, 800},
                                                   });
}

// 2330 is sold on 20240605 and bought again the same day: a day's exits run before its entries, so the
// sale closes the position of 20240604 and the new one stays open to the last day.
TEST_F(TradeDerivation, BothSidesAndASaleOnTheEntryDayClosesTheOlderPosition) {
    PutDays(ScratchDayTableName(), {
                                       {"20240604", "20240605", "'1101','2330'", "", "'2317'", ""},
                                       {"20240605", "20240606", "'2330'", "'2330'", "", ""},
                                       {"20240606", "20240607", "", "'1101'", "", "'2317'"},
                                       {"20240607", "20240611", "", "", "", ""},
                                   });
    ExpectTrades(
        DeriveAll(ScratchDayTableName()),
        {
            {"1101", "作多", "20240604", "20240606", 2, 41, 41, 0, Change(20200, 20300), 42, 41},
            {"2330", "作多", "20240604", "20240605", 1, 808, 800, Change(808, 800), Change(20200, 20100), 808, 800},
            {"2330", "作多", "20240605", "20240607", 2, 800, 824, Change(800, 824), Change(20100, 20400), 824, 800},
            {"2317", "作空", "20240604", "20240606", 2, 99, 102, ShortReturn(99, 102), Change(20200, 20300), 102, 99},
        });
}

TEST_F(TradeDerivation, NextDaysOpenRuleDatesByTradeDateAndKeepsClosesForHighAndLow) {
    PutDays(ScratchDayTableName(), {
                                       {"20240604", "20240605", "'1101'", "", "", ""},
                                       {"20240606", "20240607", "", "'1101'", "", ""},
                                       {"20240607", "20240611", "", "", "", ""},
                                   });
    // Opens are the previous day's closes: 20240605 opens at 41, 20240607 at 41.
    ExpectTrades(DeriveAll(ScratchDayTableName(), "2"),
                 {{"1101", "作多", "20240605", "20240607", 2, 41, 41, 0, Change(20100, 20400), 42, 40}});
}

TEST_F(TradeDerivation, CodesWithoutAUsablePriceGiveNoTradeOrNoReturn) {
    // 9999 has no quote at all; 2317 closes at 0 on the day it is bought.
    Run("UPDATE " + QuoteTable() + " SET 收盤價=0 WHERE 股票代號='2317' AND 日期='20240605'");
    PutDays(ScratchDayTableName(), {
                                       {"20240604", "20240605", "'9999'", "", "", ""},
                                       {"20240605", "20240606", "'2317'", "", "", ""},
                                       {"20240606", "20240607", "", "'2317'", "", ""},
                                       {"20240607", "20240611", "", "", "", ""},
                                   });
    const Table trades = Trades(DeriveAll(ScratchDayTableName()));
    ASSERT_EQ(trades.size(), 1U);
    EXPECT_EQ(trades[0][0], "2317");
    EXPECT_EQ(trades[0][6], "0");
    EXPECT_EQ(trades[0][8], "0");
    EXPECT_NEAR(vb::Val(trades[0][9]), -Change(20100, 20300), 1e-4) << "minus the market's change";
}

TEST_F(TradeDerivation, EntryCountSkipsTheLastDayAndStartsAtTheGivenDay) {
    PutDays(ScratchDayTableName(), kLongDays);
    auto records =
        foundation::FunRs_OpenRecordset("select * from " + ScratchDayTableName() + " order by 日期", 1, 1, "");
    ASSERT_TRUE(records);
    EXPECT_EQ(FunLng_CountEntries(*records, ""), 5);
    EXPECT_EQ(FunLng_CountEntries(*records, "20240611"), 2);
    EXPECT_EQ(FunLng_CountEntries(*records, "20240609"), 5) << "a day not recorded counts from the first";
    const std::string table = DeriveAll(ScratchDayTableName());
    EXPECT_EQ(FunLng_CountSourceRows(*records, table), (std::pair<bool, std::optional<long>>{true, 5L}));
    Run("DELETE FROM " + table);
    EXPECT_EQ(FunLng_CountSourceRows(*records, table), (std::pair<bool, std::optional<long>>{false, 0L}));
}

TEST_F(TradeDerivation, MarketChangeWithoutAStartValueHasNoValue) {
    const MarketSeries series = {{vb::Variant("20240603"), vb::Variant("20240604")},
                                 {vb::Variant(0.0), vb::Variant(20200.0)}};
    EXPECT_FALSE(FunSng_ChangeBetweenDates(series, "20240603", "20240604"));
    EXPECT_FALSE(FunSng_ChangeBetweenDates(series, "20240601", "20240604"));
    const MarketSeries priced = {{vb::Variant("20240603"), vb::Variant("20240604")},
                                 {vb::Variant(20000.0), vb::Variant(20200.0)}};
    EXPECT_NEAR(*FunSng_ChangeBetweenDates(priced, "20240603", "20240605"), 1.0, 1e-6);
}

class OverallTradeStatistics : public TradeDerivation {
protected:
    OverallStatsInputs Inputs(float cost) {
        OverallStatsInputs in;
        in.caption = "決策報酬分析精靈";
        in.sample_code = "B001";
        in.record_source = ScratchDayTableName();
        in.cost = cost;
        in.price_rule = "1";
        return in;
    }
    DecisionSummaryValues summary;

    // Stores the first `saved_days` of `days` under decision `id` with the trades derived from them, as the
    // save of a run computed up to there leaves them, and puts the other days in the run's scratch table:
    // the day-record source of the run continued after the saved records.
    std::string SavedAndContinued(const std::vector<TradeDay>& days, std::size_t saved_days, const std::string& id) {
        const std::string saved_table = catalogue::FunStr_TableDefViewName("A048");
        PutDays(saved_table, std::vector<TradeDay>(days.begin(), days.begin() + saved_days), id);
        const std::string first = DeriveAll(SavedRecordSource(saved_table, id));
        Run("INSERT INTO " + catalogue::FunStr_TableDefViewName("A080") +
            " (條件代號, 代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, "
            "賣出價或回補價, [報酬率(%)], [相對大盤報酬率(%)], 持有期間最高價, 持有期間最低價) SELECT N'" +
            id +
            "', 代號, 名稱, 作多作空, 買進日或券空日, 賣出日或回補日, 持有天數, 買進價或券空價, 賣出價或回補價, "
            "[報酬率(%)], [相對大盤報酬率(%)], 持有期間最高價, 持有期間最低價 FROM " +
            first);
        PutDays(ScratchDayTableName(), std::vector<TradeDay>(days.begin() + saved_days, days.end()));
        return UnionRecordSource(saved_table, id, ScratchDayTableName());
    }

    // The trade source of the continued run of decision `id`, its new rows derived into `table`.
    std::string ContinuedTrades(const std::string& source, const std::string& table, const std::string& id) {
        auto records = foundation::FunRs_OpenRecordset("select * from " + source + " order by 日期", 1, 1, "");
        EXPECT_TRUE(records);
        return records ? FunStr_TradeDetailSource(source, *records, table, id, "1", "B001") : "";
    }

    // The statistics of decision `id` continued after its saved records equal those computed from all its
    // records at once: the text, and the win rate and holding days the summary row stores.
    void ExpectContinuedStatisticsEqualAtOnce(const std::string& source, const std::string& id) {
        conditions::WizardStart().WizardStartFlag = -1;
        OverallStatsInputs in = Inputs(0.4425F);
        in.record_source = source;
        in.recompute_answer = 7;
        in.decision_id = id;
        DecisionSummaryValues continued;
        const std::string continued_text = FunStr_OverallStats(in, continued);
        ASSERT_NE(continued_text, "");
        in.recompute_answer = 6;
        DecisionSummaryValues at_once;
        EXPECT_EQ(continued_text, FunStr_OverallStats(in, at_once));
        EXPECT_EQ(vb::CStr(continued[24]), vb::CStr(at_once[24]));
        EXPECT_EQ(vb::CStr(continued[25]), vb::CStr(at_once[25]));
    }
};

TEST_F(OverallTradeStatistics, StocksWeighEquallyInTheOverallFigures) {
    PutDays(ScratchDayTableName(), kLongDays);
    const std::string text = FunStr_OverallStats(Inputs(0.4425F), summary);
    // Per stock: 1101 returns 0 and 7.14 (relative -0.5 and 5.67), 2330 1.49 and 0.96 (relative 0.5 and
    // -0.02), 2317 -2 (relative -2); holding days 2.5, 4 and 4.
    const double avg_1101 = (0 + 7.14) / 2, avg_2330 = (1.49 + 0.96) / 2, avg_2317 = -2;
    const double fee = (0.4425 / avg_1101 * 100 + 0.4425 / avg_2330 * 100) / 2;  // 2317 is below the cost
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::size_t start = 0, end;
        while ((end = text.find("\r\n", start)) != std::string::npos) {
            out.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        out.push_back(text.substr(start));
        return out;
    }();
    ASSERT_EQ(lines.size(), 12U) << text;
    EXPECT_EQ(lines[0], "---整體統計資訊---");
    EXPECT_EQ(lines[1], "    總計進場次數：5");
    EXPECT_EQ(lines[2], "    相對大盤平均勝率(%)：33.33");
    EXPECT_EQ(lines[3], "    相對大盤平均敗率(%)：66.67");
    EXPECT_EQ(lines[5], "    平均勝率(%)：50");
    EXPECT_EQ(lines[6], "    平均敗率(%)：50");
    auto value = [&](std::size_t line) { return vb::Val(lines[line].substr(lines[line].find("：") + 3)); };
    EXPECT_NEAR(value(7), (avg_1101 + avg_2330 + avg_2317) / 3, 0.011);
    EXPECT_EQ(lines[8], "    最佳報酬率(%)：7.14");
    EXPECT_EQ(lines[9], "    最差報酬率(%)：-2");
    EXPECT_NEAR(value(10), fee, 0.02);
    EXPECT_EQ(lines[11], "    平均持有天數(日曆天)：3.5");
    EXPECT_EQ(vb::CStr(summary[24]), "50");
    EXPECT_EQ(vb::CStr(summary[25]), "3.5");
    EXPECT_EQ(TradeStatistics().StockDetailTempTableName,
              "[PC01_temp2024/06/28 20:00:00暫存決策報酬分析表_個股操作明細]");
}

TEST_F(OverallTradeStatistics, MoneyModeAndNoCostLeaveLinesOut) {
    PutDays(ScratchDayTableName(), kLongDays);
    OverallStatsInputs money = Inputs(0.4425F);
    money.caption = "實際決策報酬分析精靈";
    EXPECT_EQ(FunStr_OverallStats(money, summary),
              "---整體統計資訊---\r\n    平均手續費佔獲利(%)：24.26\r\n    平均持有天數(日曆天)：3.5");
    EXPECT_EQ(vb::CStr(summary[24]), "50");
    const std::string free_text = FunStr_OverallStats(Inputs(0), summary);
    EXPECT_EQ(free_text.find("手續費"), std::string::npos);
    EXPECT_EQ(std::count(free_text.begin(), free_text.end(), '\n'), 10) << free_text;
}

TEST_F(OverallTradeStatistics, NoTradeStoresNullAverages) {
    PutDays(ScratchDayTableName(),
            {{"20240603", "20240604", "", "", "", ""}, {"20240604", "20240605", "", "", "", ""}});
    summary[24] = "earlier";
    summary[25] = "earlier";
    const std::string text = FunStr_OverallStats(Inputs(0.4425F), summary);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "---整體統計資訊---");
    EXPECT_NE(text.find("    總計進場次數：\r\n"), std::string::npos) << text;
    EXPECT_TRUE(summary[24].IsNull());
    EXPECT_TRUE(summary[25].IsNull());
}

TEST_F(OverallTradeStatistics, PerStockQueryIsOrderedByRelativeReturnAndWinsAreAboveZero) {
    Run("CREATE TABLE [三筆] (代號 nvarchar(10), 名稱 nvarchar(50), [報酬率(%)] real, [相對大盤報酬率(%)] real, "
        "持有天數 int)\n"
        "INSERT INTO [三筆] VALUES (N'1101', N'甲', 5, 1, 3)\n"
        "INSERT INTO [三筆] VALUES (N'1101', N'甲', 0, 2, 4)\n"
        "INSERT INTO [三筆] VALUES (N'1101', N'甲', -2, 3, 4)\n"
        "INSERT INTO [三筆] VALUES (N'2330', N'乙', 8.85, -1, 1)");
    const StockStatsSql sql = FunStr_StockStatsSql(0.4425F, "[三筆]", false);
    EXPECT_EQ(Rows("SELECT 代號, 進場次數, [勝率(%)], [敗率(%)], [平均報酬率(%)], [最佳報酬率(%)], [最差報酬率(%)], "
                   "[手續費佔獲利(%)], [平均持有天數(日曆天)] FROM (" +
                   sql.per_stock.substr(0, sql.per_stock.find(" ORDER BY")) + ") x ORDER BY 代號"),
              (Table{{"1101", "3", "33.33", "66.67", "1", "5", "-2", "44.25", "3.7"},
                     {"2330", "1", "100", "0", "8.85", "8.85", "8.85", "5", "1"}}));
    EXPECT_EQ(Rows(sql.per_stock)[0][0], "1101");
    EXPECT_EQ(sql.overall.find("ORDER BY"), std::string::npos);
    EXPECT_EQ(Rows(sql.overall)[0][1], "整體統計資訊");
}

// A decision saved after 20240607 and resumed up to 20240614: the saved trades were derived from the
// saved records, the trades open at 20240607 are completed again, the new ones derived.
TEST_F(OverallTradeStatistics, IncrementalDerivationAfterAResumeEqualsADerivationFromScratch) {
    const std::string source = SavedAndContinued(kLongDays, 5, "S00140");

    const Table from_scratch = Trades(DeriveAll(source));
    ExpectTrades(DeriveAll(source), kLongTrades);

    const std::string table = Sub_CreateStockDetailTemp();
    const std::string trade_source = ContinuedTrades(source, table, "S00140");
    ASSERT_FALSE(trade_source.empty());
    EXPECT_EQ(Trades(trade_source), from_scratch);
    // The saved trade open on 20240607 is written again with its new exit, marked as re-derived.
    EXPECT_EQ(Rows("SELECT 代號, 買進日或券空日, 賣出日或回補日, 原有資料為最後一天 FROM " + table +
                   " ORDER BY 買進日或券空日, 代號"),
              (Table{{"2330", "20240604", "20240611", "True"},
                     {"2317", "20240607", "20240611", "NULL"},
                     {"1101", "20240611", "20240614", "NULL"},
                     {"2330", "20240613", "20240614", "NULL"}}));

    // The overall statistics take the incremental road when the saved decision was continued.
    ExpectContinuedStatisticsEqualAtOnce(source, "S00140");
}

// Both sides, as the rebalancing of 多空雙向 writes them: on 20240611 a forced exit sells 1101 and covers
// 2317, and the entry pass that runs after the exits buys 1101 and shorts 2317 again. Each sale closes the
// position held before the day; the new positions run on to their own exits. Computed at once or saved
// after 20240607 and continued, the decision has the same trades, statistics and summary.
TEST_F(OverallTradeStatistics, BothSidesReEnteredOnTheirForcedExitsDayGiveTheSameTradesAtOnceAndContinued) {
    const std::vector<TradeDay> days = {
        {"20240603", "20240604", "", "", "", ""},
        {"20240604", "20240605", "'1101'", "", "'2317'", ""},
        {"20240605", "20240606", "'2330'", "", "", ""},
        {"20240606", "20240607", "", "", "", ""},
        {"20240607", "20240611", "", "", "", ""},
        {"20240611", "20240612", "'1101'", "'1101'", "'2317'", "'2317'"},
        {"20240612", "20240613", "", "'2330'", "", ""},
        {"20240613", "20240614", "", "'1101'", "", ""},
        {"20240614", "20240617", "", "", "", ""},
    };
    const std::vector<HandTrade> trades = {
        {"1101", "作多", "20240604", "20240611", 7, 41, 42, Change(41, 42), Change(20200, 20400), 42, 40},
        {"2330", "作多", "20240605", "20240612", 7, 800, 828, Change(800, 828), Change(20100, 20600), 828, 800},
        {"1101", "作多", "20240611", "20240613", 2, 42, 44, Change(42, 44), Change(20400, 20500), 44, 42},
        {"2317", "作空", "20240604", "20240611", 7, 99, 98, ShortReturn(99, 98), Change(20200, 20400), 102, 98},
        // Never covered: closed on the last day at its close.
        {"2317", "作空", "20240611", "20240614", 3, 98, 103, ShortReturn(98, 103), Change(20400, 20700), 103, 98},
    };
    const std::string source = SavedAndContinued(days, 5, "S00145");
    ExpectTrades(DeriveAll(source), trades);
    const std::string table = Sub_CreateStockDetailTemp();
    const std::string trade_source = ContinuedTrades(source, table, "S00145");
    ASSERT_FALSE(trade_source.empty());
    ExpectTrades(trade_source, trades);
    ExpectContinuedStatisticsEqualAtOnce(source, "S00145");
}

TEST_F(OverallTradeStatistics, DecisionWithoutSavedTradesFallsBackToTheFullDerivation) {
    PutDays(ScratchDayTableName(), kLongDays);
    const std::string table = Sub_CreateStockDetailTemp();
    auto records =
        foundation::FunRs_OpenRecordset("select * from " + ScratchDayTableName() + " order by 日期", 1, 1, "");
    ASSERT_TRUE(records);
    EXPECT_EQ(FunStr_TradeDetailSource(ScratchDayTableName(), *records, table, "S00199", "1", "B001"), "");
    EXPECT_EQ(FunStr_TradeDetailSource(ScratchDayTableName(), *records, table, "x' OR '1'='1", "1", "B001"), "");
    conditions::WizardStart().WizardStartFlag = -1;
    OverallStatsInputs in = Inputs(0.4425F);
    in.recompute_answer = 7;
    in.decision_id = "S00199";
    EXPECT_NE(FunStr_OverallStats(in, summary).find("總計進場次數：5"), std::string::npos);
}

}  // namespace
}  // namespace qv::backtest::testing
