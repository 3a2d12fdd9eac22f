// A hand-worked daily series of eight day records across January and February 2024, and the textbook
// arithmetic the report's figures are checked against, computed here without the library.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "report_database.h"

namespace qv::backtest::testing {

// Cumulative returns 1, -1.02, -2.01, 0.93, 1.43, 0.92, 2.43, 2.12: the decline from day 1 is regained
// on day 5, the one from day 2 on day 4, the one from day 5 on day 7, and the one from day 7 stays open.
inline std::vector<DayRecord> HandSeries() {
    struct Day {
        const char* date;
        double p, m, cp, cm, buys, sells, longs, drawdown;
        std::optional<double> r20;
        double turnover, cost;
    };
    const std::vector<Day> days = {
        {"20240125", 1.0, 0.5, 1.0, 0.5, 3, 0, 3, 0, {}, 10, 0.1},
        {"20240126", -2.0, -1.0, -1.02, -0.5, 0, 1, 3, -2.0, {}, 0, 0},
        {"20240129", -1.0, 0.4, -2.01, -0.1, 0, 0, 2, -2.98, {}, 0, 0},
        {"20240130", 3.0, 1.0, 0.93, 0.9, 1, 1, 2, -0.07, {}, 20, 0.2},
        {"20240131", 0.5, -0.2, 1.43, 0.7, 2, 0, 4, 0, {}, 0, 0},
        {"20240201", -0.5, 0.3, 0.92, 1.0, 0, 0, 4, -0.5, {}, 0, 0},
        {"20240202", 1.5, 0.6, 2.43, 1.6, 1, 0, 5, 0, -1.5, 5, 0.06},
        {"20240205", -0.3, -0.4, 2.12, 1.2, 0, 2, 5, -0.3, -0.8, 0, 0},
    };
    std::vector<DayRecord> records;
    for (const Day& d : days) {
        DayRecord r;
        r.date = d.date;
        r.portfolio_change = d.p;
        r.market_change = d.m;
        r.portfolio_cumulative = d.cp;
        r.market_cumulative = d.cm;
        r.buys = d.buys;
        r.sells = d.sells;
        r.long_count = d.longs;
        r.short_count = 0;
        r.drawdown = d.drawdown;
        r.return_20 = d.r20;
        r.long_ratio = 100;
        r.short_ratio = 0;
        r.turnover = d.turnover;
        r.cost = d.cost;
        records.push_back(r);
    }
    return records;
}

inline std::vector<double> Column(const std::vector<DayRecord>& records, std::optional<double> DayRecord::*member) {
    std::vector<double> values;
    for (const DayRecord& r : records) values.push_back(*(r.*member));
    return values;
}

inline double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / values.size();
}

// The sample standard deviation (n − 1).
inline double SampleDeviation(const std::vector<double>& values) {
    const double mean = Mean(values);
    double sum = 0;
    for (double v : values) sum += (v - mean) * (v - mean);
    return std::sqrt(sum / (values.size() - 1));
}

// Compounds daily changes in percent into a return in percent.
inline double Compounded(const std::vector<double>& changes) {
    double factor = 1;
    for (double c : changes) factor *= 1 + c / 100;
    return (factor - 1) * 100;
}

}  // namespace qv::backtest::testing
