#include "indexes/returns_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "foundation/index_log.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "indexes/indicator_calculators.h"
#include "indexes/series_values.h"
#include "platform/tsql/decimal.h"
#include "platform/tsql/float_statistics.h"
#include "platform/vb/conversions.h"
#include "qvlink/errors.h"

namespace qv::indexes {
namespace {

constexpr std::size_t kBetaDays = 250;
constexpr std::size_t kDeviationDays = 240;
constexpr std::string_view kTag = "錯誤'119'：";

// The database's AVG of a column of the window: its values that are not Null summed newest first, over
// their count; a window without a value has a Null average, which converts to no number (error 94).
template <typename Value>
double Average(std::size_t first, std::size_t last, Value value) {
    double sum = 0;
    long count = 0;
    for (std::size_t i = last; i-- > first;) {
        const vb::Variant& v = value(i);
        if (v.IsNull()) continue;
        sum += vb::CDbl(v);
        ++count;
    }
    if (count == 0) vb::Raise(94);
    return sum / static_cast<double>(count);
}

}  // namespace

ReturnsWindow::ReturnsWindow(std::string table, std::string code, std::string base_date, const std::string& last_day)
    : table_(std::move(table)), code_(std::move(code)), base_date_(std::move(base_date)) {
    ado::RecordsetPtr rows = foundation::FunRs_Execute(
        fmt::format("SELECT 日期,[漲幅(%)],[漲幅(%)]-[相對大盤漲跌幅(%)] FROM {} WHERE 代號='{}' AND 日期 BETWEEN '{}' "
                    "AND '{}' ORDER BY 日期",
                    table_, foundation::SqlTextValue(code_), base_date_, last_day),
        kTag);
    read_ = foundation::QueryRunner().QueryOk && rows && rows->State() == ado::adStateOpen;
    if (read_) {
        for (; !rows->Eof(); rows->MoveNext())
            rows_.push_back({vb::TextOf(rows->Fields(0L).Value()), rows->Fields(1L).Value(), rows->Fields(2L).Value()});
    }
    foundation::Sub_CloseRecordset(rows);
}

void ReturnsWindow::Reread(const std::string& day) {
    if (!read_) return;
    const auto row = std::lower_bound(rows_.begin(), rows_.end(), day,
                                      [](const StoredReturn& r, const std::string& d) { return r.day < d; });
    if (row == rows_.end() || row->day != day) return;
    const FirstField m = ReadFirstField(fmt::format("SELECT [漲幅(%)]-[相對大盤漲跌幅(%)] FROM {} WHERE 代號='{}' AND "
                                                    "日期='{}'",
                                                    table_, foundation::SqlTextValue(code_), day),
                                        kTag);
    // A window that could not be read again gives what a failed window statement gives.
    read_ = m.ok;
    if (m.found) row->m = m.value;
}

std::pair<std::size_t, std::size_t> ReturnsWindow::Newest(const std::string& day, std::size_t size) const {
    const auto upper = std::upper_bound(rows_.begin(), rows_.end(), day,
                                        [](const std::string& d, const StoredReturn& r) { return d < r.day; });
    const auto last = static_cast<std::size_t>(upper - rows_.begin());
    return {last > size ? last - size : 0, last};
}

float ReturnsWindow::Beta(const std::string& day, float excess_change) const {
    if (!read_) return 0;
    const auto [first, last] = Newest(day, kBetaDays);
    std::vector<ReturnRow> returns;
    std::string mean_lines;
    double cov = 0, var = 0;
    float beta = 0;
    if (first != last) {
        // The day's own market return is not stored yet: it is the day's change less its excess change.
        // Earlier days without a market return (no market quote that day) are left out of the window.
        for (std::size_t i = last; i-- > first;) {
            const bool newest = i == last - 1;
            const vb::Variant& x = rows_[i].x;
            const vb::Variant& m = rows_[i].m;
            if (x.IsNull() || (!newest && m.IsNull())) continue;
            returns.push_back({vb::CDbl(x), newest ? vb::CDbl(x) - excess_change : vb::CDbl(m)});
        }
        const double mean_x = Average(first, last, [this](std::size_t i) -> const vb::Variant& { return rows_[i].x; });
        const double mean_m = Average(first, last, [this](std::size_t i) -> const vb::Variant& { return rows_[i].m; });
        if (!returns.empty()) {
            mean_lines = LogLines({"　中繼.最新一日個股報酬 = " + DoubleNumber(returns.front().x),
                                   "　中繼.最新一日大盤報酬 = " + DoubleNumber(returns.front().m),
                                   "　中繼.計算個股報酬平均 = " + DoubleNumber(mean_x),
                                   "　中繼.計算大盤報酬平均 = " + DoubleNumber(mean_m)});
        }
        if (returns.size() >= 2) {
            cov = GFunDbl_Covariance(returns, mean_m, mean_x);
            var = GFunDbl_Variance(returns);
            if (cov != 0 && var != 0) beta = static_cast<float>(cov / var);
        }
    }
    if (beta == 0) {
        std::string body = fmt::format("input=日期({})、基準日({})、代號({})、今日相對大盤漲跌幅({})", day, base_date_,
                                       code_, SingleNumber(excess_change));
        if (!mean_lines.empty()) body += "\r\n" + mean_lines;
        body += "\r\n" + LogLines({"　中繼.協方差=" + DoubleNumber(cov), "　中繼.方差=" + DoubleNumber(var),
                                   "　結果BETA值 = 協方差 / 方差",
                                   "　           = " + DoubleNumber(cov) + " / " + DoubleNumber(var),
                                   "　           = " + SingleNumber(beta), std::string(kCalculatorRule)});
        foundation::Sub_IndexLogBlock("GFun_回傳BETA值", body);
    }
    return beta;
}

float ReturnsWindow::StdDev240(const std::string& day) const {
    if (!read_) return 0;
    const auto [first, last] = Newest(day, kDeviationDays);
    // STDEV over CAST([漲幅(%)] AS decimal(32,6)): each change as that decimal read back as a double, taken
    // newest first, then ROUND(…, 3); the leading number of the result's text, as a statement's value is read.
    const tsql::SqlType as_decimal{tsql::TypeKind::Decimal, 0, 32, 6};
    tsql::RunningSpread spread{};
    for (std::size_t i = last; i-- > first;) {
        if (rows_[i].x.IsNull()) continue;
        spread.Add(tsql::ToDouble(tsql::ExactFromDouble(vb::CDbl(rows_[i].x), as_decimal)));
    }
    FirstField deviation;
    if (spread.HasVariance(true))
        deviation.value = vb::Variant(tsql::RoundFloat(std::sqrt(spread.Variance(true)), 3, false));
    return static_cast<float>(NumberValue(deviation));
}

}  // namespace qv::indexes
