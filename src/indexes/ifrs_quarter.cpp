#include "indexes/ifrs_quarter.h"

#include <array>

#include "indexes/computed_values.h"
#include "indexes/published_quarter.h"
#include "indexes/sum_statement.h"
#include "platform/vb/dates.h"
#include "qvlink/recordset.h"

namespace qv::indexes {
namespace {

struct IfrsItem {
    std::string_view statement_column;  // thousands
    std::string_view sum_name;
    std::string_view report_column;  // millions
    bool single = false;             // stored as a single-precision number, otherwise as a Long
};

// The items in the order of the sum statement; items 1 to 45 are positions 0 to 44.
constexpr std::array<IfrsItem, 45> kItems = {{
    {"營業收入淨額(千)", "IFRS營業收入淨額", "IFRS營業收入淨額(百萬)"},
    {"營業毛利(千)", "IFRS營業毛利", "IFRS營業毛利(百萬)"},
    {"營業費用(千)", "IFRS營業費用", "IFRS營業費用(百萬)"},
    {"營業利益(千)", "IFRS營業利益", "IFRS營業利益(百萬)"},
    {"營業外收入及支出(千)", "IFRS營業外收入及支出", "IFRS營業外收入及支出(百萬)"},
    {"稅前純益(千)", "IFRS稅前純益", "IFRS稅前純益(百萬)"},
    {"稅後純益(千)", "IFRS稅後純益", "IFRS稅後純益(百萬)"},
    {"　母公司業主–稅後純益(千)", "IFRS母公司稅後純益", "IFRS歸屬於母公司稅後純益(百萬)"},
    {"其他綜合損益(千)", "IFRS其他綜合損益", "IFRS其他綜合損益(百萬)", true},
    {"綜合損益(千)", "IFRS綜合損益", "IFRS綜合損益(百萬)", true},
    {"　母公司業主–綜合損益(千)", "IFRS母公司綜合損益", "IFRS歸屬於母公司綜合損益(百萬)"},
    {"營業收入淨額累計(千)", "IFRS營業收入淨額累計", "IFRS營業收入淨額累計(百萬)"},
    {"營業毛利累計(千)", "IFRS營業毛利累計", "IFRS營業毛利累計(百萬)"},
    {"營業費用累計(千)", "IFRS營業費用累計", "IFRS營業費用累計(百萬)"},
    {"營業利益累計(千)", "IFRS營業利益累計", "IFRS營業利益累計(百萬)"},
    {"營業外收入及支出累計(千)", "IFRS營業外收入及支出累計", "IFRS營業外收入及支出累計(百萬)"},
    {"稅前純益累計(千)", "IFRS稅前純益累計", "IFRS稅前純益累計(百萬)"},
    {"稅後純益累計(千)", "IFRS稅後純益累計", "IFRS稅後純益累計(百萬)"},
    {"　母公司業主–稅後純益累計(千)", "IFRS母公司稅後純益累計", "IFRS歸屬於母公司稅後純益累計(百萬)"},
    {"其他綜合損益累計(千)", "IFRS其他綜合損益累計", "IFRS其他綜合損益累計(百萬)"},
    {"綜合損益累計(千)", "IFRS綜合損益累計", "IFRS綜合損益累計(百萬)"},
    {"　母公司業主–綜合損益累計(千)", "IFRS母公司綜合損益累計", "IFRS歸屬於母公司綜合損益累計(百萬)"},
    {"　普通股股本(千)", "IFRS股本", "IFRS股本(百萬)"},
    {"流動資產(千)", "IFRS流動資產", "IFRS流動資產(百萬)"},
    {"非流動資產(千)", "IFRS非流動資產", "IFRS非流動資產(百萬)"},
    {"資產總計(千)", "IFRS資產總計", "IFRS資產總計(百萬)"},
    {"流動負債(千)", "IFRS流動負債", "IFRS流動負債(百萬)"},
    {"非流動負債(千)", "IFRS非流動負債", "IFRS非流動負債(百萬)"},
    {"負債總計(千)", "IFRS負債總計", "IFRS負債總計(百萬)"},
    {"資本公積(千)", "IFRS資本公積", "IFRS資本公積(百萬)"},
    {"保留盈餘(千)", "IFRS保留盈餘", "IFRS保留盈餘(百萬)"},
    {"其他權益(千)", "IFRS其他權益", "IFRS其他權益(百萬)"},
    {"非控制權益(千)", "IFRS非控制權益", "IFRS非控制權益(百萬)"},
    {"母公司業主權益(千)", "IFRS母公司業主權益", "IFRS母公司業主權益(百萬)"},
    {"權益總計(千)", "IFRS權益總計", "IFRS權益總計(百萬)"},
    {"營業活動現金流量(千)", "IFRS營業活動現金流量", "IFRS營業活動現金流量(百萬)"},
    {"投資活動現金流量(千)", "IFRS投資活動現金流量", "IFRS投資活動現金流量(百萬)"},
    {"籌資活動現金流量(千)", "IFRS籌資活動現金流量", "IFRS籌資活動現金流量(百萬)"},
    {"現金流量匯率影響數(千)", "IFRS現金流量匯率影響數", "IFRS現金流量匯率影響數(百萬)"},
    {"本期現金及約當現金增減數(千)", "IFRS淨現金流量", "IFRS淨現金流量(百萬)"},
    {"營業活動現金流量累計(千)", "IFRS營業活動現金流量累計", "IFRS營業活動現金流量累計(百萬)"},
    {"投資活動現金流量累計(千)", "IFRS投資活動現金流量累計", "IFRS投資活動現金流量累計(百萬)"},
    {"籌資活動現金流量累計(千)", "IFRS籌資活動現金流量累計", "IFRS籌資活動現金流量累計(百萬)"},
    {"現金流量匯率影響數累計(千)", "IFRS現金流量匯率影響數累計", "IFRS現金流量匯率影響數累計(百萬)"},
    {"本期現金及約當現金增減數累計(千)", "IFRS淨現金流量累計", "IFRS淨現金流量累計(百萬)"},
}};

// The working value of item n (1 to 45).
std::string& ItemValue(WorkingValues& v, int n) {
    return v[kItems[n - 1].sum_name];
}
double Amount(WorkingValues& v, int n) {
    return NumberOf(ItemValue(v, n));
}

std::string SumsSql(const std::string& q, const std::string& source, const std::string& members) {
    std::string sums;
    std::string columns;
    for (const IfrsItem& item : kItems) {
        if (!sums.empty()) {
            sums += ",";
            columns += ", ";
        }
        sums += "SUM(CAST([" + std::string(item.statement_column) + "] AS bigint)) AS " + std::string(item.sum_name);
        columns += "[" + std::string(item.statement_column) + "]";
    }
    return "SELECT " + sums + " From (SELECT " + columns + "  From " + source + "  WHERE (年季='" + q +
           "') and 股票代號 in (" + members + "))  TempTable";
}

// The quarter's item sums in whole millions. False when the statement failed.
bool ReadSums(WorkingValues& v, const std::string& sql) {
    return FunBool_ReadSumRow(sql, "錯誤'625'：", [&](ado::Recordset& rs) {
        for (const IfrsItem& item : kItems) v[item.sum_name] = MillionsValue(rs.Fields(item.sum_name).Value());
    });
}

void DeriveQuarterRatios(WorkingValues& v) {
    if (!IsMissing(ItemValue(v, 23)) && Amount(v, 23) != 0) {
        const double capital = Amount(v, 23);
        v["IFRS原始每股稅前盈餘(元)"] = RatioValue(Amount(v, 6), capital, 10);
        v["IFRS原始每股稅後盈餘(元)"] = RatioValue(Amount(v, 8), capital, 10);
        v["IFRS原始每股綜合盈餘(元)"] = RatioValue(Amount(v, 11), capital, 10);
        v["IFRS原始累計每股稅前盈餘(元)"] = RatioValue(Amount(v, 17), capital, 10);
        v["IFRS原始累計每股稅後盈餘(元)"] = RatioValue(Amount(v, 19), capital, 10);
        v["IFRS原始累計每股綜合盈餘(元)"] = RatioValue(Amount(v, 22), capital, 10);
        v["IFRS原始每股淨值(元)"] = RatioValue(Amount(v, 34), capital, 10);
    }
    if (Amount(v, 1) > 0) {
        v["IFRS毛利率(%)"] = RatioValue(Amount(v, 2), Amount(v, 1), 100);
        v["IFRS營業利益率(%)"] = RatioValue(Amount(v, 4), Amount(v, 1), 100);
        if (Amount(v, 6) > 0) v["IFRS稅前純益率(%)"] = RatioValue(Amount(v, 6), Amount(v, 1), 100);
        if (Amount(v, 8) > 0) v["IFRS稅後純益率(%)"] = RatioValue(Amount(v, 8), Amount(v, 1), 100);
    }
    if (Amount(v, 12) > 0) {
        v["IFRS毛利率累季(%)"] = RatioValue(Amount(v, 13), Amount(v, 12), 100);
        v["IFRS營業利益率累季(%)"] = RatioValue(Amount(v, 15), Amount(v, 12), 100);
        if (Amount(v, 17) > 0) v["IFRS稅前純益率累季(%)"] = RatioValue(Amount(v, 17), Amount(v, 12), 100);
        if (Amount(v, 19) > 0) v["IFRS稅後純益率累季(%)"] = RatioValue(Amount(v, 19), Amount(v, 12), 100);
    }
}

// Return on equity over the parent equity of this and the previous quarter, and the quarter's revenue
// change. False when the statement failed.
bool ReadPreviousQuarter(WorkingValues& v, const std::string& q, const std::string& source,
                         const std::string& members) {
    return FunBool_ReadSumRow(
        "select SUM(CAST([營業收入淨額(千)] AS bigint)) AS 上季IFRS營業收入淨額 ,SUM(CAST([母公司業主權益(千)] AS "
        "bigint)) AS 上季IFRS母公司業主權益  From  (select [營業收入淨額(千)] ,[母公司業主權益(千)] From " +
            source + " WHERE (年季 = (SELECT DISTINCT TOP 1 年季 FROM  " + source + " WHERE  年季 <'" + q +
            "' ORDER BY 年季 DESC)) and 股票代號 in(" + members + ")) TempTable",
        "錯誤'626'：", [&](ado::Recordset& rs) {
            v["P2"] = MillionsValue(rs.Fields("上季IFRS母公司業主權益").Value());
            const double equity = Amount(v, 34) + v.Number("P2");
            if (equity > 0 && Amount(v, 8) > 0) {
                v["IFRS股東權益報酬率(%)"] = RatioValue(Amount(v, 8), equity, 50);
                v["IFRS股東權益報酬率累季(%)"] = RatioValue(Amount(v, 19), equity, 50);
            }
            v["P1"] = MillionsValue(rs.Fields("上季IFRS營業收入淨額").Value());
            if (v.Number("P1") > 0 && Amount(v, 1) > 0)
                v["IFRS營收季變動(%)"] = GrowthValue(Amount(v, 1), v.Number("P1"));
        });
}

// Growth against the same quarter a year earlier. False when the statement failed.
bool ReadYearAgo(WorkingValues& v, const std::string& q, const std::string& source, const std::string& members) {
    return FunBool_ReadSumRow(
        "select SUM(CAST([營業收入淨額(千)] AS bigint)) AS 去年營收,SUM(CAST([營業收入淨額累計(千)] AS bigint)) AS "
        "去年營收累計 From (select [營業收入淨額(千)],[營業收入淨額累計(千)] From " +
            source + "  WHERE (年季 = '" + FunStr_YearAgoQuarter(q) + "') and 股票代號 in(" + members + ")) TempTable",
        "錯誤'627'：", [&](ado::Recordset& rs) {
            v["Y1"] = MillionsValue(rs.Fields("去年營收").Value());
            if (v.Number("Y1") > 0 && Amount(v, 1) > 0)
                v["IFRS營收年成長(%)"] = GrowthValue(Amount(v, 1), v.Number("Y1"));
            v["Y2"] = MillionsValue(rs.Fields("去年營收累計").Value());
            if (v.Number("Y2") > 0 && Amount(v, 12) > 0)
                v["IFRS營收年成長累季(%)"] = GrowthValue(Amount(v, 12), v.Number("Y2"));
        });
}

ReportValues StoredColumns(WorkingValues& v) {
    ReportValues row;
    auto items = [&](int first, int last) {
        for (int n = first; n <= last; ++n) {
            const IfrsItem& item = kItems[n - 1];
            const std::string& value = ItemValue(v, n);
            row.push_back({item.report_column, item.single ? StoredSingle(value) : StoredLong(value)});
        }
    };
    auto derived = [&](std::initializer_list<std::string_view> columns) {
        for (std::string_view column : columns) row.push_back({column, StoredSingle(v[column])});
    };
    items(1, 23);
    derived({"IFRS原始每股稅前盈餘(元)", "IFRS原始每股稅後盈餘(元)", "IFRS原始每股綜合盈餘(元)",
             "IFRS原始累計每股稅前盈餘(元)", "IFRS原始累計每股稅後盈餘(元)", "IFRS原始累計每股綜合盈餘(元)"});
    items(24, 35);
    derived({"IFRS原始每股淨值(元)"});
    items(36, 45);
    derived({"IFRS毛利率(%)", "IFRS營業利益率(%)", "IFRS稅前純益率(%)", "IFRS稅後純益率(%)", "IFRS股東權益報酬率(%)",
             "IFRS營收年成長(%)", "IFRS營收季變動(%)", "IFRS毛利率累季(%)", "IFRS營業利益率累季(%)",
             "IFRS稅前純益率累季(%)", "IFRS稅後純益率累季(%)", "IFRS股東權益報酬率累季(%)", "IFRS營收年成長累季(%)"});
    row.push_back({"RTIME", vb::Now()});
    return row;
}

}  // namespace

std::optional<ReportValues> Sub_ComputeIndexQuarterIFRS(const std::string& q, const std::string& source,
                                                        const std::string& members) {
    WorkingValues v;
    if (!ReadSums(v, SumsSql(q, source, members))) return std::nullopt;
    DeriveQuarterRatios(v);
    if (!ReadPreviousQuarter(v, q, source, members)) return std::nullopt;
    if (!ReadYearAgo(v, q, source, members)) return std::nullopt;
    return StoredColumns(v);
}

}  // namespace qv::indexes
