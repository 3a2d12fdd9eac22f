#include "indexes/indicator_calculators.h"

#include <fmt/format.h>

#include <cmath>
#include <span>

#include "foundation/index_log.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "indexes/period_ranges.h"
#include "indexes/series_values.h"
#include "indexes/stored_series.h"
#include "platform/tsql/float_statistics.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::indexes {
namespace {

// The day's up move (kind "漲") or down move of a change.
float Move(float change, const std::string& kind) {
    if (kind == "漲") return change > 0 ? change : 0;
    return change < 0 ? -change : 0;
}

float AverageWithMove(float previous, int n, float move) {
    return static_cast<float>((static_cast<double>(previous) * (n - 1) + move) / n);
}

constexpr std::size_t kBetaDays = 250;
constexpr std::size_t kDeviationDays = 240;

// The newest `count` of `rows`.
std::span<const SeriesRow> Newest(std::span<const SeriesRow> rows, std::size_t count) {
    return rows.size() > count ? rows.last(count) : rows;
}

// The database's AVG of a column of the window: its values that are not Null summed newest first, over
// their count; a window without a value has a Null average, which converts to no number (error 94).
double Average(std::span<const SeriesRow> window, vb::Variant SeriesRow::*column) {
    double sum = 0;
    long count = 0;
    for (auto row = window.rbegin(); row != window.rend(); ++row) {
        const vb::Variant& value = (*row).*column;
        if (value.IsNull()) continue;
        sum += vb::CDbl(value);
        ++count;
    }
    if (count == 0) vb::Raise(94);
    return sum / static_cast<double>(count);
}

}  // namespace

float GFun_回傳N日漲跌數平均(const StoredSeries& series, const std::string& day, int n, const std::string& kind) {
    if (n == 0 || !series.read()) return 0;
    const SeriesRow* previous = series.Before(day);
    const SeriesRow* today = series.At(day);
    const float p =
        static_cast<float>(NumberValue(previous ? (kind == "漲" ? previous->up10 : previous->down10) : vb::Variant()));
    const float v = Move(static_cast<float>(NumberValue(today ? today->change : vb::Variant())), kind);
    const float result = AverageWithMove(p, n, v);
    if (result == 0) {
        foundation::Sub_IndexLogBlock(
            "GFun_回傳N日漲跌數平均",
            LogLines({fmt::format("input=日期({})、天數({})、代號({})、漲跌({})", day, n, series.code(), kind),
                      "　結果N日漲跌數平均 = (前一日漲跌數平均 * (天數 - 1) + 當日漲跌) / 天數",
                      fmt::format("　                    = ({} * ({} - 1) + {}) / {}", SingleNumber(p), n,
                                  SingleNumber(v), n),
                      "　                    = " + SingleNumber(result), std::string(kCalculatorRule)}));
    }
    return result;
}

float GFun_回傳N日漲跌數平均(const std::string& table, const std::string& day, const std::string& code, int n,
                             const std::string& kind) {
    return GFun_回傳N日漲跌數平均(StoredSeries(table, code, day), day, n, kind);
}

float GFunSingle_CalcRSI(float up, float down) {
    if (up == 0 || down == 0) return 0;
    return static_cast<float>(vb::Round(100 - 100 / (static_cast<double>(up) / down + 1), 2));
}

float GFun_回傳週漲跌數平均(const StoredSeries& series, const std::string& day, int n, const std::string& kind) {
    if (n == 0 || !series.read()) return 0;
    const SeriesRow* last_week = series.Before(WeekMonday(day));
    const SeriesRow* today = series.At(day);
    const float p = static_cast<float>(
        NumberValue(last_week ? (kind == "漲" ? last_week->week_up10 : last_week->week_down10) : vb::Variant()));
    // The day's close less the previous week's last close; Null when either is missing.
    vb::Variant week_change = vb::Variant::Null();
    if (today && last_week && !today->close.IsNull() && !last_week->close.IsNull())
        week_change = vb::Variant(vb::CDbl(today->close) - vb::CDbl(last_week->close));
    const float v = Move(static_cast<float>(NumberValue(week_change)), kind);
    const float result = AverageWithMove(p, n, v);
    if (result == 0) {
        foundation::Sub_IndexLogBlock(
            "GFun_回傳週漲跌數平均",
            LogLines(
                {fmt::format("input=日期({})、週數({})、代號({})、漲跌({})", day, n, series.code(), kind),
                 "　結果週漲跌數平均 = (前一週漲跌數平均 * (週數 - 1) + 當週漲跌) / 週數",
                 fmt::format("　                 = ({} * ({} - 1) + {}) / {}", SingleNumber(p), n, SingleNumber(v), n),
                 "　                 = " + SingleNumber(result), std::string(kCalculatorRule)}));
    }
    return result;
}

