/*
 * Computes a decision's return and risk figures in two passes over the database, gathering them in
 * one ReturnStatistics. The first pass aggregates the day records and derives annualised and
 * risk-adjusted figures from them; the second reads the monthly and loss-span scratch tables and
 * relates the trend return to the losses and the volatility. Later steps use fields that earlier
 * ones filled, so the day records must be read before the months and spans. A query without a row
 * leaves its fields as they were, and most ratios are guarded against a zero divisor.
 */
#include "backtest/report/return_statistics.h"

#include <cmath>

#include "backtest/report/day_counts.h"
#include "backtest/report/monthly_return.h"
#include "backtest/report/report_queries.h"
#include "backtest/report/risk_free_rate.h"
#include "foundation/date_texts.h"
#include "platform/vb/conversions.h"
#include "screening/code_tables.h"

namespace qv::backtest {
namespace {

// The first row of `sql`, or a row of Empty values (which read as 0) when there is none.
std::vector<vb::Variant> RowOrZeros(const std::string& sql, std::string_view tag, std::size_t columns) {
    // Callers index the result directly, so it must have at least `columns` elements even when the
    // query fails. Aggregates over an empty table still give a row, whose Null values NumberOrZero
    // turns into 0.
    auto row = QueryFirstRow(sql, tag);
    if (!row) return std::vector<vb::Variant>(columns);
    row->resize(std::max(row->size(), columns));
    return *row;
}

// Narrows without rounding, for values that enter further arithmetic or are shown in full.
float SingleOf(const vb::Variant& value) {
    return static_cast<float>(NumberOrZero(value));
}

// "v% (yyyy/mm/dd)" of the first row of a value-and-date statement; empty when it gives no row.
std::string ExtremeText(const std::string& sql, std::string_view tag) {
    // When several days share the extreme value, the statement sets no order among them and the
    // date shown is that of whichever row comes first.
    auto row = QueryFirstRow(sql, tag);
    if (!row || row->size() < 2) return std::string();
    return vb::SingleText(RoundedSingle(NumberOrZero((*row)[0]), 2)) + "% (" +
           foundation::GFunStr_FormatDateText(vb::TextOf((*row)[1]), true) + ")";
}

// "-" and the average itself for a average not below 0, "+" and its absolute value otherwise: the text
// that subtracts the average from a column.
std::string MinusAverage(float average) {
    // The sign is chosen here because a minus followed by a negative number would put "--" into
    // the statement, which starts a comment in SQL. An average of 2 gives "-2", one of -2 gives
    // "+2".
    return (average >= 0 ? "-" : "+") + vb::SingleText(std::fabs(average));
}

void ReadBaseAggregates(const std::string& source, ReturnStatistics& s) {
    auto row = QueryFirstRow(
        "SELECT COUNT(*) as 總交易日數,min(日期) as 最小日期,max(日期) as 最大日期,"
        "AVG([投資組合單日漲跌幅(%)]) as 平均投資組合單日漲跌幅,AVG([大盤單日漲跌幅(%)]) as 平均大盤單日漲跌幅,"
        "SQUARE(stdev([大盤單日漲跌幅(%)])) as 變異數大盤單日漲跌幅,AVG([投資組合累計報酬率(%)]) as "
        "平均投資組合累計報酬率 From " +
            source,
        "錯誤'278'：");
    // Leaves the day count and the variance at 0, which makes the annual turnover, annual cost and
    // Beta be skipped later.
    if (!row || row->size() < 7) return;
    s.trading_days = static_cast<std::int32_t>(NumberOrZero((*row)[0]));
    s.first_date = vb::TextOf((*row)[1]);
    s.last_date = vb::TextOf((*row)[2]);
    if (!s.first_date.empty() && !s.last_date.empty()) s.calendar_days = 1 + DaysBetween(s.first_date, s.last_date);
    s.average_portfolio_change = SingleOf((*row)[3]);
    s.average_market_change = SingleOf((*row)[4]);
    s.market_variance = SingleOf((*row)[5]);
    s.average_portfolio_cumulative = SingleOf((*row)[6]);
}

void ReadHoldingsAndCosts(const std::string& source, ReturnStatistics& s) {
    if (auto row = QueryFirstRow("SELECT COUNT(*) From " + source +
                                     " WHERE ((買進及回補檔數 <> 0 AND 買進及回補檔數 IS NOT NULL) or (賣出及券空檔數 "
                                     "<> 0 AND 賣出及券空檔數 IS NOT NULL))",
                                 "錯誤'281'："))
        s.active_days = static_cast<std::int32_t>(NumberOrZero((*row)[0]));

    const auto held = RowOrZeros(
        "SELECT avg(作多持股檔數) as 作多持股檔數,avg(作空持股檔數) as 作空持股檔數,min(相對過去最大值報酬率) as "
        "最大回落,min(近20日報酬率) as [20日最低報酬率],min(近200日報酬率) as [200日最低報酬率],avg(近20日報酬率) as "
        "[近20日報酬率平均],avg(近200日報酬率) as [近200日報酬率平均] From " +
            source,
        "錯誤'282'：", 7);
    s.average_long_count = RoundedSingle(NumberOrZero(held[0]), 1);
    s.average_short_count = RoundedSingle(NumberOrZero(held[1]), 1);
    s.maximum_drawdown = SingleOf(held[2]);
    s.worst_20_day = SingleOf(held[3]);
    s.worst_200_day = SingleOf(held[4]);
    s.average_20_day = RoundedSingle(NumberOrZero(held[5]), 2);
    s.average_200_day = RoundedSingle(NumberOrZero(held[6]), 2);

    const auto ratios = RowOrZeros(
        "SELECT avg([作多持股比例(%)]) as [作多持股比例(%)],avg([作空持股比例(%)]) as "
        "[作空持股比例(%)],sum([週轉率(%)]) as [週轉率(%)],sum([交易成本(%)]) as [交易成本(%)] From " +
            source,
        "錯誤'284'：", 4);
    s.average_long_ratio = RoundedSingle(NumberOrZero(ratios[0]), 2);
    s.average_short_ratio = RoundedSingle(NumberOrZero(ratios[1]), 2);
    const double turnover = NumberOrZero(ratios[2]);
    const double cost = NumberOrZero(ratios[3]);
    // Turnover is summed in percent, so dividing by 100 gives the number of times the portfolio
    // was turned over.
    s.total_turnover = RoundedSingle(turnover / 100.0, 2);
    s.total_cost = RoundedSingle(cost, 3);
    // Scales the unrounded sums to a year of 250 trading days; 2.5 is 250 divided by the 100 of
    // the percent. A turnover sum of 1200 over 500 days gives 12 times in total and 1200 * 2.5 /
    // 500 = 6 times a year.
    if (s.trading_days != 0) {
        s.annual_turnover = RoundedSingle(turnover * 2.5 / s.trading_days, 2);
        s.annual_cost = RoundedSingle(cost * 250.0 / s.trading_days, 3);
    }
}

void ReadReturnsAndExtremes(const std::string& source, ReturnStatistics& s) {
    // The cumulative return of the latest day is that of the whole period. It is rounded to two
    // decimals here, and the annualised return, Alpha and the excess return all start from the
    // rounded value.
    if (auto row =
            QueryFirstRow("SELECT top 1 [大盤累計報酬率(%)] From " + source + " order by 日期 desc", "錯誤'285'："))
        s.market_cumulative = RoundedSingle(NumberOrZero((*row)[0]), 2);
    if (auto row =
            QueryFirstRow("SELECT top 1 [投資組合累計報酬率(%)] From " + source + " order by 日期 desc", "錯誤'286'："))
        s.portfolio_cumulative = RoundedSingle(NumberOrZero((*row)[0]), 2);

    const std::string cumulative = "[投資組合累計報酬率(%)]";
    const std::string relative = "[投資組合累計報酬率(%)]-[大盤累計報酬率(%)]";
    // Finds the day whose value equals the aggregate over the same source, so the source text is
    // used twice in one statement. The parentheses around the value make the aggregate apply to
    // the whole difference when the relative return is passed.
    auto extreme = [&](const std::string& value, const char* aggregate, std::string_view tag) {
        return ExtremeText("select " + value + ",日期 from " + source + " where " + value + "=(SELECT " + aggregate +
                               "(" + value + ") From " + source + ")",
                           tag);
    };
    s.highest_return_text = extreme(cumulative, "max", "錯誤'525'：");
    s.lowest_return_text = extreme(cumulative, "min", "錯誤'526'：");
    s.best_relative_text = extreme(relative, "max", "錯誤'525'：");
    s.worst_relative_text = extreme(relative, "min", "錯誤'525'：");
}

void ReadRisk(const std::string& source, ReturnStatistics& s) {
    // The daily standard deviation times the root of 250 gives a yearly one: 1.2 becomes 18.97.
    // With fewer than two records Stdev is Null and the volatility becomes 0, which the ratios
    // below test for.
    if (auto row = QueryFirstRow("SELECT Stdev([大盤單日漲跌幅(%)])*SQRT(250) From " + source, "錯誤'287'："))
        s.market_volatility = RoundedSingle(NumberOrZero((*row)[0]), 2);
    if (auto row = QueryFirstRow("SELECT Stdev([投資組合單日漲跌幅(%)])*SQRT(250) From " + source, "錯誤'288'："))
        s.portfolio_volatility = RoundedSingle(NumberOrZero((*row)[0]), 2);

    s.portfolio_annualised = static_cast<float>(AnnualisedReturn(s.portfolio_cumulative, s.calendar_days));
    s.market_annualised = static_cast<float>(AnnualisedReturn(s.market_cumulative, s.calendar_days));

    // The mean product of the two changes' deviations (a population covariance) over the sample variance
    // of the market's change; the averages and the variance enter as seven-digit texts.
    if (s.market_variance != 0) {
        // SQL does not allow an aggregate inside AVG, so the averages read earlier are written
        // into the statement as numbers. With a population covariance over a sample variance, Beta
        // comes out at about (n-1)/n of the value with equal divisors, 0.996 of it for 250
        // records.
        if (auto row = QueryFirstRow("SELECT AVG(([投資組合單日漲跌幅(%)]" + MinusAverage(s.average_portfolio_change) +
                                         ")*([大盤單日漲跌幅(%)]" + MinusAverage(s.average_market_change) + "))/" +
                                         vb::SingleText(s.market_variance) + " as [Beta值] From " + source,
                                     "錯誤''："))
            s.beta = SingleOf((*row)[0]);
    }

    const RiskFreeRate risk_free = FunRec_RiskFreeRate(s.first_date, s.last_date, s.calendar_days);
    s.risk_free_cumulative = risk_free.cumulative;
    s.risk_free_annualised = risk_free.annualised;
    s.last_rate = risk_free.last_rate;

    // Alpha is what the portfolio earned beyond the return its Beta would explain, on cumulative
    // and not annualised figures. With portfolio 30, market 20, risk-free 2 and Beta 0.5 the
    // explained part is 2 + 18 * 0.5 = 11, so Alpha is 19.
    s.alpha =
        s.portfolio_cumulative - (s.risk_free_cumulative + (s.market_cumulative - s.risk_free_cumulative) * s.beta);
    if (s.portfolio_volatility != 0)
        s.sharpe = (s.portfolio_annualised - s.risk_free_annualised) / s.portfolio_volatility;

    if (auto row = QueryFirstRow("SELECT Stdev([投資組合單日漲跌幅(%)]-[大盤單日漲跌幅(%)])*SQRT(250) From " + source,
                                 "錯誤''："))
        s.tracking_error = SingleOf((*row)[0]);
    if (s.tracking_error != 0) s.information_ratio = (s.portfolio_annualised - s.market_annualised) / s.tracking_error;
    // Subtracting two Singles leaves noise, such as 2.1999998 for 12.3 - 10.1, so the difference
    // is rounded again to 2.2.
    s.excess_return = RoundedSingle(s.portfolio_cumulative - s.market_cumulative, 2);
}

}  // namespace

// A gain of 21 percent over 730 days gives 1.21 to the power 0.5 = 1.1, thus 10 percent a year.
// The cumulative return must not be below -100, or the base turns negative. With no records both
// arguments are 0 and the result is 0, because 1 to any power, even an infinite one, is 1.
double AnnualisedReturn(double cumulative_percent, std::int32_t calendar_days) {
    return (std::pow(1.0 + cumulative_percent / 100.0, 365.0 / calendar_days) - 1.0) * 100.0;
}

// The base aggregates come first because the annual figures need the day count, and Beta the
// averages and the variance. Risk comes last because it starts from the cumulative returns.
void ReadDayRecordStatistics(const std::string& source, ReturnStatistics& statistics) {
    ReadBaseAggregates(source, statistics);
    ReadHoldingsAndCosts(source, statistics);
    ReadReturnsAndExtremes(source, statistics);
    ReadRisk(source, statistics);
}

// Needs the scratch tables already written and worst_20_day and portfolio_volatility already
// filled by ReadDayRecordStatistics.
void ReadMonthAndSpanStatistics(double regression_return, ReturnStatistics& s) {
    const std::string months = "[" + screening::FunStr_ScratchTableName(kMonthlyReturnSuffix) + "]";
    const std::string spans = "[" + screening::FunStr_ScratchTableName(kLossSpanSuffix) + "]";
    if (auto row = QueryFirstRow("SELECT AVG([投資組合報酬率]) as 月報酬平均,Stdev([投資組合報酬率]) as "
                                 "月報酬標準差,count(*) as 大盤次數 From " +
                                     months,
                                 "錯誤''：");
        row && row->size() >= 3) {
        s.monthly_average = RoundedSingle(NumberOrZero((*row)[0]), 2);
        s.monthly_deviation = RoundedSingle(NumberOrZero((*row)[1]), 2);
        s.months = vb::CInt(NumberOrZero((*row)[2]));
    }
    if (auto row = QueryFirstRow("SELECT count(*) as 月報酬超越大盤次數 From " + months + " where 相對大盤報酬率>0",
                                 "錯誤''："))
        s.months_beating_market = vb::CInt(NumberOrZero((*row)[0]));
    // The inner statement picks the five deepest spans before the outer one averages them; depths
    // 10, 8, 6, 4 and 2 give 6. With fewer than five spans the average covers those there are.
    if (auto row = QueryFirstRow("select AVG(期間最大幅度) as 平均期間最大幅度,AVG(交易日) as 平均交易日 from (SELECT "
                                 "top 5 期間最大幅度,交易日 From " +
                                     spans + " order by 期間最大幅度 desc) as [前5大]",
                                 "錯誤''：");
        row && row->size() >= 2) {
        s.top5_loss = RoundedSingle(NumberOrZero((*row)[0]), 2);
        s.top5_loss_days = RoundedSingle(NumberOrZero((*row)[1]), 2);
    }
    if (auto row = QueryFirstRow("select top 1 期間最大幅度,交易日 from " + spans + " order by 期間最大幅度 desc ",
                                 "錯誤''：");
        row && row->size() >= 2) {
        s.largest_loss = RoundedSingle(NumberOrZero((*row)[0]), 2);
        s.largest_loss_days = vb::CInt(NumberOrZero((*row)[1]));
    }
    // Differs from the previous query only in its order: the span with the most trading days,
    // which need not be the deepest.
    if (auto row =
            QueryFirstRow("select top 1 期間最大幅度,交易日 from " + spans + " order by 交易日 desc ", "錯誤''：");
        row && row->size() >= 2) {
        s.longest_loss = RoundedSingle(NumberOrZero((*row)[0]), 2);
        s.longest_loss_days = vb::CInt(NumberOrZero((*row)[1]));
    }

    // The quotient takes its sign from both values: a trend return of 12 against a worst 20-day
    // return of -8 gives -1.5.
    if (s.worst_20_day != 0) s.managed_account_index = RoundedSingle(regression_return / s.worst_20_day, 4);
    // Weights the average depth of the worst spans by their length as a share of 250 days: 10
    // percent over 50 days gives 2, and a trend return of 12 then gives 6. Testing the product
    // covers a zero in either factor.
    const float span_divisor = s.top5_loss * s.top5_loss_days / 250.0F;
    if (span_divisor != 0) s.robust_risk_return_index = RoundedSingle(regression_return / span_divisor, 4);
    if (s.portfolio_volatility != 0) s.robust_sharpe = RoundedSingle(regression_return / s.portfolio_volatility, 4);
}

}  // namespace qv::backtest
