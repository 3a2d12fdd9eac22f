#include "indexes/indicator_pass.h"

#include <fmt/format.h>

#include <functional>

#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "foundation/ui_helpers.h"
#include "foundation/waits.h"
#include "indexes/column_calculators.h"
#include "indexes/computed_values.h"
#include "indexes/indicator_calculators.h"
#include "indexes/kd_calculators.h"
#include "indexes/market_days.h"
#include "indexes/period_ranges.h"
#include "indexes/series_transaction.h"
#include "indexes/series_values.h"
#include "indexes/stored_series.h"
#include "platform/ui/controls.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"
#include "qvlink/errors.h"

namespace qv::indexes {
namespace {

bool Missing(const std::string& text) {
    return text.empty() || text == "null";
}

// The turnover share is computed for a fixed sample (face "H", or no face), whose table has the turnover.
bool WithTurnover(const IndexCompileDef& def) {
    return def.Face == "H" || def.Face.empty();
}

// The decimal texts the UPDATE writes for the day's numbers: each made once, for the UPDATE and for the
// row the pass keeps.
struct NumberTexts {
    std::string k, d, week_k, week_d, rsi, week_rsi, dif, macd, beta, deviation;
    std::string up10, down10, week_up10, week_down10, ema12, ema26;
};

NumberTexts TextsOf(const IndicatorValues& v) {
    return {SingleNumber(v.k),         SingleNumber(v.d),           SingleNumber(v.week_k), SingleNumber(v.week_d),
            SingleNumber(v.rsi),       SingleNumber(v.week_rsi),    SingleNumber(v.dif),    SingleNumber(v.macd),
            SingleNumber(v.beta),      SingleNumber(v.deviation),   SingleNumber(v.up10),   SingleNumber(v.down10),
            SingleNumber(v.week_up10), SingleNumber(v.week_down10), SingleNumber(v.ema12),  SingleNumber(v.ema26)};
}

// A number as its column holds it once the UPDATE has written its decimal text (a zero as 0, whatever its sign).
vb::Variant Stored(const std::string& text) {
    const double number = NumberOf(text);
    return vb::Variant(number == 0 ? 0.0 : number);
}

// The day's row as the UPDATE that wrote `v` (its numbers as `t`) leaves it: the indicator columns the
// calculators read afterwards, and the market return, the day's change less the excess change now stored (a
// missing excess change leaves its column, and so the market return, as it was).
void KeepWritten(SeriesRow& row, const IndicatorValues& v, const NumberTexts& t) {
    row.k = Stored(t.k);
    row.d = Stored(t.d);
    row.week_k = Stored(t.week_k);
    row.week_d = Stored(t.week_d);
    row.up10 = Stored(t.up10);
    row.down10 = Stored(t.down10);
    row.week_up10 = Stored(t.week_up10);
    row.week_down10 = Stored(t.week_down10);
    row.ema12 = Stored(t.ema12);
    row.ema26 = Stored(t.ema26);
    row.macd = Stored(t.macd);
    if (!Missing(v.excess_change)) {
        row.market_return = row.index_return.IsNull()
                                ? vb::Variant::Null()
                                : vb::Variant(vb::CDbl(row.index_return) - NumberOf(v.excess_change));
    }
}

std::string UpdateText(const std::string& table, const std::string& day, const std::string& code,
                       const IndicatorValues& v, const NumberTexts& t) {
    std::string set;
    const auto number = [&set](std::string_view piece, const std::string& value) {
        set += std::string(piece) + value + ",";
    };
    const auto text = [&set](std::string_view piece, const std::string& value) {
        if (!Missing(value)) set += std::string(piece) + value + ",";
    };
    number("[K(9)]=", t.k);
    number("[D(9)]=", t.d);
    number("[週K(9)]=", t.week_k);
    number("[週D(9)] = ", t.week_d);
    text("[週漲幅(%)] = ", v.week_change);
    text("[月漲幅(%)] = ", v.month_change);
    number("[RSI(10)] = ", t.rsi);
    number("[週RSI(10)] = ", t.week_rsi);
    number("[DIF] = ", t.dif);
    number("[MACD] = ", t.macd);
    number("[Beta係數] = ", t.beta);
    number("[標準差(240)] = ", t.deviation);
    number("[10漲數平均] = ", t.up10);
    number("[10跌數平均] = ", t.down10);
    number("[週10漲數平均] = ", t.week_up10);
    number("[週10跌數平均] = ", t.week_down10);
    number("[EMA12] = ", t.ema12);
    number("[EMA26] = ", t.ema26);
    text("[成交值比重(%)] = ", v.turnover_share);
    text("[相對大盤漲跌幅(%)] = ", v.excess_change);
    set.pop_back();
    return "update " + table + " set " + set + " WHERE (日期 = '" + day + "') and 代號='" +
           foundation::SqlTextValue(code) + "' ";
}

bool NeedsDump(const IndicatorValues& v) {
    if (Missing(v.week_change) || Missing(v.month_change) || Missing(v.turnover_share) || Missing(v.excess_change))
        return true;
    for (float value : {v.rsi, v.week_rsi, v.dif, v.macd, v.beta, v.deviation, v.up10, v.down10, v.week_up10,
                        v.week_down10, v.ema12, v.ema26})
        if (value == 0) return true;
    return false;
}

}  // namespace

std::string IndicatorUpdateText(const std::string& table, const std::string& day, const std::string& code,
                                const IndicatorValues& v) {
    return UpdateText(table, day, code, v, TextsOf(v));
}

namespace {

// Runs one step of the indicators; a raised error skips it and is remembered for the dump.
void Step(bool& raised, const std::function<void()>& step) {
    try {
        step();
    } catch (const vb::Error&) {
        raised = true;
    }
}

}  // namespace

bool ComputeIndicators(const IndexCompileDef& def, const std::string& table, const std::string& d, IndicatorValues& v) {
    return ComputeIndicators(def, StoredSeries(table, def.Code, d, WithTurnover(def)), MarketDays(d, d), d, v);
}

bool ComputeIndicators(const IndexCompileDef& def, const StoredSeries& series, const MarketDays& market,
                       const std::string& d, IndicatorValues& v) {
    v.k = GFunSingle_計算K值(series, "日", "[K(9)]", 9, d);
    v.d = GFunSingle_計算D值(series, "日", "[D(9)]", v.k, d);
    v.week_k = GFunSingle_計算K值(series, "週", "[週K(9)]", 9, d);
    v.week_d = GFunSingle_計算D值(series, "週", "[週D(9)]", v.week_k, d);
    std::string rows = "5";
    v.week_change = funStr回傳日指數漲幅(series, d, rows);
    rows = "20";
    v.month_change = funStr回傳日指數漲幅(series, d, rows);
    if (WithTurnover(def)) v.turnover_share = FunStr_IndexTurnoverShare(market, series, d);
    v.excess_change = FunStr_IndexExcessChange(market, series, d);

    bool raised = false;
    Step(raised, [&] {
        v.down10 = GFun_回傳N日漲跌數平均(series, d, 10, "跌");
        v.up10 = GFun_回傳N日漲跌數平均(series, d, 10, "漲");
        v.rsi = GFunSingle_CalcRSI(v.up10, v.down10);
    });
    Step(raised, [&] {
        if (SundayBetween(def.BaseDate, d)) {
            v.week_down10 = GFun_回傳週漲跌數平均(series, d, 10, "跌");
            v.week_up10 = GFun_回傳週漲跌數平均(series, d, 10, "漲");
            v.week_rsi = GFunSingle_CalcRSI(v.week_up10, v.week_down10);
        } else {
            v.week_down10 = v.week_up10 = v.week_rsi = 0;
        }
    });
    Step(raised, [&] {
        v.ema12 = GFun_回傳EMA值(series, d, 12);
        v.ema26 = GFun_回傳EMA值(series, d, 26);
    });
    Step(raised, [&] { v.dif = static_cast<float>(vb::Round(static_cast<double>(v.ema12) - v.ema26, 3)); });
    Step(raised, [&] { v.macd = GFunSingle_CalcMACD(series, d, v.dif, 9); });
    Step(raised, [&] { v.beta = GFun_回傳BETA值(series, d, def.BaseDate, vb::CSng(vb::Variant(v.excess_change))); });
    Step(raised, [&] { v.deviation = GFunSingle_StdDev240(series, d, def.BaseDate); });
    return raised;
}

bool IndicatorPass(const IndexCompileDef& def, const std::string& table, const std::vector<std::string>& dates,
                   ui::ProgressBar& bar, ui::Control& label) {
    IndicatorValues v;
    if (dates.empty()) return true;
    StoredSeries series(table, def.Code, dates.back(), WithTurnover(def));
    const MarketDays market(dates.front(), dates.back());
    // The days' UPDATEs commit together, once, instead of one commit a day; a pass that stops early
    // (a failed UPDATE, a raised error) still commits the days it wrote, which keep their values.
    SeriesTransaction transaction(SeriesTransaction::EarlyEnd::Commit);
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const std::string& d = dates[i];
        foundation::Sub_ErrorLog("計算" + d + "的技術指標");
        if (ComputeIndicators(def, series, market, d, v)) GSub_LogIndexCompilationRawData(def, table, d);
        const NumberTexts texts = TextsOf(v);
        foundation::FunRs_Execute(UpdateText(table, d, def.Code, v, texts), "錯誤'516'：");
        if (!foundation::QueryRunner().QueryOk) return false;
        if (const SeriesRow* written = series.At(d)) {
            SeriesRow row = *written;
            KeepWritten(row, v, texts);
            series.Replace(std::move(row));
        }
        if (NeedsDump(v)) GSub_LogIndexCompilationRawData(def, table, d);
        foundation::Sub_StepProgressBar(bar);
        if (i != 0 && i % 1000 == 0) foundation::GSub_WaitWithProgress(15, label);
    }
    transaction.Commit();
    if (dates.size() >= 3) foundation::Sub_ErrorLog("第二階段(技術指標)結束計算");
    return true;
}