float GFun_回傳週漲跌數平均(const std::string& table, const std::string& day, const std::string& code, int n,
                            const std::string& kind) {
    return GFun_回傳週漲跌數平均(StoredSeries(table, code, day), day, n, kind);
}

float GFun_回傳EMA值(const StoredSeries& series, const std::string& day, int n) {
    if (!series.read()) return 0;
    const SeriesRow* previous = series.Before(day);
    const float p =
        static_cast<float>(NumberValue(previous ? (n == 12 ? previous->ema12 : previous->ema26) : vb::Variant()));
    const SeriesRow* today = series.At(day);
    float high = 0, low = 0, close = 0, demand = 0;
    if (today) {
        // IsNull(price, 0)
        const auto price = [](const vb::Variant& value) { return value.IsNull() ? 0.0f : vb::CSng(value); };
        high = price(today->high);
        low = price(today->low);
        close = price(today->close);
        demand = (high + low + 2 * close) / 4;
    }
    const float result = static_cast<float>(vb::Round(p + 2.0 / (1 + n) * (static_cast<double>(demand) - p), 5));
    if (result == 0) {
        const std::string demand_lines =
            today ? LogLines({"　中繼價格需求指數 = ( 最高價 + 最低價 + 2 * 收盤價 )/4",
                              fmt::format("　                 = ( {} + {} + 2 * {} )/4", SingleNumber(high),
                                          SingleNumber(low), SingleNumber(close))})
                  : std::string();
        foundation::Sub_IndexLogBlock(
            "GFun_回傳EMA值",
            LogLines({fmt::format("input=日期({})、週期({})、代號({})", day, n, series.code()), demand_lines,
                      "　結果EMA值 = Round(前一筆.EMA + (2 / (1 + 週期)) * (價格需求指數 - 前一筆.EMA), 5)",
                      fmt::format("　          = Round({} + (2 / (1 + {})) * ({} - {}), 5)", SingleNumber(p), n,
                                  SingleNumber(demand), SingleNumber(p)),
                      "　          = " + SingleNumber(result), std::string(kCalculatorRule)}));
    }
    return result;
}

float GFun_回傳EMA值(const std::string& table, const std::string& day, const std::string& code, int n) {
    return GFun_回傳EMA值(StoredSeries(table, code, day), day, n);
}

float GFunSingle_CalcMACD(const StoredSeries& series, const std::string& day, float dif, int n) {
    if (!series.read()) return 0;
    const SeriesRow* previous = series.Before(day);
    const double p = static_cast<float>(NumberValue(previous ? previous->macd : vb::Variant()));
    return static_cast<float>(vb::Round(p + 2.0 / (n + 1) * (dif - p), 3));
}

float GFunSingle_CalcMACD(const std::string& table, const std::string& day, const std::string& code, float dif, int n) {
    return GFunSingle_CalcMACD(StoredSeries(table, code, day), day, dif, n);
}

