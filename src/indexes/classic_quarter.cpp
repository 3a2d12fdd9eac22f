#include "indexes/classic_quarter.h"

#include <array>

#include "indexes/computed_values.h"
#include "indexes/published_quarter.h"
#include "indexes/sum_statement.h"
#include "qvlink/recordset.h"

namespace qv::indexes {
namespace {

// The names of the quarter's sums, as the sum statement calls them.
constexpr std::array<std::string_view, 37> kItems = {"營業收入淨額",
                                                     "營業毛利",
                                                     "營業費用",
                                                     "營業利益",
                                                     "營業外收入",
                                                     "營業外支出",
                                                     "稅前純益",
                                                     "稅後純益",
                                                     "股本",
                                                     "流動資產",
                                                     "基金及投資",
                                                     "存貨",
                                                     "固定資產",
                                                     "資產總計",
                                                     "流動負債",
                                                     "長期負債",
                                                     "負債總計",
                                                     "資本公積",
                                                     "股東權益",
                                                     "營業活動現金流量",
                                                     "投資活動現金流量",
                                                     "理財活動現金流量",
                                                     "現金流量匯率影響數",
                                                     "淨現金流量",
                                                     "營業收入淨額累計",
                                                     "營業毛利累計",
                                                     "營業費用累計",
                                                     "營業利益累計",
                                                     "營業外收入累計",
                                                     "營業外支出累計",
                                                     "稅前純益累計",
                                                     "稅後純益累計",
                                                     "營業活動現金流量累計",
                                                     "投資活動現金流量累計",
                                                     "理財活動現金流量累計",
                                                     "現金流量匯率影響數累計",
                                                     "淨現金流量累計"};

std::string SumsSql(const std::string& q, const std::string& source, const std::string& members) {
    return std::string(
               "SELECT SUM(CAST([營業收入淨額(千)] AS bigint)) AS 營業收入淨額, SUM(CAST([營業毛利(千)] AS bigint)) AS "
               "營業毛利, SUM(CAST([營業費用(千)] AS bigint)) AS 營業費用, SUM(CAST([營業利益(千)] AS bigint)) AS "
               "營業利益,") +
           "SUM(CAST([營業外收入(千)] AS bigint)) AS 營業外收入, SUM(CAST([營業外支出(千)] AS bigint)) AS 營業外支出, "
           "SUM(CAST([稅前純益(千)] AS bigint)) AS 稅前純益, SUM(CAST([稅後純益(千)] AS bigint)) AS 稅後純益, "
           "SUM(CAST([股本(千)] AS bigint)) AS 股本," +
           "SUM(CAST([流動資產(千)] AS bigint)) AS 流動資產, SUM(CAST([　長期投資合計(千)] AS bigint)) AS "
           "基金及投資,SUM(CAST([ 存貨(千)] AS bigint)) AS 存貨, SUM(CAST([　不動產、廠房及設備(千)] AS bigint)) AS "
           "固定資產, SUM(CAST([資產總計(千)] AS bigint)) AS 資產總計, SUM(CAST([流動負債(千)] AS bigint)) AS "
           "流動負債," +
           "SUM(CAST([　長期借款(千)] AS bigint)) AS 長期負債, SUM(CAST([負債總計(千)] AS bigint)) AS 負債總計, "
           "SUM(CAST([資本公積(千)] AS bigint)) AS 資本公積, SUM(CAST([母公司業主權益(千)] AS bigint)) AS 股東權益, "
           "SUM(CAST([營業活動現金流量(千)] AS bigint)) AS 營業活動現金流量," +
           "SUM(CAST([投資活動現金流量(千)] AS bigint)) AS 投資活動現金流量, SUM(CAST([籌資活動現金流量(千)] AS "
           "bigint)) AS 理財活動現金流量, SUM(CAST([現金流量匯率影響數(千)] AS bigint)) AS 現金流量匯率影響數, "
           "SUM(CAST([本期現金及約當現金增減數(千)] AS bigint)) AS 淨現金流量 ," +
           "SUM(CAST([營業收入淨額累計(千)] AS bigint)) AS 營業收入淨額累計,SUM(CAST([營業毛利累計(千)] AS bigint)) "
           "AS 營業毛利累計,SUM(CAST([營業費用累計(千)] AS bigint)) AS 營業費用累計,SUM(CAST([營業利益累計(千)] AS "
           "bigint)) AS 營業利益累計,SUM(CAST([營業外收入累計(千)] AS bigint)) AS 營業外收入累計," +
           "SUM(CAST([營業外支出累計(千)] AS bigint)) AS 營業外支出累計,SUM(CAST([稅前純益累計(千)] AS bigint)) AS "
           "稅前純益累計,SUM(CAST([稅後純益累計(千)] AS bigint)) AS 稅後純益累計," +
           "SUM(CAST([營業活動現金流量累計(千)] AS bigint)) AS "
           "營業活動現金流量累計,SUM(CAST([投資活動現金流量累計(千)] "
           "AS bigint)) AS 投資活動現金流量累計,SUM(CAST([籌資活動現金流量累計(千)] AS bigint)) AS "
           "理財活動現金流量累計,SUM(CAST([現金流量匯率影響數累計(千)] AS bigint)) AS "
           "現金流量匯率影響數累計,SUM(CAST([本期現金及約當現金增減數累計(千)] AS bigint)) AS 淨現金流量累計 " +
           "From " +
           "(SELECT [營業收入淨額(千)],[營業毛利(千)],[營業費用(千)], [營業利益(千)] , [營業外收入(千)] ,  "
           "[營業外支出(千)] ,  [稅前純益(千)] ,  [稅後純益(千)] ,  [股本(千)] ," +
           " [流動資產(千)] ,  [　長期投資合計(千)] , [ 存貨(千)] ,  [　不動產、廠房及設備(千)] ,  [資產總計(千)] ,  "
           "[流動負債(千)] , [　長期借款(千)] ,  [負債總計(千)] ,  [資本公積(千)] ,  [母公司業主權益(千)] ,  "
           "[營業活動現金流量(千)] ," +
           " [投資活動現金流量(千)] ,  [籌資活動現金流量(千)] ,  [現金流量匯率影響數(千)] ,  "
           "[本期現金及約當現金增減數(千)] , [營業收入淨額累計(千)] , [營業毛利累計(千)] , [營業費用累計(千)] , "
           "[營業利益累計(千)] , [營業外收入累計(千)] ," +
           " [營業外支出累計(千)] , [稅前純益累計(千)] , [稅後純益累計(千)] , [營業活動現金流量累計(千)] , "
           "[投資活動現金流量累計(千)] , [籌資活動現金流量累計(千)] , [現金流量匯率影響數累計(千)] , "
           "[本期現金及約當現金增減數累計(千)] " +
           " From " + source + "  WHERE (年季='" + q + "') and 股票代號 in (" + members + "))  TempTable";
}

// The sum statement's row: every item in whole millions. False when the statement failed.
bool ReadSums(WorkingValues& v, const std::string& sql) {
    return FunBool_ReadSumRow(sql, "錯誤'625'：", [&](ado::Recordset& rs) {
        for (std::string_view item : kItems) v[item] = MillionsValue(rs.Fields(item).Value());
    });
}

// Round(part / whole × factor, 2) of two working values.
std::string Ratio(WorkingValues& v, std::string_view part, std::string_view whole, double factor) {
    return RatioValue(v.Number(part), v.Number(whole), factor);
}

void DeriveRatios(WorkingValues& v) {
    if (!IsMissing(v["股本"]) && v.Number("股本") != 0) {
        v["原始每股稅前盈餘(元)"] = Ratio(v, "稅前純益", "股本", 10);
        v["原始每股稅後盈餘(元)"] = Ratio(v, "稅後純益", "股本", 10);
        v["原始每股淨值(元)"] = Ratio(v, "股東權益", "股本", 10);
    }
    if (v.Number("營業收入淨額") > 0) {
        v["營業毛利率(%)"] = Ratio(v, "營業毛利", "營業收入淨額", 100);
        v["營業利益率(%)"] = Ratio(v, "營業利益", "營業收入淨額", 100);
        if (v.Number("稅前純益") > 0) v["稅前純益率(%)"] = Ratio(v, "稅前純益", "營業收入淨額", 100);
        if (v.Number("稅後純益") > 0) v["稅後純益率(%)"] = Ratio(v, "稅後純益", "營業收入淨額", 100);
    }
    if (v.Number("股東權益") > 0) {
        v["股東權益報酬率(%)"] = Ratio(v, "稅後純益", "股東權益", 100);
        v["股東權益報酬率累季(%)"] = Ratio(v, "稅後純益累計", "股東權益", 100);
    }
    if (v.Number("營業收入淨額累計") > 0) {
        v["營業毛利率累季(%)"] = Ratio(v, "營業毛利累計", "營業收入淨額累計", 100);
        v["營業利益率累季(%)"] = Ratio(v, "營業利益累計", "營業收入淨額累計", 100);
        if (v.Number("稅前純益累計") > 0) v["稅前純益率累季(%)"] = Ratio(v, "稅前純益累計", "營業收入淨額累計", 100);
        if (v.Number("稅後純益累計") > 0) v["稅後純益率累季(%)"] = Ratio(v, "稅後純益累計", "營業收入淨額累計", 100);
    }
}

// Revenue of the latest earlier quarter that the source holds. False when the statement failed.
bool ReadPreviousQuarter(WorkingValues& v, const std::string& q, const std::string& source,
                         const std::string& members) {
    return FunBool_ReadSumRow(
        "select SUM(CAST([營業收入淨額(千)] AS bigint)) AS 上季營收 From  (select [營業收入淨額(千)] From " + source +
            " WHERE (年季 = (SELECT DISTINCT TOP 1 年季 FROM  " + source + " WHERE  年季 <'" + q +
            "' ORDER BY 年季 DESC)) and 股票代號 in(" + members + ")) TempTable",
        "錯誤'626'：", [&](ado::Recordset& rs) {
            v["上季營收"] = MillionsValue(rs.Fields("上季營收").Value());
            if (v.Number("營業收入淨額") > 0 && v.Number("上季營收") > 0)
                v["營收季變動(%)"] = GrowthValue(v.Number("營業收入淨額"), v.Number("上季營收"));
        });
}

// Revenue of the same quarter a year earlier. False when the statement failed.
bool ReadYearAgo(WorkingValues& v, const std::string& q, const std::string& source, const std::string& members) {
    const std::string year_ago = FunStr_YearAgoQuarter(q);
    return FunBool_ReadSumRow(
        "select SUM(CAST([營業收入淨額(千)] AS bigint)) AS 去年營收,SUM(CAST([營業收入淨額累計(千)] AS bigint)) AS "
        "去年營收累計 From (select [營業收入淨額(千)],[營業收入淨額累計(千)] From " +
            source + "  WHERE (年季 = '" + year_ago + "') and 股票代號 in(" + members + ")) TempTable",
        "錯誤'627'：", [&](ado::Recordset& rs) {
            v["去年營收"] = MillionsValue(rs.Fields("去年營收").Value());
            if (v.Number("營業收入淨額") > 0 && v.Number("去年營收") > 0)
                v["營收年成長(%)"] = GrowthValue(v.Number("營業收入淨額"), v.Number("去年營收"));
            v["去年營收累計"] = MillionsValue(rs.Fields("去年營收累計").Value());
            if (v.Number("營業收入淨額累計") > 0 && v.Number("去年營收累計") > 0)
                v["營收年成長累季(%)"] = GrowthValue(v.Number("營業收入淨額累計"), v.Number("去年營收累計"));
        });
}

ReportValues StoredColumns(WorkingValues& v) {
    auto amount = [&](std::string_view column, std::string_view item) {
        return ReportValue{column, StoredLong(v[item])};
    };
    auto ratio = [&](std::string_view column) { return ReportValue{column, StoredSingle(v[column])}; };
    ReportValues row = {
        amount("營業收入淨額(百萬)", "營業收入淨額"),
        amount("營業毛利(百萬)", "營業毛利"),
        amount("營業費用(百萬)", "營業費用"),
        amount("營業利益(百萬)", "營業利益"),
        amount("營業外收入(百萬)", "營業外收入"),
        amount("營業外支出(百萬)", "營業外支出"),
        amount("稅前純益(百萬)", "稅前純益"),
        amount("稅後純益(百萬)", "稅後純益"),
        amount("股本(百萬)", "股本"),
        ratio("原始每股稅前盈餘(元)"),
        ratio("原始每股稅後盈餘(元)"),
        amount("流動資產(百萬)", "流動資產"),
        amount("基金及投資(百萬)", "基金及投資"),
        amount("固定資產(百萬)", "固定資產"),
        amount("資產總計(百萬)", "資產總計"),
        amount("流動負債(百萬)", "流動負債"),
        amount("長期負債(百萬)", "長期負債"),
        amount("負債總計(百萬)", "負債總計"),
        amount("資本公積(百萬)", "資本公積"),
        amount("股東權益(百萬)", "股東權益"),
        ratio("原始每股淨值(元)"),
        amount("營業活動現金流量(百萬)", "營業活動現金流量"),
        amount("投資活動現金流量(百萬)", "投資活動現金流量"),
        amount("理財活動現金流量(百萬)", "理財活動現金流量"),
        amount("現金流量匯率影響數(百萬)", "現金流量匯率影響數"),
        amount("淨現金流量(百萬)", "淨現金流量"),
        ratio("營業毛利率(%)"),
        ratio("營業利益率(%)"),
        ratio("稅前純益率(%)"),
        ratio("股東權益報酬率(%)"),
        ratio("營收年成長(%)"),
        ratio("營收季變動(%)"),
        amount("營業收入淨額累計(百萬)", "營業收入淨額累計"),
        amount("營業毛利累計(百萬)", "營業毛利累計"),
        amount("營業費用累計(百萬)", "營業費用累計"),
        amount("營業利益累計(百萬)", "營業利益累計"),
        amount("營業外收入累計(百萬)", "營業外收入累計"),
        amount("營業外支出累計(百萬)", "營業外支出累計"),
        amount("稅前純益累計(百萬)", "稅前純益累計"),
        amount("稅後純益累計(百萬)", "稅後純益累計"),
        amount("營業活動現金流量累計(百萬)", "營業活動現金流量累計"),
        amount("投資活動現金流量累計(百萬)", "投資活動現金流量累計"),
        amount("理財活動現金流量累計(百萬)", "理財活動現金流量累計"),
        amount("現金流量匯率影響數累計(百萬)", "現金流量匯率影響數累計"),
        amount("淨現金流量累計(百萬)", "淨現金流量累計"),
        ratio("稅後純益率(%)"),
        ratio("營業毛利率累季(%)"),
        ratio("營業利益率累季(%)"),
        ratio("稅前純益率累季(%)"),
        ratio("稅後純益率累季(%)"),
        ratio("股東權益報酬率累季(%)"),
        ratio("營收年成長累季(%)"),
        amount("存貨(百萬)", "存貨"),
    };
    return row;
}

}  // namespace

std::optional<ReportValues> Sub_ComputeIndexQuarter(const std::string& q, const std::string& source,
                                                    const std::string& members) {
    WorkingValues v;
    if (!ReadSums(v, SumsSql(q, source, members))) return std::nullopt;
    DeriveRatios(v);
    if (!ReadPreviousQuarter(v, q, source, members)) return std::nullopt;
    if (!ReadYearAgo(v, q, source, members)) return std::nullopt;
    return StoredColumns(v);
}

}  // namespace qv::indexes
