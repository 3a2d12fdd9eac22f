#include "indexes/indicator_calculators.h"

#include <fmt/format.h>

#include "foundation/index_log.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "indexes/period_ranges.h"
#include "indexes/returns_window.h"
#include "indexes/series_values.h"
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

}  // namespace

float GFun_回傳N日漲跌數平均(const std::string& table, const std::string& day, const std::string& code, int n,
                             const std::string& kind) {
    if (n == 0) return 0;
    const std::string c = foundation::SqlTextValue(code);
    const FirstField previous = ReadFirstField(fmt::format("SELECT TOP 1 ISNULL([{}{}數平均],0) AS 回傳值 FROM {} "
                                                           "WHERE 日期 <'{}' AND 代號='{}' ORDER BY 日期 DESC",
                                                           n, kind, table, day, c),
                                               "錯誤'111'：");
    if (!previous.ok) return 0;
    const FirstField change = ReadFirstField(
        fmt::format("SELECT ISNULL([漲跌],0) AS 回傳值 FROM {} WHERE [日期]='{}' AND [代號] ='{}'", table, day, c),
        "錯誤'112'：");
    if (!change.ok) return 0;
    const float p = static_cast<float>(NumberValue(previous));
    const float v = Move(static_cast<float>(NumberValue(change)), kind);
    const float result = AverageWithMove(p, n, v);
    if (result == 0) {
        foundation::Sub_IndexLogBlock(
            "GFun_回傳N日漲跌數平均",
            LogLines({fmt::format("input=日期({})、天數({})、代號({})、漲跌({})", day, n, code, kind),
                      "　結果N日漲跌數平均 = (前一日漲跌數平均 * (天數 - 1) + 當日漲跌) / 天數",
                      fmt::format("　                    = ({} * ({} - 1) + {}) / {}", SingleNumber(p), n,
                                  SingleNumber(v), n),
                      "　                    = " + SingleNumber(result), std::string(kCalculatorRule)}));
    }
    return result;
}

float GFunSingle_CalcRSI(float up, float down) {
    if (up == 0 || down == 0) return 0;
    return static_cast<float>(vb::Round(100 - 100 / (static_cast<double>(up) / down + 1), 2));
}

float GFun_回傳週漲跌數平均(const std::string& table, const std::string& day, const std::string& code, int n,
                            const std::string& kind) {
    if (n == 0) return 0;
    const std::string c = foundation::SqlTextValue(code);
    const std::string monday = WeekMonday(day);
    const FirstField previous = ReadFirstField(fmt::format("SELECT TOP 1 ISNULL(週{}{}數平均,0) AS 回傳值 FROM {} "
                                                           "WHERE 代號='{}' AND 日期 <'{}' ORDER BY 日期 DESC",
                                                           n, kind, table, c, monday),
                                               "錯誤'115'：");
    if (!previous.ok) return 0;
    const FirstField change = ReadFirstField(
        fmt::format("SELECT ((SELECT [收盤價]   FROM {0} WHERE 代號='{1}' AND 日期 = '{2}') - (SELECT TOP 1 "
                    "[收盤價]   FROM {0} WHERE 代號='{1}' AND 日期 < '{3}' ORDER BY 日期 DESC) ) AS 收盤價",
                    table, c, day, monday),
        "錯誤'116'：");
    if (!change.ok) return 0;
    const float p = static_cast<float>(NumberValue(previous));
    const float v = Move(static_cast<float>(NumberValue(change)), kind);
    const float result = AverageWithMove(p, n, v);
    if (result == 0) {
        foundation::Sub_IndexLogBlock(
            "GFun_回傳週漲跌數平均",
            LogLines(
                {fmt::format("input=日期({})、週數({})、代號({})、漲跌({})", day, n, code, kind),
                 "　結果週漲跌數平均 = (前一週漲跌數平均 * (週數 - 1) + 當週漲跌) / 週數",
                 fmt::format("　                 = ({} * ({} - 1) + {}) / {}", SingleNumber(p), n, SingleNumber(v), n),
                 "　                 = " + SingleNumber(result), std::string(kCalculatorRule)}));
    }
    return result;
}

