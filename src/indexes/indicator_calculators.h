// The incremental calculators behind most indicator columns of an index's daily series: 10-day and
// weekly up/down averages and their RSI, the EMAs of the demand index, MACD, Beta against the market
// and the 240-day standard deviation. Each reads the series table T (the earlier rows' values of the
// same column and the day's own row), as its rows up to the day read afresh or as the indicator pass
// keeps them (StoredSeries), and returns 0 when it finds nothing to work on or the rows could not be
// read; zero results of the averages, EMA and Beta are written to the index log. Caller's thread.
#pragma once

#include <string>
#include <vector>

#include "indexes/stored_series.h"

namespace qv::indexes {

// (previous average × (n − 1) + the day's up (kind "漲") or down move) ÷ n.
float GFun_回傳N日漲跌數平均(const std::string& table, const std::string& day, const std::string& code, int n,
                             const std::string& kind);
float GFun_回傳N日漲跌數平均(const StoredSeries& series, const std::string& day, int n, const std::string& kind);

// 100 − 100 ÷ (up ÷ down + 1) to two decimals; 0 when either average is 0.
float GFunSingle_CalcRSI(float up, float down);

// The weekly average from the previous week's stored value and the week-to-date change of the close.
float GFun_回傳週漲跌數平均(const std::string& table, const std::string& day, const std::string& code, int n,
                            const std::string& kind);
float GFun_回傳週漲跌數平均(const StoredSeries& series, const std::string& day, int n, const std::string& kind);

// previous EMA + 2 ÷ (1 + n) × (demand index − previous EMA), to five decimals.
float GFun_回傳EMA值(const std::string& table, const std::string& day, const std::string& code, int n);
float GFun_回傳EMA值(const StoredSeries& series, const std::string& day, int n);

// previous MACD + 2 ÷ (n + 1) × (DIF − previous MACD), to three decimals.
float GFunSingle_CalcMACD(const std::string& table, const std::string& day, const std::string& code, float dif, int n);
float GFunSingle_CalcMACD(const StoredSeries& series, const std::string& day, float dif, int n);

// One stored day of Beta's window: the index return x and the market return m.
struct ReturnRow {
    double x = 0;
    double m = 0;
};

// Beta over the newest 250 stored days from the base date to the day; the day's own market return is
// its change less `excess_change`, the day's excess change not stored yet. Raises when the window's
// market average is Null (every row still without its excess change).
float GFun_回傳BETA值(const std::string& table, const std::string& day, const std::string& base_date,
                      const std::string& code, float excess_change);
float GFun_回傳BETA值(const StoredSeries& series, const std::string& day, const std::string& base_date,
                      float excess_change);

// Sample covariance of m and x, and sample variance of m; 0 with fewer than two rows.
double GFunDbl_Covariance(const std::vector<ReturnRow>& rows, double mean_m, double mean_x);
double GFunDbl_Variance(const std::vector<ReturnRow>& rows);

// The database's sample standard deviation of the newest 240 daily changes from the base date to the
// day, to three decimals; 0 for a single day.
float GFunSingle_StdDev240(const std::string& table, const std::string& day, const std::string& base_date,
                           const std::string& code);
float GFunSingle_StdDev240(const StoredSeries& series, const std::string& day, const std::string& base_date);

}  // namespace qv::indexes
