#include "indexes/monthly_revenue.h"

#include "foundation/query_runner.h"
#include "foundation/settings_stores.h"
#include "foundation/sql_text.h"
#include "indexes/computed_values.h"
#include "indexes/published_quarter.h"
#include "indexes/refresh_steps.h"
#include "indexes/report_row.h"
#include "indexes/series_values.h"
#include "indexes/sum_statement.h"
#include "platform/ui/controls.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::indexes {
namespace {

constexpr std::string_view kReportName = "產業月營收與預估盈餘";

std::string PreviousMonth(const std::string& month) {
    if (vb::Right(month, 2) == "01") return vb::NumberText(vb::Val(vb::Left(month, 4)) - 1) + "12";
    return vb::NumberText(vb::Val(month) - 1);
}

// A price-earnings ratio as stored: only above 0 and below 200.
vb::Variant StoredPriceEarnings(const std::string& ratio) {
    if (IsMissing(ratio) || NumberOf(ratio) <= 0 || NumberOf(ratio) >= 200) return vb::Variant::Null();
    return StoredSingle(ratio);
}

}  // namespace

bool Sub_ComputeIndexRevenueMonth(const IndexCompileDef& definition, const std::string& month,
                                  const std::string& /*caller_id*/, const std::string& members) {
    const std::string revenue_table = FunStr_IndexSourceTable("M009", "sysmian");
    const std::string report_table = FunStr_IndexSourceTable("M144", "sysmndbsic");
    const std::string quote_table = FunStr_IndexSourceTable("M002", "sysdbase");
    const std::string estimate_table = FunStr_IndexSourceTable("M037", "sysfine");
    const bool ifrs = vb::Val(vb::Left(month, 4)) >= 2013;
    const std::string statement_table =
        ifrs ? FunStr_IndexSourceTable("M527", "sysgfld") : FunStr_IndexSourceTable("M072", "sysgfld");
    const std::string previous = PreviousMonth(month);
    WorkingValues v;

    bool ok = FunBool_ReadSumRow(
        "SELECT SUM(CAST([單月營收(千)] AS float)) AS 單月營收, SUM(CAST([去年單月營收(千)] AS float)) AS "
        "去年單月營收, "
        "SUM(CAST([累計營收(千)] AS float)) AS 累計營收, SUM(CAST([去年累計營收(千)] AS float)) AS 去年累計營收 From "
        "(SELECT  [單月營收(千)] ,  [去年單月營收(千)] ,  [累計營收(千)] , [去年累計營收(千)]  From " +
            revenue_table + " WHERE 年月='" + month + "' and 股票代號 in (" + members + ")) TempTable",
        "錯誤'616'：", [&](ado::Recordset& rs) {
            v["R"] = MillionsValue(rs.Fields("單月營收").Value());
            v["R_ly"] = MillionsValue(rs.Fields("去年單月營收").Value());
            v["C"] = MillionsValue(rs.Fields("累計營收").Value());
            v["C_ly"] = MillionsValue(rs.Fields("去年累計營收").Value());
            if (v.Number("R") > 0 && v.Number("R_ly") > 0) v["年成長"] = GrowthValue(v.Number("R"), v.Number("R_ly"));
            if (v.Number("C") > 0 && v.Number("C_ly") > 0) v["累計成長"] = GrowthValue(v.Number("C"), v.Number("C_ly"));
        });
    ok = ok && FunBool_ReadSumRow(
                   "SELECT SUM(CAST([單月營收(千)] AS float)) AS 上月營收 From (SELECT [單月營收(千)] From " +
                       revenue_table + " WHERE 年月='" + previous + "' and 股票代號 in (" + members + ")) TempTable",
                   "錯誤'617'：", [&](ado::Recordset& rs) {
                       v["R_pm"] = MillionsValue(rs.Fields("上月營收").Value());
                       if (v.Number("R") > 0 && v.Number("R_pm") > 0)
                           v["月變動"] = GrowthValue(v.Number("R"), v.Number("R_pm"));
                   });
    ok =
        ok && FunBool_ReadSumRow(
                  "select SUM(CAST([機構估稅後純益(百萬)] AS float)) AS 機構估稅後純益 from (select "
                  "[機構估稅後純益(百萬)] from " +
                      estimate_table + " WHERE 年月='" + month + "' and 股票代號 in (" + members + ")) TempTable",
                  "錯誤'618'：", [&](ado::Recordset& rs) { v["E"] = FieldValue(rs.Fields("機構估稅後純益").Value()); });
    ok = ok && FunBool_ReadSumRow(
                   "select  SUM(CAST([機構估稅後純益(百萬)] AS float)) AS 機構估上月稅後純益 from (select "
                   "[機構估稅後純益(百萬)] from " +
                       estimate_table + " WHERE 年月='" + previous + "' and 股票代號 in (" + members + ")) TempTable",
                   "錯誤'619'：",
                   [&](ado::Recordset& rs) { v["E_pm"] = FieldValue(rs.Fields("機構估上月稅後純益").Value()); });
    if (v.Number("E_pm") > 0) v["估計增減"] = GrowthValue(v.Number("E"), v.Number("E_pm"));
    const std::string profit_column = ifrs ? "[　母公司業主–稅後純益(千)]" : "[稅後純益(千)]";
    ok = ok && FunBool_ReadSumRow(
                   "SELECT SUM(CAST(稅後純益 AS float)) AS 稅後純益 FROM (SELECT " + profit_column +
                       " as 稅後純益 FROM " + statement_table + " WHERE (年季 IN (SELECT DISTINCT TOP 4 年季 FROM  " +
                       statement_table + " WHERE  年季 <= '" + FunStr_LatestPublishedQuarter(month) +
                       "' ORDER BY 年季 DESC)) AND (股票代號 IN (" + members + "))) TempTable",
                   "錯誤'620'：", [&](ado::Recordset& rs) { v["T"] = MillionsValue(rs.Fields("稅後純益").Value()); });
    ok = ok && FunBool_ReadSumRow(
                   "SELECT SUM(CAST([股本(百萬)] AS float)) AS 總股本, SUM(CAST([總市值(億)] AS float)) AS 總市值 "
                   "FROM (SELECT [股本(百萬)], [總市值(億)] FROM " +
                       quote_table + " WHERE (日期 = (SELECT TOP 1 日期 FROM  " + quote_table + " WHERE  (日期 >= '" +
                       month + "01') and (日期 <= '" + month + "31') ORDER BY 日期 DESC)) AND (股票代號 IN (" +
                       members + "))) TempTable",
                   "錯誤'621'：", [&](ado::Recordset& rs) {
                       v["K"] = FieldValue(rs.Fields("總股本").Value());
                       const std::string value = FieldValue(rs.Fields("總市值").Value());
                       if (!IsMissing(value)) v["V"] = DoubleNumber(NumberOf(value) * 100);
                   });
    if (!ok) return false;
    if (!IsMissing(v["E"]) && v.Number("E") != 0) v["本益比"] = RatioValue(v.Number("V"), v.Number("E"), 1);
    if (!IsMissing(v["T"]) && v.Number("T") != 0) v["近四季本益比"] = RatioValue(v.Number("V"), v.Number("T"), 1);

    ReportValues row = {
        {"單月營收(百萬)", StoredLong(v["R"])},
        {"單月營收年成長(%)", StoredSingle(v["年成長"])},
        {"單月營收月變動 (%)", StoredSingle(v["月變動"])},
        {"累計營收(百萬)", StoredLong(v["C"])},
        {"累計營收成長(%)", StoredSingle(v["累計成長"])},
        {"預估年稅後盈餘(百萬)", StoredSingle(v["E"])},
        {"預估盈餘比上月增減(%)", StoredSingle(v["估計增減"])},
        {"產業總股本(百萬)", StoredSingle(v["K"])},
        {"產業總市值(百萬)", StoredSingle(v["V"])},
        {"產業本益比(預估)", StoredPriceEarnings(v["本益比"])},
        {ifrs ? "IFRS近四季稅後盈餘(百萬)" : "近四季稅後盈餘(百萬)", StoredLong(v["T"])},
        {ifrs ? "IFRS產業本益比(近四季)" : "產業本益比(近四季)", StoredPriceEarnings(v["近四季本益比"])},
    };
    const std::string code = foundation::SqlTextValue(definition.Code);
    return FunBool_StoreReportRow(
        "select top 1 * from " + report_table + " where 年月 ='" + month + "' and 代號 ='" + code + "'", "錯誤'622'：",
        {report_table, "年月", month, definition.Code}, row);
}

