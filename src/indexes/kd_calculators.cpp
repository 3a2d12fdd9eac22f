#include "indexes/kd_calculators.h"

#include <fmt/format.h>

#include <optional>
#include <span>

#include "foundation/index_log.h"
#include "indexes/period_ranges.h"
#include "indexes/series_values.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::indexes {
namespace {

// The column's value on the row before the day (daily) or on the last row before the day's week
// (weekly). None when there is no such row or it holds Null: a Null left by a day that got no
// indicators starts the value afresh, as on a first day.
struct Previous {
    std::optional<float> value;
    bool was_null = false;
};

Previous PreviousValue(const StoredSeries& series, const std::string& kind, vb::Variant SeriesRow::*column,
                       const std::string& day) {
    const SeriesRow* row = series.Before(kind == "週" ? WeekMonday(day) : day);
    Previous previous;
    if (row) {
        const vb::Variant& value = (*row).*column;
        if (value.IsNull()) {
            previous.was_null = true;
        } else {
            previous.value = vb::CSng(value);
        }
    }
    return previous;
}

// The stored column named by its bracketed name, as the calculators are told it.
vb::Variant SeriesRow::*Column(const std::string& column) {
    if (column == "[K(9)]") return &SeriesRow::k;
    if (column == "[D(9)]") return &SeriesRow::d;
    if (column == "[週K(9)]") return &SeriesRow::week_k;
    if (column == "[週D(9)]") return &SeriesRow::week_d;
    vb::Raise(5);
}

// The rows the range of a K value covers: the newest n up to the day, or for "週" the days from the
// Monday eight weeks before the day's week up to the day.
std::span<const SeriesRow> RangeRows(const StoredSeries& series, const std::string& kind, int n,
                                     const std::string& day) {
    if (kind == "週") return series.Between(PeriodWindowStart(day, kind), day);
    return series.Newest(day, static_cast<std::size_t>(n));
}

// The leading number of MAX (`highest`) or MIN of a price over the rows, as the statement's value reads.
float Extreme(std::span<const SeriesRow> rows, vb::Variant SeriesRow::*price, bool highest) {
    std::optional<double> extreme;
    for (const SeriesRow& row : rows) {
        const vb::Variant& value = row.*price;
        if (value.IsNull()) continue;
        const double x = vb::CDbl(value);
        if (!extreme || (highest ? x > *extreme : x < *extreme)) extreme = x;
    }
    return static_cast<float>(NumberValue(extreme ? vb::Variant(*extreme) : vb::Variant::Null()));
}

float Clamped(float value) {
    if (value > 100) return 100;
    if (value < 0) return 0;
    return value;
}

bool Logged(float result) {
    return result == 50 || result == 100 || result == 0;
}

std::string NullLine(const Previous& previous, const std::string& column) {
    return previous.was_null ? "\r\n　前一筆" + column + "為NULL，視為無前一筆" : std::string();
}

}  // namespace

float GFunSingle_計算K值(const StoredSeries& series, const std::string& kind, const std::string& column, int n,
                         const std::string& day) {
    if (!series.read()) vb::Raise(91);
    const std::string& code = series.code();
    const SeriesRow* today = series.At(day);
    const float close = static_cast<float>(NumberValue(today ? today->close : vb::Variant()));
    const std::span<const SeriesRow> range = RangeRows(series, kind, n, day);
    const float high = Extreme(range, &SeriesRow::high, true);
    const float low = Extreme(range, &SeriesRow::low, false);
    float result = 50;
    // The log lines are written only for a result that is logged: most days are not.
    std::optional<float> rsv;
    Previous previous;
    if (high - low != 0 && close != 0 && high != 0 && low != 0) {
        rsv = (close - low) / (high - low) * 100;
        previous = PreviousValue(series, kind, Column(column), day);
        if (previous.value) result = Clamped(static_cast<float>(vb::Round((2.0 * *previous.value + *rsv) / 3, 2)));
    }
    if (Logged(result)) {
        std::string body =
            fmt::format("input=日期({})、天數({})、代號({})、K值種類({})、K值欄位({})", day, n, code, kind, column);
        if (rsv)
            body += "\r\n" + LogLines({"　中繼RSV = (收盤價 - 最低價) / (最高價 - 最低價) * 100",
                                       fmt::format("　        = ({} - {}) / ({} - {}) * 100", SingleNumber(close),
                                                   SingleNumber(low), SingleNumber(high), SingleNumber(low))});
        if (previous.value)
            body += "\r\n" + LogLines({"　中繼K值 = Round(((2 * 基準日.K值) + 中繼RSV) / 3, 2)",
                                       fmt::format("　        = Round(((2 * {}) + {}) / 3, 2)",
                                                   SingleNumber(*previous.value), SingleNumber(*rsv))});
        body += NullLine(previous, column);
        body += "\r\n" + LogLines({"　結果K值 = 預設-1、最大100、最小0", "　        = " + SingleNumber(result),
                                   std::string(kCalculatorRule)});
        foundation::Sub_IndexLogBlock("GFunSingle_計算K值", body);
    }
    return result;
}

float GFunSingle_計算K值(const std::string& table, const std::string& kind, const std::string& column, int n,
                         const std::string& day, const std::string& code) {
    return GFunSingle_計算K值(StoredSeries(table, code, day), kind, column, n, day);
}

float GFunSingle_計算D值(const StoredSeries& series, const std::string& kind, const std::string& column, float k,
                         const std::string& day) {
    if (!series.read()) vb::Raise(91);
    const std::string& code = series.code();
    const Previous previous = PreviousValue(series, kind, Column(column), day);
    float result = 50;
    if (previous.value) result = Clamped(static_cast<float>(vb::Round((2.0 * *previous.value + k) / 3, 2)));
    if (Logged(result)) {
        std::string body = fmt::format("input=日期({})、代號({})、D值種類({})、D值欄位({})、K9({})", day, code, kind,
                                       column, SingleNumber(k));
        if (previous.value)
            body += "\r\n" + LogLines({"　中繼D值 = Round(((2 * Val( 上一筆D值 )) + K值) / 3, 2)",
                                       fmt::format("　        = Round(((2 * Val( {} )) + {}) / 3, 2)",
                                                   SingleNumber(*previous.value), SingleNumber(k))});
        body += NullLine(previous, column);
        body += "\r\n" + LogLines({"　結果D值 = 預設-1、最大100、最小0", "　        = " + SingleNumber(result),
                                   std::string(kCalculatorRule)});
        foundation::Sub_IndexLogBlock("GFunSingle_計算D值", body);
    }
    return result;
}

float GFunSingle_計算D值(const std::string& table, const std::string& kind, const std::string& column, float k,
                         const std::string& day, const std::string& code) {
    return GFunSingle_計算D值(StoredSeries(table, code, day), kind, column, k, day);
}

}  // namespace qv::indexes
