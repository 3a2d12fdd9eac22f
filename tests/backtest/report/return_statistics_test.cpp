// The return and risk statistics of the hand-worked series, each checked against its formula computed
// here: aggregates, annualisation over calendar days, volatilities, Beta, the risk-free rate, Alpha,
// Sharpe, tracking error, information ratio, month and loss-span figures and the summary elements.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backtest/report/decision_return_report.h"
#include "backtest/report/risk_free_rate.h"
#include "foundation/local_time.h"
#include "hand_series.h"
#include "platform/vb/conversions.h"

namespace qv::backtest::testing {
namespace {

// Recomputes the report's statistics in double precision from the hand series and compares them
// with what the report builder returns. A test first stores day records, and posted rates where it
// needs them, then calls Report, which reads the scratch table, returns the statistics and fills
// the fixture's summary. These rates go both into the database and into the expected formulas, so
// the two sides stay in step. Further tests take a single day, falling series and the risk-free
// rate on its own.
constexpr double kRate1 = 1.2;  // posted rate of 202401, percent a year
constexpr double kRate2 = 2.4;  // of 202402

// Takes and returns percent, with the exponent counted in calendar days: 2.12% over 12 days is
// 1.0212 to the power 365 / 12, about 89.3%. Such growth magnifies small differences, so
// comparisons of annualised figures use relative tolerances.
double Annualised(double cumulative, double calendar_days) {
    return (std::pow(1 + cumulative / 100, 365 / calendar_days) - 1) * 100;
}

// Reads an element as a number by way of its text. Where the exact stored text matters, the tests
// compare with CStr instead.
double Element(const DecisionSummaryValues& summary, int i) {
    return vb::Val(vb::TextOf(summary[i]));
}

class ReturnStatisticsTest : public ReportDatabase {
protected:
    // Fills the summary as a side effect, so elements may be read only after this call. The start
    // time is the present moment because the elapsed time is not checked here.
    DecisionReturnReport Report(const std::string& start, const std::string& end) {
        ReportDescription description;
        description.operation_mode = "作多";
        description.mode_letter = "B";
        return Sub_BuildDecisionReturnReport(start, end, DayTable(), foundation::NowSerial(), description, summary);
    }
    // GoogleTest builds a new fixture for each test, so the summary starts out empty; the check
    // for untouched elements depends on that.
    DecisionSummaryValues summary;
};

// The tolerance is absolute. A tolerance of 0 asks for exact equality, which suits counts and
// plain zeros.
struct Expected {
    const char* name;
    double actual, expected, tolerance;
};

TEST_F(ReturnStatisticsTest, HandSeriesFiguresFollowTheirFormulas) {
    const auto series = HandSeries();
    PutDayRecords(series);
    // The 9.0 rates lie in the months just before and after the period. If either were included,
    // the risk-free figures would be far off.
    PutPostedRates({{"202312", 9.0}, {"202401", kRate1}, {"202402", kRate2}, {"202403", 9.0}});
    const DecisionReturnReport report = Report("20240125", "20240205");
    const ReturnStatistics& s = report.statistics;

    const std::vector<double> p = Column(series, &DayRecord::portfolio_change);
    const std::vector<double> m = Column(series, &DayRecord::market_change);
    std::vector<double> excess;
    // Tracking error needs the deviation of these daily differences; it cannot be had from the two
    // separate deviations.
    for (std::size_t i = 0; i < p.size(); ++i) excess.push_back(p[i] - m[i]);
    const double calendar_days = 12;  // 20240125 to 20240205, both counted
    // Given figures, not recomputed ones: the daily changes listed below compound to about 2.13,
    // not 2.12.
    const double portfolio_cumulative = 2.12, market_cumulative = 1.2;
    const double portfolio_annualised = Annualised(portfolio_cumulative, calendar_days);
    const double market_annualised = Annualised(market_cumulative, calendar_days);
    // The volatility is rounded to two decimals here, and the Sharpe ratio below divides by the
    // rounded value.
    const double portfolio_volatility = std::round(SampleDeviation(p) * std::sqrt(250.0) * 100) / 100;
    const double market_volatility = std::round(SampleDeviation(m) * std::sqrt(250.0) * 100) / 100;
    double covariance = 0;
    for (std::size_t i = 0; i < p.size(); ++i) covariance += (p[i] - Mean(p)) * (m[i] - Mean(m));
    covariance /= p.size();  // the mean product of the deviations
    // The covariance is divided by n but the variance by n − 1, so with eight days Beta comes out
    // at 7/8 of the usual regression slope. Using the same divisor in both would break the
    // comparison.
    const double beta = covariance / std::pow(SampleDeviation(m), 2);
    // Dividing by 1200 turns percent a year into a monthly fraction: 1.2 gives 0.001 and 2.4 gives
    // 0.002, together about 0.3002%. Each month counts in full although the period covers only
    // part of it.
    const double risk_free = ((1 + kRate1 / 1200) * (1 + kRate2 / 1200) - 1) * 100;
    const double risk_free_annualised = Annualised(risk_free, calendar_days);
    // Alpha works on the cumulative returns of the period, while the Sharpe and information ratios
    // use annualised ones.
    const double alpha = portfolio_cumulative - (risk_free + (market_cumulative - risk_free) * beta);
    const double sharpe = (portfolio_annualised - risk_free_annualised) / portfolio_volatility;
    const double tracking_error = SampleDeviation(excess) * std::sqrt(250.0);
    const double information_ratio = (portfolio_annualised - market_annualised) / tracking_error;

    // Months: January and February compounded, rounded to two decimals as stored.
    auto month = [](const std::vector<double>& changes) { return std::round(Compounded(changes) * 100) / 100; };
    // January compounds to 1.43 and February to 0.69. Their mean is 1.06 and their sample
    // deviation 0.52, the figures the text report shows.
    const double january = month({1.0, -2.0, -1.0, 3.0, 0.5});
    const double february = month({-0.5, 1.5, -0.3});
    const double monthly_average = (january + february) / 2;
    const double monthly_deviation = SampleDeviation({january, february});
    // Closed spans: depths of the three regained declines; lengths 4, 2, 2 (their integer mean is 2).
    const double depth_a = (101.0 - 97.99) * 100 / 101.0;
    // This decline lies inside the first one: from 101.0 the series falls to 98.98 and 97.99, so
    // the lower start counts as a span of its own. The depths are about 2.98, 1.00 and 0.50
    // percent of their starting levels.
    const double depth_b = (98.98 - 97.99) * 100 / 98.98;
    const double depth_c = (101.43 - 100.92) * 100 / 101.43;
    // Only three spans are closed, so the mean is taken over three and not over five: 1.49.
    const double top5 = std::round((depth_a + depth_b + depth_c) / 3 * 100) / 100;
    // Taken from the report instead of being recomputed, so the three indices built on it are
    // checked only in relation to this element.
    const double regression = Element(summary, 29);

    // The managed account index divides the regression return by the worst 20-day return, −1.5.
    // The robust risk-return index divides it by the mean loss depth times its length in years,
    // 1.49 × 2 / 250. In the months beaten, 1.43 stands against the market's 0.69 and 0.69 against
    // 0.50, hence 2.
    const std::vector<Expected> cases = {
        {"trading days", double(s.trading_days), 8, 0},
        {"calendar days", double(s.calendar_days), calendar_days, 0},
        {"active days", double(s.active_days), 6, 0},
        {"average long count", s.average_long_count, 3.5, 1e-6},
        {"maximum drawdown", s.maximum_drawdown, -2.98, 1e-5},
        {"worst 20-day", s.worst_20_day, -1.5, 1e-6},
        {"average 20-day", s.average_20_day, -1.15, 1e-5},
        {"worst 200-day", s.worst_200_day, 0, 0},
        {"average long ratio", s.average_long_ratio, 100, 0},
        {"total turnover", s.total_turnover, 0.35, 1e-6},
        {"annual turnover", s.annual_turnover, 10.94, 1e-5},
        {"total cost", s.total_cost, 0.36, 1e-6},
        {"annual cost", s.annual_cost, 11.25, 1e-5},
        {"portfolio cumulative", s.portfolio_cumulative, portfolio_cumulative, 1e-5},
        {"market cumulative", s.market_cumulative, market_cumulative, 1e-5},
        {"portfolio annualised", s.portfolio_annualised, portfolio_annualised, std::fabs(portfolio_annualised) * 1e-5},
        {"market annualised", s.market_annualised, market_annualised, std::fabs(market_annualised) * 1e-5},
        {"portfolio volatility", s.portfolio_volatility, portfolio_volatility, 1e-4},
        {"market volatility", s.market_volatility, market_volatility, 1e-4},
        {"Beta", s.beta, beta, 1e-4},
        {"risk-free cumulative", s.risk_free_cumulative, risk_free, 1e-5},
        {"risk-free annualised", s.risk_free_annualised, risk_free_annualised, risk_free_annualised * 1e-4},
        {"last rate", s.last_rate, kRate2, 1e-6},
        {"Alpha", s.alpha, alpha, 1e-3},
        {"Sharpe", s.sharpe, sharpe, std::fabs(sharpe) * 1e-4},
        {"tracking error", s.tracking_error, tracking_error, 1e-4},
        {"information ratio", s.information_ratio, information_ratio, std::fabs(information_ratio) * 1e-4},
        {"excess return", s.excess_return, 0.92, 1e-5},
        {"monthly average", s.monthly_average, std::round(monthly_average * 100) / 100, 1e-5},
        {"monthly deviation", s.monthly_deviation, std::round(monthly_deviation * 100) / 100, 1e-5},
        {"months", double(s.months), 2, 0},
        {"months beating the market", double(s.months_beating_market),
         double((january > month({0.5, -1.0, 0.4, 1.0, -0.2})) + (february > month({0.3, 0.6, -0.4}))), 0},
        {"top-5 loss", s.top5_loss, top5, 1e-5},
        {"top-5 loss days", s.top5_loss_days, 2, 0},
        {"largest loss", s.largest_loss, std::round(depth_a * 100) / 100, 1e-5},
        {"largest loss days", double(s.largest_loss_days), 4, 0},
        {"longest loss", s.longest_loss, std::round(depth_a * 100) / 100, 1e-5},
        {"longest loss days", double(s.longest_loss_days), 4, 0},
        {"managed account index", s.managed_account_index, std::round(regression / -1.5 * 1e4) / 1e4, 2e-4},
        {"robust risk-return index", s.robust_risk_return_index, std::round(regression / (top5 * 2 / 250) * 1e4) / 1e4,
         std::fabs(regression / (top5 * 2 / 250)) * 1e-4},
        {"robust Sharpe", s.robust_sharpe, std::round(regression / portfolio_volatility * 1e4) / 1e4, 2e-4},
    };
    for (const Expected& c : cases) EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.name;

    EXPECT_EQ(s.first_date, "20240125");
    EXPECT_EQ(s.last_date, "20240205");
    EXPECT_EQ(s.highest_return_text, "2.43% (2024/02/02)");
    EXPECT_EQ(s.lowest_return_text, "-2.01% (2024/01/29)");
    // Relative figures compare cumulative returns: 2.12 − 1.2 on the last day. The changes of that
    // day alone would differ by only 0.1.
    EXPECT_EQ(s.best_relative_text, "0.92% (2024/02/05)");
    EXPECT_EQ(s.worst_relative_text, "-1.91% (2024/01/29)");
    EXPECT_EQ(s.price_rule_text, "當日收盤價");
}

TEST_F(ReturnStatisticsTest, SummaryElementsCarryTheReportFigures) {
    PutDayRecords(HandSeries());
    PutPostedRates({{"202401", kRate1}, {"202402", kRate2}});
    const ReturnStatistics s = Report("20240125", "20240205").statistics;
    EXPECT_EQ(vb::CStr(summary[8]), "0.36");
    EXPECT_EQ(vb::CStr(summary[10]), "20240125");
    EXPECT_EQ(vb::CStr(summary[11]), "20240205");
    EXPECT_EQ(vb::CStr(summary[14]), "當日收盤價");
    EXPECT_EQ(vb::CStr(summary[15]), "2.12");
    EXPECT_NEAR(Element(summary, 16), std::round(s.portfolio_annualised * 100) / 100, 1e-3);
    EXPECT_EQ(vb::CStr(summary[17]), "-2.98");
    // Element 19 is the annualised return divided by the size of the maximum drawdown, so the sign
    // of −2.98 is dropped.
    EXPECT_NEAR(Element(summary, 19), std::round(s.portfolio_annualised / 2.98 * 100) / 100, 1e-3);
    EXPECT_NEAR(Element(summary, 20), std::round(s.beta * 1e4) / 1e4, 1e-4);
    EXPECT_EQ(vb::CStr(summary[21]), "10.94");
    EXPECT_EQ(vb::CStr(summary[22]), "3.5");
    EXPECT_EQ(vb::CStr(summary[28]), std::to_string(s.months_beating_market) + "/2");
    EXPECT_EQ(vb::CStr(summary[32]), "-1.5");
    EXPECT_EQ(vb::CStr(summary[36]), "4");
    EXPECT_EQ(vb::CStr(summary[38]), "4");
    // Elements other Parts own are left alone.
    for (int i : {0, 1, 6, 7, 9, 12, 13, 24, 25}) EXPECT_TRUE(summary[i].IsEmpty()) << i;
}

TEST_F(ReturnStatisticsTest, OneDaySourceLeavesTheGuardedFiguresAtZero) {
    DayRecord day = HandSeries()[0];
    // Set to 0 explicitly, because a NULL drawdown would be a different case from a known drawdown
    // of nothing.
    day.drawdown = 0;
    PutDayRecord(day);
    PutPostedRates({{"202401", kRate1}});
    const ReturnStatistics s = Report("20240125", "20240125").statistics;
    EXPECT_EQ(s.calendar_days, 1);
    // Start and end on the same day count as one calendar day, so 1% is raised to the power 365
    // and gives roughly 3,700%.
    EXPECT_NEAR(s.portfolio_annualised, Annualised(1.0, 1), std::fabs(Annualised(1.0, 1)) * 1e-5);
    // A single day has no sample variance, as n − 1 is 0. The variance and the ratios that would
    // divide by a deviation are expected to be 0 rather than an error.
    EXPECT_EQ(s.market_variance, 0);
    EXPECT_EQ(s.beta, 0);
    EXPECT_EQ(s.portfolio_volatility, 0);
    EXPECT_EQ(s.tracking_error, 0);
    EXPECT_EQ(s.sharpe, 0);
    EXPECT_EQ(s.information_ratio, 0);
    EXPECT_EQ(s.robust_sharpe, 0);
    // With Beta 0, Alpha is the portfolio's return above the risk-free return of the one month.
    EXPECT_NEAR(s.alpha, 1.0 - kRate1 / 12, 1e-5);
    // A drawdown of exactly 0 leaves the return-to-risk ratio without a value.
    EXPECT_EQ(vb::CStr(summary[17]), "0");
    EXPECT_EQ(vb::TextOf(summary[19]), "");
}

// Two minus signs in a row open a comment in SQL, so subtracting a negative average written into a
// statement needs care. The averages here are −0.75 for the market and −1.5 for the portfolio,
// which brings both into that case.
TEST_F(ReturnStatisticsTest, NegativeAverageChangesEnterTheBetaStatementAsAdditions) {
    // Both series fall on average; Beta of a portfolio that moves twice the market is 2.
    std::vector<DayRecord> days;
    const std::vector<double> market = {-1.0, 0.5, -2.0, -0.5};
    const char* dates[] = {"20240102", "20240103", "20240104", "20240105"};
    for (std::size_t i = 0; i < market.size(); ++i) {
        DayRecord r;
        r.date = dates[i];
        r.market_change = market[i];
        r.portfolio_change = 2 * market[i];
        r.portfolio_cumulative = 0;
        r.market_cumulative = 0;
        days.push_back(r);
    }
    PutDayRecords(days);
    const ReturnStatistics s = Report("20240102", "20240105").statistics;
    // Stops the test if the average is not negative, since the Beta check would then no longer
    // exercise the intended case.
    ASSERT_LT(s.average_market_change, 0);
    // The population covariance over the sample variance: 2 × (n − 1) / n.
    EXPECT_NEAR(s.beta, 2.0 * 3 / 4, 1e-5);
}

struct RateCase {
    const char* name;
    std::vector<std::pair<std::string, double>> posted;
    double cumulative, last_rate;
};

TEST_F(ReturnStatisticsTest, RiskFreeRateCompoundsPostedMonthsOrTheLastRateBefore) {
    // One posted month inside the period is enough to ignore earlier rates: the second case gives
    // 2.4 / 12 = 0.2. With none inside, the latest earlier rate, 1.8, is used for both months,
    // about 0.3002%.
    const std::vector<RateCase> cases = {
        {"every month posted",
         {{"202401", 1.2}, {"202402", 2.4}},
         ((1 + 1.2 / 1200) * (1 + 2.4 / 1200) - 1) * 100,
         2.4},
        {"only posted months count", {{"202311", 6.0}, {"202402", 2.4}}, 2.4 / 12, 2.4},
        {"none posted: the last rate before, every month",
         {{"202311", 6.0}, {"202312", 1.8}},
         ((1 + 1.8 / 1200) * (1 + 1.8 / 1200) - 1) * 100,
         1.8},
        {"no rate at all", {}, 0, 0},
    };
    for (const RateCase& c : cases) {
        PutPostedRates(c.posted);
        const RiskFreeRate rate = FunRec_RiskFreeRate("20240125", "20240205", 12);
        EXPECT_NEAR(rate.cumulative, c.cumulative, 1e-5) << c.name;
        EXPECT_NEAR(rate.last_rate, c.last_rate, 1e-6) << c.name;
        // The small constant keeps the case without any rate from having a tolerance of exactly 0.
        EXPECT_NEAR(rate.annualised, Annualised(c.cumulative, 12),
                    std::fabs(Annualised(c.cumulative, 12)) * 1e-4 + 1e-6)
            << c.name;
    }
    PutPostedRates({{"202401", 3.0}});
    EXPECT_NEAR(FunRec_RiskFreeRate("20240102", "20240131", 30).cumulative, 3.0 / 12, 1e-5)
        << "a period inside one month uses one month of rate";
}

}  // namespace
}  // namespace qv::backtest::testing
