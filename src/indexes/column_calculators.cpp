#include "indexes/column_calculators.h"

#include <fmt/format.h>

#include <span>

#include "catalogue/catalogue_state.h"
#include "catalogue/well_known_views.h"
#include "foundation/index_log.h"
#include "foundation/sql_text.h"
#include "indexes/computed_values.h"
#include "indexes/market_days.h"
#include "indexes/series_values.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::indexes {

std::string funStr回傳日指數漲幅(const StoredSeries& series, const std::string& day, std::string& n) {
    n = std::to_string(static_cast<long long>(vb::CLng(NumberOf(n))) + 1);
    const std::string& code = series.code();
    std::string newest = "null", oldest = "null", result = "null", returned;
    const std::span<const SeriesRow> rows = series.read()
                                                ? series.Newest(day, static_cast<std::size_t>(vb::CLng(NumberOf(n))))
                                                : std::span<const SeriesRow>();
    if (!rows.empty()) {
        newest = FieldValue(rows.back().close);
        oldest = FieldValue(rows.front().close);
        if (NumberOf(oldest) == 0 || newest == "null") return "null";
        result = DoubleNumber(vb::Round((NumberOf(newest) / NumberOf(oldest) - 1) * 100, 2));
        returned = result;
    }
    if (result == "null" || newest == "null" || oldest == "null" || newest == "0" || oldest == "0") {
        foundation::Sub_IndexLogBlock(
            "funStr回傳日指數漲幅",
            LogLines({"funStr回傳日指數漲幅", fmt::format("input=日期({})、天數({})、代號({})", day, n, code),
                      "Round((最近一筆.收盤價 / 最遠一筆.收盤價-1)*100,2)",
                      fmt::format("Round(({} / {}-1)*100,2)", newest, oldest), std::string(kCalculatorRule),
                      "　## 計算漲幅=" + result}));
    }
    return returned;
}

std::string funStr回傳日指數漲幅(const std::string& table, const std::string& day, std::string& n,
                                 const std::string& code) {
    return funStr回傳日指數漲幅(StoredSeries(table, code, day), day, n);
}

std::string FunStr_IndexTurnoverShare(const MarketDays& market, const StoredSeries& series, const std::string& day) {
    if (!market.read()) return "";
    const vb::Variant sum = market.Turnover(day);
    const std::string total = sum.IsNull() ? "null" : DoubleNumber(vb::Round(vb::CDbl(sum) / 1000, 0));
    if (NumberOf(total) == 0) return "null";
    const SeriesRow* index = series.read() ? series.At(day) : nullptr;
    if (!index) return "";
    if (index->turnover.IsNull()) return "null";
    return DoubleNumber(vb::Round(vb::CDbl(index->turnover) / NumberOf(total) * 100, 2));
}

std::string FunStr_IndexTurnoverShare(const std::string& table, const std::string& day, const std::string& code) {
    return FunStr_IndexTurnoverShare(MarketDays(day, day), StoredSeries(table, code, day, true), day);
}

std::string FunStr_IndexExcessChange(const MarketDays& market, const StoredSeries& series, const std::string& day) {
    const vb::Variant* market_change = market.read() ? market.MarketChange(day) : nullptr;
    const SeriesRow* row = series.read() ? series.At(day) : nullptr;
    const std::string market_text = market_change ? FieldValue(*market_change) : "null";
    const std::string index_text = row ? FieldValue(row->index_return) : "null";
    if (market_text == "null" || index_text == "null") return "null";
    return DoubleNumber(NumberOf(index_text) - NumberOf(market_text));
}

std::string FunStr_IndexExcessChange(const std::string& table, const std::string& day, const std::string& code) {
    return FunStr_IndexExcessChange(MarketDays(day, day), StoredSeries(table, code, day), day);
}

void GSub_LogIndexCompilationRawData(const IndexCompileDef& def, const std::string& table, const std::string& day) {
    const std::string c = foundation::SqlTextValue(def.Code);
    const std::string& quotes = catalogue::Catalogue().DailyQuoteView;
    foundation::Sub_IndexLogBlock("******指數彙編原始資料留存******", "項目：日指數彙編、欲計算編號：" + def.Code);
    foundation::Sub_IndexLogQuery("指數彙編基本資料",
                                  "select * from " + catalogue::Views().View_A062 + " where 條件編號='" + c + "'");
    foundation::Sub_IndexLogQuery(
        "近2筆日指數彙編表_全欄位",
        fmt::format("SELECT TOP 2 * FROM {} WHERE 日期<='{}' AND 代號='{}' ORDER BY 日期 DESC", table, day, c));
    foundation::Sub_IndexLogQuery(
        "近25筆日指數彙編表_收盤價",
        fmt::format("SELECT TOP 25 日期,收盤價 FROM {} WHERE 日期<='{}' AND 代號='{}' ORDER BY 日期 DESC", table, day,
                    c));
    foundation::Sub_IndexLogQuery(
        "近2筆日收盤表_成交金額與漲幅",
        fmt::format("SELECT [日期],[股票代號],[成交金額(千)],[漲幅(%)] FROM {} WHERE 日期 ='{}' "
                    "AND 股票代號 IN ('TWA00','TWC00')",
                    quotes, day));
    foundation::Sub_IndexLogQuery(
        "當日指數成分群日收盤表_多欄位",
        fmt::format(
            "SELECT "
            "日期,股票代號,開盤價,最高價,最低價,收盤價,[漲幅(%)],[總市值(億)],[成交金額(千)],成交量,[股本(百萬)] "
            "From {} with (nolock) where 日期 = '{}' and 股票代號 in ({})",
            quotes, day, def.Members));
}

}  // namespace qv::indexes