float GFun_回傳BETA值(const StoredSeries& series, const std::string& day, const std::string& base_date,
                      float excess_change) {
    if (!series.read()) return 0;
    const std::span<const SeriesRow> window = Newest(series.Between(base_date, day), kBetaDays);
    std::vector<ReturnRow> rows;
    double mean_x = 0, mean_m = 0;
    double cov = 0, var = 0;
    float beta = 0;
    if (!window.empty()) {
        // The day's own market return is not stored yet: it is the day's change less its excess change.
        // Earlier days without a market return (no market quote that day) are left out of the window.
        for (auto row = window.rbegin(); row != window.rend(); ++row) {
            const bool newest = row == window.rbegin();
            const vb::Variant& x = row->index_return;
            const vb::Variant& m = row->market_return;
            if (x.IsNull() || (!newest && m.IsNull())) continue;
            rows.push_back({vb::CDbl(x), newest ? vb::CDbl(x) - excess_change : vb::CDbl(m)});
        }
        mean_x = Average(window, &SeriesRow::index_return);
        mean_m = Average(window, &SeriesRow::market_return);
        if (rows.size() >= 2) {
            cov = GFunDbl_Covariance(rows, mean_m, mean_x);
            var = GFunDbl_Variance(rows);
            if (cov != 0 && var != 0) beta = static_cast<float>(cov / var);
        }
    }
    // The working lines are written only for a result that goes to the index log.
    if (beta == 0) {
        std::string body = fmt::format("input=日期({})、基準日({})、代號({})、今日相對大盤漲跌幅({})", day, base_date,
                                       series.code(), SingleNumber(excess_change));
        if (!rows.empty())
            body += "\r\n" + LogLines({"　中繼.最新一日個股報酬 = " + DoubleNumber(rows.front().x),
                                       "　中繼.最新一日大盤報酬 = " + DoubleNumber(rows.front().m),
                                       "　中繼.計算個股報酬平均 = " + DoubleNumber(mean_x),
                                       "　中繼.計算大盤報酬平均 = " + DoubleNumber(mean_m)});
        body += "\r\n" + LogLines({"　中繼.協方差=" + DoubleNumber(cov), "　中繼.方差=" + DoubleNumber(var),
                                   "　結果BETA值 = 協方差 / 方差",
                                   "　           = " + DoubleNumber(cov) + " / " + DoubleNumber(var),
                                   "　           = " + SingleNumber(beta), std::string(kCalculatorRule)});
        foundation::Sub_IndexLogBlock("GFun_回傳BETA值", body);
    }
    return beta;
}

float GFun_回傳BETA值(const std::string& table, const std::string& day, const std::string& base_date,
                      const std::string& code, float excess_change) {
    return GFun_回傳BETA值(StoredSeries(table, code, day), day, base_date, excess_change);
}

double GFunDbl_Covariance(const std::vector<ReturnRow>& rows, double mean_m, double mean_x) {
    if (rows.size() < 2) return 0;
    double sum = 0;
    for (const ReturnRow& row : rows) sum += (row.m - mean_m) * (row.x - mean_x);
    return sum / static_cast<double>(rows.size() - 1);
}

double GFunDbl_Variance(const std::vector<ReturnRow>& rows) {
    if (rows.size() < 2) return 0;
    double sum = 0, squares = 0;
    for (const ReturnRow& row : rows) {
        sum += row.m;
        squares += row.m * row.m;
    }
    const double count = static_cast<double>(rows.size());
    return (squares - sum * sum / count) / (count - 1);
}

float GFunSingle_StdDev240(const StoredSeries& series, const std::string& day, const std::string& base_date) {
    if (!series.read()) return 0;
    const std::span<const SeriesRow> window = Newest(series.Between(base_date, day), kDeviationDays);
    // STDEV over CAST([漲幅(%)] AS decimal(32,6)): each change as that decimal read back as a double, taken
    // newest first, then ROUND(…, 3); the leading number of the result's text, as a statement's value is read.
    tsql::RunningSpread spread{};
    for (auto row = window.rbegin(); row != window.rend(); ++row) {
        if (row->index_return_decimal) spread.Add(*row->index_return_decimal);
    }
    if (!spread.HasVariance(true)) return 0;
    return static_cast<float>(NumberValue(vb::Variant(tsql::RoundFloat(std::sqrt(spread.Variance(true)), 3, false))));
}

float GFunSingle_StdDev240(const std::string& table, const std::string& day, const std::string& base_date,
                           const std::string& code) {
    return GFunSingle_StdDev240(StoredSeries(table, code, day), day, base_date);
}

}  // namespace qv::indexes
