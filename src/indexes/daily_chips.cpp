#include "indexes/daily_chips.h"

#include <array>

#include "catalogue/well_known_views.h"
#include "conditions/scratch_table_save.h"
#include "foundation/index_log.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "indexes/computed_values.h"
#include "indexes/refresh_steps.h"
#include "indexes/report_row.h"
#include "indexes/series_values.h"
#include "indexes/sum_statement.h"
#include "platform/ado/connection.h"
#include "platform/ui/controls.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"

namespace qv::indexes {
namespace {

constexpr std::string_view kReportName = "日籌碼進出統計";

constexpr std::string_view kReportColumns =
    "(日期,代號,[外資買賣超(張)],[投信買賣超(張)],[自營商買賣超(張)],[三大法人買賣超(張)],[外資買賣超金額(百萬)],["
    "投信買賣超金額(百萬)],[自營商買賣超金額(百萬)],[三大法人買賣超金額(百萬)],[外資持股比率(%)],[投信持股比率(%)],["
    "自營商持股比率(%)],[資餘(張)],[資增減(張)],[融資比率(%)],[券餘(張)],[券增減(張)],[融券比率(%)],[資券相抵(張)],["
    "券資比(%)])";

std::string DayTableSql(const std::string& s) {
    return " if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[" + s +
           "]') and OBJECTPROPERTY(id, N'IsUserTable') = 1) drop table [dbo].[" + s + "]" + " CREATE TABLE [dbo].[" +
           s +
           "] ([日期] [nvarchar] (8) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL ,[代號] [nvarchar] (20) COLLATE "
           "Chinese_Taiwan_Stroke_CI_AS NOT NULL ,[外資買賣超(張)] [int] NULL ,[投信買賣超(張)] [int] NULL "
           ",[自營商買賣超(張)] [int] NULL ,[三大法人買賣超(張)] [int] NULL ,[外資買賣超金額(百萬)] [int] NULL "
           ",[投信買賣超金額(百萬)] [int] NULL ,[自營商買賣超金額(百萬)] [int] NULL ,[三大法人買賣超金額(百萬)] [int] "
           "NULL ,[外資持股比率(%)] [real] NULL ,[投信持股比率(%)] [real] NULL ,[自營商持股比率(%)] [real] NULL "
           ",[資餘(張)] [int] NULL ,[資增減(張)] [int] NULL ,[融資比率(%)] [real] NULL ,[券餘(張)] [int] NULL "
           ",[券增減(張)] [int] NULL ,[融券比率(%)] [real] NULL ,[資券相抵(張)] [int] NULL ,[券資比(%)] [real] NULL ) "
           "ON [PRIMARY]" +
           " ALTER TABLE [dbo].[" + s + "] WITH NOCHECK ADD CONSTRAINT [PK_" + s +
           "] PRIMARY KEY  CLUSTERED ([日期] DESC ,[代號])  ON [PRIMARY]" + " CREATE  INDEX [IX_" + s + "] ON [dbo].[" +
           s + "]([日期] DESC ) ON [PRIMARY]" + " CREATE  INDEX [IX_" + s + "_1] ON [dbo].[" + s +
           "]([代號]) ON [PRIMARY]";
}

// One institutional group's figures of the day: net buying in 張, net amount in whole millions and the
// holding ratio against the members' market value.
struct Group {
    std::string_view name;   // 外資, 投信 or 自營商
    std::string_view table;  // catalogue code of its daily table
    std::string_view fallback;
    std::string_view tag;
    std::string_view holding;  // the column of its holdings in 張
};

constexpr std::array<Group, 3> kGroups = {{
    {"投信", "M006", "systone", "錯誤'631'：", "投信庫存"},
    {"自營商", "M007", "systine", "錯誤'632'：", "自營商庫存"},
    {"外資", "M005", "sysdfasion", "錯誤'633'：", "外資持股張數"},
}};

bool ReadGroup(WorkingValues& v, const Group& group, const std::string& day, const std::string& members) {
    const std::string g(group.name);
    const std::string holding(group.holding);
    return FunBool_ReadSumRow("SELECT SUM(" + g + "買賣超) AS " + g + "買賣超,SUM([" + g + "買賣超金額(千)]) AS " + g +
                                  "買賣超金額,SUM(" + holding + ") AS " + g + "持股張數,SUM(CAST([" + g +
                                  "持股市值(百萬)] AS float)) AS " + g + "持股市值 From (SELECT " + g + "買賣超,[" + g +
                                  "買賣超金額(千)]," + holding + ",[" + g + "持股市值(百萬)] From " +
                                  FunStr_IndexSourceTable(std::string(group.table), group.fallback) + " WHERE 日期='" +
                                  day + "' and 股票代號 in (" + members + ")) TempTable",
                              group.tag, [&](ado::Recordset& rs) {
                                  v["N_" + g] = FieldValue(rs.Fields(g + "買賣超").Value());
                                  v["A_" + g] = MillionsValue(rs.Fields(g + "買賣超金額").Value());
                                  const std::string held = FieldValue(rs.Fields(g + "持股市值").Value());
                                  // A market value of 0 leaves the ratio missing, as a missing one does.
                                  if (!IsMissing(v["MV"]) && v.Number("MV") != 0 && !IsMissing(held))
                                      v["H_" + g] = RatioValue(NumberOf(held), v.Number("MV"), 100);
                              });
}

void DeriveMarginRatios(WorkingValues& v) {
    if (!IsMissing(v["L"]) && v["L"] != "0") {
        if (!IsMissing(v["B"])) v["融資比率"] = RatioValue(v.Number("B"), v.Number("L"), 100);
        if (!IsMissing(v["S"])) v["融券比率"] = RatioValue(v.Number("S"), v.Number("L"), 100);
    }
    if (!IsMissing(v["S"])) {
        if (v.Number("S") == 0)
            v["券資比"] = "0";
        else if (v.Number("B") != 0)
            v["券資比"] = RatioValue(v.Number("S"), v.Number("B"), 100);
    }
}

// The members' source rows of a day that left a value missing, kept in the index log.
void LogRawData(const IndexCompileDef& definition, const std::string& day, const std::string& members) {
    const std::string code = foundation::SqlTextValue(definition.Code);
    const std::string where = " WHERE 日期='" + day + "' and 股票代號 in (" + members + ")";
    foundation::Sub_IndexLogBlock("******指數彙編原始資料留存******",
                                  "項目：日籌碼進出統計、欲計算編號：" + definition.Code);
    foundation::Sub_IndexLogQuery("指數彙編基本資料",
                                  "select * from " + catalogue::Views().View_A062 + " where 條件編號='" + code + "'");
    foundation::Sub_IndexLogQuery("日收盤表", "SELECT 日期,股票代號,收盤價,[股本(百萬)] FROM " +
                                                  FunStr_IndexSourceTable("M002", "sysdbase") + " WHERE 日期 = '" +
                                                  day + "' AND 股票代號 IN (" + members + ")");
    foundation::Sub_IndexLogQuery(
        "日投信", "SELECT 日期,股票代號,投信買賣超,[投信買賣超金額(千)],投信庫存,[投信持股市值(百萬)] From " +
                      FunStr_IndexSourceTable("M006", "systone") + where);
    foundation::Sub_IndexLogQuery(
        "日自營商", "SELECT 日期,股票代號,自營商買賣超,[自營商買賣超金額(千)],自營商庫存,[自營商持股市值(百萬)] From " +
                        FunStr_IndexSourceTable("M007", "systine") + where);
    foundation::Sub_IndexLogQuery("日融資", "SELECT 日期,股票代號,資限,資餘,資增減,券餘,券增減,資券相抵 From " +
                                                FunStr_IndexSourceTable("M004", "sysdade") + where);
}

// Replaces the report's rows that `where` selects with the rows of the day table, in one transaction:
// when either statement fails, the report keeps its rows. True when both succeeded.
bool StoreWindow(const std::string& report_table, const std::string& where, const std::string& day_table_name) {
    ado::Connection& connection = *foundation::QueryRunner().Conn;
    connection.BeginTrans();
    bool stored = false;
    try {
        foundation::FunRs_Execute("delete from " + report_table + where, "錯誤'183'：");
        stored = foundation::QueryRunner().QueryOk &&
                 conditions::FunBool_SaveQueryToTable(report_table, "select * from [" + day_table_name + "] ", "加入",
                                                      "錯誤''：", "", std::string(kReportColumns));
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
    if (stored)
        connection.CommitTrans();
    else
        connection.RollbackTrans();
    return stored;
}

}  // namespace

std::string FunStr_ChipStartOperator(const std::string& start, const IndexCompileDef& definition,
                                     const std::string& /*caller_id*/) {
    ado::RecordsetPtr rs = foundation::FunRs_Execute(
        "select [資餘(張)] as 資餘 from " + FunStr_IndexSourceTable("M151", "sysdctcs") + " where 日期 ='" + start +
            "' and 代號 ='" + foundation::SqlTextValue(definition.Code) + "'",
        "錯誤'636'：");
    if (!rs) vb::Raise(91);
    const bool balance_known = rs->State() == ado::adStateOpen && !rs->Eof() && !rs->Fields("資餘").Value().IsNull();
    foundation::Sub_CloseRecordset(rs);
    return balance_known ? ">" : ">=";
}

bool Fun_ComputeIndexChipDay(ado::Recordset& day_table, const IndexCompileDef& definition, const std::string& day,
                             const std::string& /*caller_id*/, const std::string& members) {
    WorkingValues v;
    bool ok = FunBool_ReadSumRow(
        "SELECT SUM(CAST(持股市值 AS float)) AS 總持股市值 FROM (SELECT 收盤價*[股本(百萬)]/10 as "
        "持股市值 FROM " +
            FunStr_IndexSourceTable("M002", "sysdbase") + " WHERE (日期 = '" + day + "') AND (股票代號 IN (" + members +
            "))) TempTable",
        "錯誤'630'：", [&](ado::Recordset& rs) { v["MV"] = FieldValue(rs.Fields("總持股市值").Value()); });
    for (const Group& group : kGroups) ok = ok && ReadGroup(v, group, day, members);
    ok = ok &&
         FunBool_ReadSumRow(
             "SELECT SUM(資限) as 資限 ,SUM(資餘) as 資餘 ,SUM(資增減) as 資增減,SUM(券餘)  as 券餘 "
             ",SUM(券增減) as 券增減 ,SUM(資券相抵) as 資券相抵 From (SELECT 資限,資餘,資增減,券餘,券增減,資券相抵 "
             "From " +
                 FunStr_IndexSourceTable("M004", "sysdade") + " WHERE 日期='" + day + "' and 股票代號 in (" + members +
                 ")) TempTable",
             "錯誤'634'：", [&](ado::Recordset& rs) {
                 v["L"] = FieldValue(rs.Fields("資限").Value());
                 v["B"] = FieldValue(rs.Fields("資餘").Value());
                 v["D"] = FieldValue(rs.Fields("資增減").Value());
                 v["S"] = FieldValue(rs.Fields("券餘").Value());
                 v["SD"] = FieldValue(rs.Fields("券增減").Value());
                 v["O"] = FieldValue(rs.Fields("資券相抵").Value());
             });
    if (!ok) return false;
    const std::string net = DoubleNumber(v.Number("N_投信") + v.Number("N_自營商") + v.Number("N_外資"));
    const std::string amount = DoubleNumber(v.Number("A_投信") + v.Number("A_自營商") + v.Number("A_外資"));
    DeriveMarginRatios(v);

    day_table.AddNew();
    const ReportValues row = {
        {"日期", vb::Variant(day)},
        {"代號", vb::Variant(definition.Code)},
        {"外資持股比率(%)", StoredSingle(v["H_外資"])},
        {"投信持股比率(%)", StoredSingle(v["H_投信"])},
        {"自營商持股比率(%)", StoredSingle(v["H_自營商"])},
        {"外資買賣超(張)", StoredDouble(v["N_外資"])},
        {"投信買賣超(張)", StoredDouble(v["N_投信"])},
        {"自營商買賣超(張)", StoredDouble(v["N_自營商"])},
        {"三大法人買賣超(張)", StoredDouble(net)},
        {"外資買賣超金額(百萬)", StoredDouble(v["A_外資"])},
        {"投信買賣超金額(百萬)", StoredDouble(v["A_投信"])},
        {"自營商買賣超金額(百萬)", StoredDouble(v["A_自營商"])},
        {"三大法人買賣超金額(百萬)", StoredDouble(amount)},
        {"資餘(張)", StoredDouble(v["B"])},
        {"資增減(張)", StoredDouble(v["D"])},
        {"融資比率(%)", StoredSingle(v["融資比率"])},
        {"券餘(張)", StoredDouble(v["S"])},
        {"券增減(張)", StoredDouble(v["SD"])},
        {"融券比率(%)", StoredSingle(v["融券比率"])},
        {"資券相抵(張)", StoredDouble(v["O"])},
        {"券資比(%)", StoredSingle(v["券資比"])},
    };
    for (const ReportValue& value : row) day_table.Fields(value.column).SetValue(value.value);
    day_table.Update();

    for (std::string_view name : {"H_外資", "H_投信", "H_自營商", "N_外資", "N_投信", "N_自營商", "A_外資", "A_投信",
                                  "A_自營商", "B", "L", "SD", "O"}) {
        if (IsMissing(v[name])) {
            LogRawData(definition, day, members);
            break;
        }
    }
    return true;
}

void Fun_ComputeIndexDailyChips(const IndexCompileDef& definition, ui::ProgressBar& bar, ui::Control& label,
                                const std::string& caller_id) {
    label.SetCaption("準備計算產業日籌碼進出統計表中...");
    const std::string report_table = FunStr_IndexSourceTable("M151", "sysdctcs");
    const std::string trust_table = FunStr_IndexSourceTable("M006", "systone");
    const std::string code = foundation::SqlTextValue(definition.Code);

    ado::RecordsetPtr newest_row = foundation::FunRs_Execute(
        "select top 1 日期 from " + trust_table + " where 股票代號='TWA00' order by 日期 desc", "錯誤'628_1'：");
    if (!foundation::QueryRunner().QueryOk) return;
    std::string newest;
    if (newest_row && newest_row->State() == ado::adStateOpen && !newest_row->Eof())
        newest = vb::TextOf(newest_row->Fields(0L).Value());
    foundation::Sub_CloseRecordset(newest_row);

    ado::RecordsetPtr last = foundation::FunRs_Execute(
        "select top 1 日期 from " + report_table + " where 代號='" + code + "' order by 日期 desc", "錯誤'628_2'：");
    if (!foundation::QueryRunner().QueryOk) return;
    std::string start;
    if (!newest.empty() && last && last->State() == ado::adStateOpen && !last->Eof()) {
        const std::string stored = vb::TextOf(last->Fields(0L).Value());
        start = newest < stored ? newest : stored;
    } else {
        start = FunStr_BeforeBaseDate(definition.BaseDate, 13, "yyyymmdd");
    }
    foundation::Sub_CloseRecordset(last);

    const std::string op = FunStr_ChipStartOperator(start, definition, caller_id);
    auto days = FunVec_PeriodsToCompute("select 日期 from " + trust_table + " where 股票代號='TWA00' and 日期 " + op +
                                            " '" + start + "' and 日期 <='" + newest + "' order by 日期",
                                        "日期", "錯誤'629'：", "錯誤'629_2'：", bar, 1);
    if (!days) return;
    const std::string member_table = FunStr_ScratchTableName("產業股票代號暫存表");
    if (!days->empty()) Sub_SaveMemberTable(member_table, definition, "", caller_id);
    const std::string day_table_name = FunStr_ScratchTableName("日籌碼進出統計");
    foundation::FunRs_Execute(DayTableSql(day_table_name), "錯誤'183'：");
    ado::RecordsetPtr day_table = foundation::FunRs_OpenRecordset(
        "select top 1 * from [" + day_table_name + "] ", ado::adOpenKeyset, ado::adLockOptimistic, "錯誤'635'：");
    if (!day_table) return;

    KeptFailure failure;
    std::string last_computed = newest;
    long n = 0;
    for (const std::string& day : *days) {
        Sub_BeforePeriod(++n, 500, 90, label);
        label.SetCaption("計算 " + vb::Left(day, 4) + "年 " + vb::Mid(day, 5, 2) + "月 " + vb::Right(day, 2) +
                         "日 - 日籌碼進出統計");
        if (!Fun_ComputeIndexChipDay(*day_table, definition, day, caller_id, FunStr_MemberSubquery(member_table))) {
            failure.Keep();
            Sub_LogSkippedPeriod(kReportName, definition.Code, day);
            last_computed = n > 1 ? (*days)[n - 2] : "";
            break;
        }
        if (bar.Max > bar.Value) bar.Value += 1;
    }
    foundation::Sub_CloseRecordset(day_table);
    // A day that failed ends the window before it, so the report keeps its rows from that day on.
    if (!last_computed.empty() && StoreWindow(report_table,
                                              " where 代號='" + code + "' and 日期 " + op + " '" + start +
                                                  "' and 日期 <='" + last_computed + "' ",
                                              day_table_name))
        bar.Value = bar.Max;
    failure.Restore();
}

}  // namespace qv::indexes
