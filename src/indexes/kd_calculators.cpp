#include "indexes/kd_calculators.h"

#include <fmt/format.h>

#include <optional>

#include "foundation/index_log.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "indexes/period_ranges.h"
#include "indexes/series_values.h"
#include "platform/vb/conversions.h"
#include "platform/vb/numbers.h"

namespace qv::indexes {
namespace {

// The number value of a statement that must run: its first field read as a leading number.
float RequiredNumber(const std::string& sql, std::string_view tag) {
    ado::RecordsetPtr recordset = foundation::FunRs_Execute(sql, tag);
    float value = 0;
    if (!Opened(recordset).Eof()) value = static_cast<float>(vb::Val(vb::TextOf(recordset->Fields(0L).Value())));
    foundation::Sub_CloseRecordset(recordset);
    return value;
}

// The column's value on the row before the day (daily) or on the last row before the day's week
// (weekly). None when there is no such row or it holds Null: a Null left by a day that got no
// indicators starts the value afresh, as on a first day.
struct Previous {
    std::optional<float> value;
    bool was_null = false;
};

// The statement of the previous value: the row before the day, or for "週" the last row before the
// day's week; `spaced` gives the K calculator's spacing of the weekly statement.
std::string PreviousSql(const std::string& table, const std::string& kind, const std::string& column,
                        const std::string& day, const std::string& code, bool spaced) {
    if (kind != "週") {
        return fmt::format("select top 1 {} from {} where 日期<'{}' and 代號='{}' order by 日期 desc ", column, table,
                           day, code);
    }
    return fmt::format(
        fmt::runtime(spaced ? "SELECT {1} FROM {0}  WHERE  (日期 = (SELECT TOP 1 日期 FROM {0} WHERE  日期<'{2}'  and "
                              "代號='{3}' ORDER BY 日期 desc))  and 代號='{3}'"
                            : "SELECT {1} FROM {0}  WHERE  (日期 = (SELECT TOP 1 日期 FROM {0} WHERE 日期<'{2}' and "
                              "代號='{3}' ORDER BY 日期 desc))  and 代號='{3}' "),
        table, column, WeekMonday(day), code);
}

Previous PreviousValue(const std::string& sql, std::string_view tag) {
    ado::RecordsetPtr recordset = foundation::FunRs_Execute(sql, tag);
    Previous previous;
    if (!Opened(recordset).Eof()) {
        const vb::Variant& value = recordset->Fields(0L).Value();
        if (value.IsNull()) {
            previous.was_null = true;
        } else {
            previous.value = vb::CSng(value);
        }
    }
    foundation::Sub_CloseRecordset(recordset);
    return previous;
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

float GFunSingle_計算K值(const std::string& table, const std::string& kind, const std::string& column, int n,
                         const std::string& day, const std::string& code) {
    const std::string c = foundation::SqlTextValue(code);
    const float close = RequiredNumber(
        fmt::format("select 收盤價 from {} where 日期='{}' and 代號='{}' ", table, day, c), "錯誤'512'：");
    std::string high_sql, low_sql;
    if (kind == "週") {
        const std::string range = GFunStr_PeriodDateRange(day, "週")[0];
        high_sql =
            fmt::format("SELECT MAX(最高價) AS 最高價 FROM  (select 最高價  from {}  where ({}) and 代號='{}' )[1]",
                        table, range, c);
        low_sql = fmt::format("SELECT Min(最低價) AS 最低價 FROM  (select 最低價  from {} where ({}) and 代號='{}')[1]",
                              table, range, c);
    } else {
        high_sql = fmt::format(
            "SELECT MAX(最高價) AS 最高價 FROM (select top {} 最高價  from {} where 日期<='{}' and "
            "代號='{}' order by 日期 desc)[1] ",
            n, table, day, c);
        low_sql = fmt::format(
            "SELECT Min(最低價) AS 最低價 FROM (select top {} 最低價  from {} where 日期<='{}' and "
            "代號='{}' order by 日期 desc)[1] ",
            n, table, day, c);
    }
    const float high = RequiredNumber(high_sql, "錯誤'513'：");
    const float low = RequiredNumber(low_sql, "錯誤'514'：");
    float result = 50;
    std::string rsv_lines, k_lines;
    Previous previous;
    if (high - low != 0 && close != 0 && high != 0 && low != 0) {
        const float rsv = (close - low) / (high - low) * 100;
        rsv_lines = LogLines({"　中繼RSV = (收盤價 - 最低價) / (最高價 - 最低價) * 100",
                              fmt::format("　        = ({} - {}) / ({} - {}) * 100", SingleNumber(close),
                                          SingleNumber(low), SingleNumber(high), SingleNumber(low))});
        previous = PreviousValue(PreviousSql(table, kind, column, day, c, true), "錯誤'515'：");
        if (previous.value) {
            result = Clamped(static_cast<float>(vb::Round((2.0 * *previous.value + rsv) / 3, 2)));
            k_lines = LogLines({"　中繼K值 = Round(((2 * 基準日.K值) + 中繼RSV) / 3, 2)",
                                fmt::format("　        = Round(((2 * {}) + {}) / 3, 2)", SingleNumber(*previous.value),
                                            SingleNumber(rsv))});
        }
    }
    if (Logged(result)) {
        std::string body =
            fmt::format("input=日期({})、天數({})、代號({})、K值種類({})、K值欄位({})", day, n, code, kind, column);
        if (!rsv_lines.empty()) body += "\r\n" + rsv_lines;
        if (!k_lines.empty()) body += "\r\n" + k_lines;
        body += NullLine(previous, column);
        body += "\r\n" + LogLines({"　結果K值 = 預設-1、最大100、最小0", "　        = " + SingleNumber(result),
                                   std::string(kCalculatorRule)});
        foundation::Sub_IndexLogBlock("GFunSingle_計算K值", body);
    }
    return result;
}

float GFunSingle_計算D值(const std::string& table, const std::string& kind, const std::string& column, float k,
                         const std::string& day, const std::string& code) {
    const Previous previous =
        PreviousValue(PreviousSql(table, kind, column, day, foundation::SqlTextValue(code), false), "錯誤'517'：");
    float result = 50;
    std::string d_lines;
    if (previous.value) {
        result = Clamped(static_cast<float>(vb::Round((2.0 * *previous.value + k) / 3, 2)));
        d_lines = LogLines({"　中繼D值 = Round(((2 * Val( 上一筆D值 )) + K值) / 3, 2)",
                            fmt::format("　        = Round(((2 * Val( {} )) + {}) / 3, 2)",
                                        SingleNumber(*previous.value), SingleNumber(k))});
    }
    if (Logged(result)) {
        std::string body = fmt::format("input=日期({})、代號({})、D值種類({})、D值欄位({})、K9({})", day, code, kind,
                                       column, SingleNumber(k));
        if (!d_lines.empty()) body += "\r\n" + d_lines;
        body += NullLine(previous, column);
        body += "\r\n" + LogLines({"　結果D值 = 預設-1、最大100、最小0", "　        = " + SingleNumber(result),
                                   std::string(kCalculatorRule)});
        foundation::Sub_IndexLogBlock("GFunSingle_計算D值", body);
    }
    return result;
}

}  // namespace qv::indexes
