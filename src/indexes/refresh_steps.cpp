#include "indexes/refresh_steps.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/well_known_views.h"
#include "conditions/scratch_table_save.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/scratch_tables.h"
#include "foundation/waits.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_loop.h"
#include "platform/vb/conversions.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"

namespace qv::indexes {

std::string FunStr_IndexSourceTable(const std::string& code, std::string_view fallback) {
    std::string view = catalogue::FunStr_TableDefViewName(code);
    return view.empty() ? std::string(fallback) : view;
}

std::string FunStr_StockListTable() {
    const std::string& view = catalogue::Views().View_A058;
    return view.empty() ? std::string("sysindicall") : view;
}

std::string FunStr_ScratchTableName(std::string_view suffix) {
    return foundation::HostScratchTableName(suffix);
}

std::string FunStr_MemberSubquery(const std::string& member_table) {
    return "select 股票代號 from [" + member_table + "]";
}

std::string FunStr_BeforeBaseDate(const std::string& base_date, int months, std::string_view pattern) {
    const std::string slashed =
        vb::Mid(base_date, 1, 4) + "/" + vb::Mid(base_date, 5, 2) + "/" + vb::Mid(base_date, 7, 2);
    return vb::Format(vb::DateAdd("m", -months, vb::Variant(slashed)), pattern);
}

std::optional<std::vector<std::string>> FunVec_PeriodsToCompute(const std::string& list_sql, std::string_view column,
                                                                std::string_view list_tag, std::string_view count_tag,
                                                                ui::ProgressBar& bar, float extra) {
    ado::RecordsetPtr list = foundation::FunRs_Execute(list_sql, list_tag);
    if (!foundation::QueryRunner().QueryOk) return std::nullopt;
    std::vector<std::string> periods;
    for (; list && list->State() == ado::adStateOpen && !list->Eof(); list->MoveNext())
        periods.push_back(vb::TextOf(list->Fields(0L).Value()));
    foundation::Sub_CloseRecordset(list);
    bar.Value = 0;
    if (periods.empty()) {
        bar.Max = 1;
        return periods;
    }
    const std::string unordered = vb::Replace(list_sql, "order by " + std::string(column), "");
    ado::RecordsetPtr count = foundation::FunRs_Execute(
        "select count(" + std::string(column) + ") 回傳筆數  from (" + unordered + ") TempTable", count_tag);
    if (!foundation::QueryRunner().QueryOk) return std::nullopt;
    bar.Max = vb::CSng(count->Fields("回傳筆數").Value()) + extra;
    foundation::Sub_CloseRecordset(count);
    bar.Value = 1;
    return periods;
}

void Sub_BeforePeriod(long n, long every, float milliseconds, ui::Control& label) {
    ui::Yield();
    if (n % every == 0) foundation::GSub_WaitWithProgress(milliseconds, label);
}

void Sub_SaveMemberTable(const std::string& member_table, const IndexCompileDef& definition, std::string_view tag,
                         const std::string& /*caller_id*/) {
    conditions::FunBool_SaveQueryToTable(
        member_table,
        "select 股票代號 from " + FunStr_StockListTable() + " where 股票代號 in (" + definition.Members + ")", "取代",
        std::string(tag));
}

void Sub_LogSkippedPeriod(std::string_view report, const std::string& code, const std::string& period) {
    foundation::Sub_ErrorLog("代號'" + code + "'計算[" + std::string(report) + "]" + period +
                             "時資料查詢失敗，此期未存入，待下次計算時重算。");
}

void KeptFailure::Keep() {
    failed_ = !foundation::QueryRunner().QueryOk;
    error_ = foundation::QueryRunner().LastQueryError;
}

void KeptFailure::Restore() const {
    if (!failed_) return;
    foundation::QueryRunner().QueryOk = false;
    foundation::QueryRunner().LastQueryError = error_;
}

}  // namespace qv::indexes