std::string IndexSeriesSelect(const IndexCompileDef& def, const std::string& table, const std::string& from_date,
                              const std::string& to_date, int row_count) {
    std::string sql = !from_date.empty() && !to_date.empty() ? "SELECT top 100 percent "
                                                             : "SELECT top " + std::to_string(row_count) + " ";
    sql += " 日期,開盤價,最高價,最低價,收盤價,漲跌,[漲幅(%)]";
    if (def.Face == "H" || def.Face.empty()) sql += " ,[成交金額(百萬)],成交張數,[總市值(百萬)],[股本(百萬)]";
    sql += def.Face == "O" ? ",[符合檔數],[符合代號]" : ",[成交值比重(%)]";
    sql +=
        ",[週漲幅(%)],[月漲幅(%)],[相對大盤漲跌幅(%)],[K(9)],[D(9)],[週K(9)],[週D(9)],[RSI(10)],[週RSI(10)],[DIF],"
        "[MACD],[Beta係數],[標準差(240)]";
    sql += " From [" + table + "] where 代號='" + foundation::SqlTextValue(def.Code) + "' ";
    if (!from_date.empty()) sql += " AND (日期 >= '" + from_date + "') ";
    if (!to_date.empty()) sql += " AND (日期 <= '" + to_date + "') ";
    return sql + " ORDER BY 日期 desc";
}

}  // namespace qv::indexes
