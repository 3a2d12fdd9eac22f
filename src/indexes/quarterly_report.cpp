#include "indexes/quarterly_report.h"

#include "foundation/query_runner.h"
#include "foundation/settings_stores.h"
#include "foundation/sql_text.h"
#include "indexes/classic_quarter.h"
#include "indexes/ifrs_quarter.h"
#include "indexes/published_quarter.h"
#include "indexes/refresh_steps.h"
#include "indexes/report_row.h"
#include "platform/ui/controls.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::indexes {
namespace {

constexpr std::string_view kReportName = "產業季財報";

// Both column sets of quarter `q`, stored in one row. False, with nothing stored, when a statement failed.
bool StoreQuarter(const IndexCompileDef& definition, const std::string& q, const std::string& source,
                  const std::string& target, const std::string& members) {
    auto classic = Sub_ComputeIndexQuarter(q, source, members);
    if (!classic) return false;
    auto ifrs = Sub_ComputeIndexQuarterIFRS(q, source, members);
    if (!ifrs) return false;
    classic->insert(classic->end(), ifrs->begin(), ifrs->end());
    return FunBool_StoreReportRow("select * from " + target + " where [年季]='" + q + "' and [代號] ='" +
                                      foundation::SqlTextValue(definition.Code) + "'",
                                  "錯誤'628'：", {target, "年季", q, definition.Code}, *classic);
}

}  // namespace

std::string Fun_ComputeIndexQuarterlyReport(const IndexCompileDef& definition, ui::ProgressBar& bar, ui::Control& label,
                                            const std::string& caller_id) {
    label.SetCaption("準備計算產業季財報表中...");
    const std::string source = FunStr_IndexSourceTable("M520", "sysqesly_ifrs");
    const std::string target = FunStr_IndexSourceTable("M145", "sysqproperty");
    const std::string member_table = FunStr_ScratchTableName("月產業股票代號暫存表");
    const std::string newest = foundation::GFunStr_GetSysData("Drevona", "TYPE", "NewQuarter", "");

    ado::RecordsetPtr last =
        foundation::FunRs_Execute("select top 1 年季 from " + target + " where 代號='" +
                                      foundation::SqlTextValue(definition.Code) + "' order by 年季 desc",
                                  "錯誤'623'：");
    if (!foundation::QueryRunner().QueryOk) return "";
    std::string op = ">=";
    std::string start;
    if (!newest.empty() && last && last->State() == ado::adStateOpen && !last->Eof()) {
        const std::string stored = vb::TextOf(last->Fields(0L).Value());
        op = ">";
        start = newest <= stored ? newest : stored;
    } else {
        start = FunStr_LatestPublishedQuarter(FunStr_BeforeBaseDate(definition.BaseDate, 12, "yyyymm"));
    }
    foundation::Sub_CloseRecordset(last);

    auto quarters = FunVec_PeriodsToCompute("select distinct 年季 from " + source + " where 年季 " + op + "'" + start +
                                                "' and 年季 <='" + newest + "' order by 年季",
                                            "年季", "錯誤'624'：", "錯誤'624_2'：", bar, 0);
    if (!quarters) return "";
    if (!quarters->empty()) Sub_SaveMemberTable(member_table, definition, "錯誤'624_3'：", caller_id);

    KeptFailure failure;
    long i = 0;
    for (const std::string& q : *quarters) {
        Sub_BeforePeriod(++i, 10, 5, label);
        label.SetCaption("計算 " + vb::Left(q, 4) + "年 " + vb::Right(q, 2) + "季 - 產業季財報");
        if (!StoreQuarter(definition, q, source, target, FunStr_MemberSubquery(member_table))) {
            failure.Keep();
            Sub_LogSkippedPeriod(kReportName, definition.Code, q);
            break;
        }
        if (bar.Max > bar.Value) bar.Value += 1;
    }
    foundation::FunRs_Execute("IF  EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[" + member_table +
                                  "]') AND OBJECTPROPERTY(id, N'IsUserTable') = 1) DROP TABLE [dbo].[" + member_table +
                                  "]",
                              "錯誤'16'：");
    failure.Restore();
    bar.Value = bar.Max;
    return "";
}

}  // namespace qv::indexes