void Fun_ComputeIndexMonthlyRevenue(const IndexCompileDef& definition, ui::ProgressBar& bar, ui::Control& label,
                                    const std::string& caller_id) {
    label.SetCaption("準備計算產業月營收與預估盈餘報表中...");
    const std::string revenue_table = FunStr_IndexSourceTable("M009", "sysmian");
    const std::string report_table = FunStr_IndexSourceTable("M144", "sysmndbsic");
    const std::string newest = foundation::GFunStr_GetSysData("Drevona", "TYPE", "NewMonth", "");
    const std::string code = foundation::SqlTextValue(definition.Code);

    ado::RecordsetPtr last = foundation::FunRs_Execute(
        "select top 1 年月 from " + report_table + " where 代號='" + code + "' order by 年月 desc", "錯誤'614'：");
    if (!foundation::QueryRunner().QueryOk) return;
    std::string start;
    if (!newest.empty() && last && last->State() == ado::adStateOpen && !last->Eof()) {
        const std::string stored = vb::TextOf(last->Fields(0L).Value());
        start = newest < stored ? newest : stored;
    } else {
        start = FunStr_BeforeBaseDate(definition.BaseDate, 13, "yyyymm");
    }
    foundation::Sub_CloseRecordset(last);

    auto months = FunVec_PeriodsToCompute("select distinct 年月 from " + revenue_table + " where 年月>'" + start +
                                              "' and 年月 <='" + newest + "' order by 年月",
                                          "年月", "錯誤'615'：", "錯誤'615_2'：", bar, 1);
    if (!months) return;
    const std::string member_table = FunStr_ScratchTableName("月產業股票代號暫存表");
    if (!months->empty()) Sub_SaveMemberTable(member_table, definition, "", caller_id);
    long n = 0;
    for (const std::string& month : *months) {
        Sub_BeforePeriod(++n, 50, 10, label);
        label.SetCaption("(" + definition.Code + ")計算 " + vb::Left(month, 4) + "年 " + vb::Right(month, 2) +
                         "月 - 產業月營收");
        if (!Sub_ComputeIndexRevenueMonth(definition, month, caller_id, FunStr_MemberSubquery(member_table))) {
            Sub_LogSkippedPeriod(kReportName, definition.Code, month);
            return;
        }
        if (bar.Max > bar.Value) bar.Value += 1;
    }
    bar.Value = bar.Max;
}

}  // namespace qv::indexes
