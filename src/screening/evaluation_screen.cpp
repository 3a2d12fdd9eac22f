// The bull/bear evaluation screening (see evaluation_screen.h).
#include "screening/evaluation_screen.h"

#include <vector>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/table_description.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/evaluation_table.h"
#include "screening/ranking_frame.h"
#include "screening/screening_failure.h"

namespace qv::screening {
namespace {

// The dates to evaluate, newest first for kinds "1" and "2", as written otherwise.
std::vector<std::string> EvaluationDates(const EvaluationScreenArgs& args) {
    // An empty period gives one empty date, not an empty vector, so the caller's loop still runs
    // once and evaluates with an empty date.
    if (args.Str_期間種類 != "1" && args.Str_期間種類 != "2") {
        if (args.Str_期間.empty()) return {""};
        return vb::Split(args.Str_期間, ",");
    }
    const std::string menu =
        args.Str_所屬樣本表.empty() ? "M002" : catalogue::FunStr_TableDefDailyQvMenuId(args.Str_所屬樣本表);
    const catalogue::TableDescription description = catalogue::FunAry_TableDefDescription(menu);
    const std::string& id = description[0];
    // The first field of the table description tells the period unit. "M", "Q" and "Y" pick their
    // own period column, and anything else falls back to the daily date column.
    const std::string column = id == "M" ? "年月" : id == "Q" ? "年季" : id == "Y" ? "年度" : "日期";
    const std::string& view = description[1];
    if (view.empty()) RaiseSettingError("找不到日期表：" + menu);
    const std::string where = FunStr_NotAfterClause(column, args.Str_Date);
    const std::string count = std::to_string(args.Int_期間數目);
    if (args.Str_期間種類 == "1")
        return FunVec_FirstColumn(FunStr_LatestPeriodsSql(count, column, view, where) + " ", "");
    // The count is one higher than the stored text, so "3" is passed as "4", in the same way as
    // the custom report counts its dates back.
    const std::string back = vb::NumberText(vb::Val(args.Str_期間) + 1);
    return FunVec_FirstColumn(FunStr_PeriodsBackSql(count, back, column, view, where), "");
}

}  // namespace

std::string FunStr_EvaluationFilterSql(const std::string& date, const EvaluationScreenArgs& args,
                                       const std::string& running) {
    // The comparison sign is pasted into the statement as it stands, so it has to pass this check
    // before any SQL is put together.
    Sub_CheckComparison(args.Str_比較方式);
    const std::string code =
        args.Str_所屬樣本表.empty() ? "股票代號" : catalogue::FunStr_CodeColumn(args.Str_所屬樣本表);
    const std::string compared = args.Str_比較欄位種類 == "1" ? "符合數量" : "評分";
    // FunStr_EvaluationSql writes the id it settles on back through its reference parameter. The
    // local copy takes that change, as args is const.
    std::string evaluation_id = args.Str_評鑑編號;
    const std::string table =
        FunStr_EvaluationSql(date, evaluation_id, running, args.Str_所屬樣本表, args.Str_PeriodUnit, args.Str_ViewText);
    if (table.empty()) RaiseSettingError("多空評鑑沒有可用的項目：" + args.Str_評鑑編號);
    return "select " + code + " from (" + table + ") as [多空評鑑內容] where " + compared + args.Str_比較方式 +
           vb::SingleText(args.Sng_比較數值) + " ";
}

std::string FunStr_EvaluationScreen(const EvaluationScreenArgs& args) {
    // Checked here too, so that a bad sign is reported before the date lookup runs and even when
    // the running list is empty.
    Sub_CheckComparison(args.Str_比較方式);
    std::string running = args.Str_RunningList;
    for (const std::string& date : EvaluationDates(args)) {
        // Once no code is left, the remaining dates are passed over without a query.
        if (running.empty()) continue;
        // Each date's statement is run before the next one is built, because the scratch tables it
        // reads are replaced by the next build. The result narrows the input of the next date: if
        // "A,B,C" leaves "A,C" on the first date, B is not evaluated on the second.
        running = FunStr_RunCodeListSql(FunStr_EvaluationFilterSql(date, args, running), "多空評鑑 " + date,
                                        args.Str_CallerProgram);
    }
    return running;
}

}  // namespace qv::screening