float GFun_回傳EMA值(const std::string& table, const std::string& day, const std::string& code, int n) {
    const std::string c = foundation::SqlTextValue(code);
    const FirstField previous = ReadFirstField(
        fmt::format("SELECT TOP 1 EMA{:02d} AS 回傳值 FROM {} WHERE 日期<'{}' AND 代號='{}' ORDER BY 日期 DESC", n,
                    table, day, c),
        "錯誤'117-1'：");
    if (!previous.ok) return 0;
    const float p = static_cast<float>(NumberValue(previous));
    ado::RecordsetPtr prices = foundation::FunRs_Execute(
        fmt::format("SELECT IsNull([最高價],0) AS 最高價, IsNull([最低價],0) as 最低價,IsNull([收盤價],0) as 收盤價 "
                    "FROM {} WHERE 日期='{}' AND 代號='{}'",
                    table, day, c),
        "錯誤'117-2'：");
    if (!foundation::QueryRunner().QueryOk) return 0;
    float high = 0, low = 0, close = 0, demand = 0;
    const bool found = prices && !prices->Eof();
    if (found) {
        high = vb::CSng(prices->Fields("最高價").Value());
        low = vb::CSng(prices->Fields("最低價").Value());
        close = vb::CSng(prices->Fields("收盤價").Value());
        demand = (high + low + 2 * close) / 4;
    }
    foundation::Sub_CloseRecordset(prices);
    const float result = static_cast<float>(vb::Round(p + 2.0 / (1 + n) * (static_cast<double>(demand) - p), 5));
    if (result == 0) {
        const std::string demand_lines =
            found ? LogLines({"　中繼價格需求指數 = ( 最高價 + 最低價 + 2 * 收盤價 )/4",
                              fmt::format("　                 = ( {} + {} + 2 * {} )/4", SingleNumber(high),
                                          SingleNumber(low), SingleNumber(close))})
                  : std::string();
        foundation::Sub_IndexLogBlock(
            "GFun_回傳EMA值",
            LogLines({fmt::format("input=日期({})、週期({})、代號({})", day, n, code), demand_lines,
                      "　結果EMA值 = Round(前一筆.EMA + (2 / (1 + 週期)) * (價格需求指數 - 前一筆.EMA), 5)",
                      fmt::format("　          = Round({} + (2 / (1 + {})) * ({} - {}), 5)", SingleNumber(p), n,
                                  SingleNumber(demand), SingleNumber(p)),
                      "　          = " + SingleNumber(result), std::string(kCalculatorRule)}));
    }
    return result;
}

float GFunSingle_CalcMACD(const std::string& table, const std::string& day, const std::string& code, float dif, int n) {
    const FirstField previous = ReadFirstField(
        fmt::format("SELECT TOP 1 IsNull(MACD,0) AS 回傳值 FROM {} WHERE 日期<'{}' AND 代號='{}' ORDER BY 日期 DESC",
                    table, day, foundation::SqlTextValue(code)),
        "錯誤'118'：");
    if (!previous.ok) return 0;
    const double p = static_cast<float>(NumberValue(previous));
    return static_cast<float>(vb::Round(p + 2.0 / (n + 1) * (dif - p), 3));
}

float GFun_回傳BETA值(const std::string& table, const std::string& day, const std::string& base_date,
                      const std::string& code, float excess_change) {
    return ReturnsWindow(table, code, base_date, day).Beta(day, excess_change);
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

float GFunSingle_StdDev240(const std::string& table, const std::string& day, const std::string& base_date,
                           const std::string& code) {
    return ReturnsWindow(table, code, base_date, day).StdDev240(day);
}

}  // namespace qv::indexes
