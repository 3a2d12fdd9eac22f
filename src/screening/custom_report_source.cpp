// The custom-report source of face "F" rows (see custom_report_source.h).
#include "screening/custom_report_source.h"

#include "catalogue/catalogue_state.h"
#include "catalogue/group_sample.h"
#include "catalogue/sample_members.h"
#include "conditions/condition_def_load.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "screening/field_frame.h"

namespace qv::screening {
namespace {

// The date the report is built for: the newest trading day of the row's window, or the row's own
// period text for any other period kind.
std::string ReportDate(const FieldConditionArgs& args, const std::string& effective_date) {
    const std::string& view = catalogue::Catalogue().DailyQuoteView;
    const std::string date = foundation::SqlTextValue(effective_date);
    std::string sql;
    if (args.Str_期間種類 == "1") {
        sql = " SELECT TOP " + std::to_string(args.Int_期間數目) + "  日期 From " + view + " where  日期<='" + date +
              "' GROUP BY 日期 ORDER BY 日期 DESC  ";
    } else if (args.Str_期間種類 == "2") {
        // One is added because the inner list counts the newest date as well. A period of "3"
        // gives back = 4: the four newest dates up to the screening date are listed, and their
        // minimum is the trading day three before the newest. The outer query then starts from
        // that day.
        const long long back = static_cast<long long>(vb::CLng(vb::Val(args.Str_期間))) + 1;
        sql = " SELECT TOP " + std::to_string(args.Int_期間數目) + "  日期 From " + view +
              " WHERE 日期<= ( select min([幾天前日期].日期) from (select top " + std::to_string(back) +
              "  日期  from " + view + " where 日期<='" + date +
              "' GROUP BY 日期 order by 日期 desc)[幾天前日期] ) GROUP BY 日期 ORDER BY 日期 DESC ";
    } else {
        // The quotes come off because the result is handed on as a plain date value, not pasted in
        // as an SQL literal here.
        return vb::Replace(args.Str_期間, "'", "");
    }
    // Both statements sort newest first and just the first value is read, so the number of dates
    // asked for does not change the answer as long as it is above zero.
    return vb::Trim(foundation::GFunStr_QueryFirstValue(sql, "錯誤'301'："));
}

}  // namespace

std::string FunStr_CustomReportSubquery(const std::string& analysis_class, const std::string& date,
                                        std::int16_t sample_choice, const std::string& running_list,
                                        std::int16_t convert_codes) {
    // This is a reference to the shared current condition, so clearing the codes changes the held
    // report itself and not a copy.
    conditions::ConditionDef& report = conditions::ConditionSql().CurrentCondition;
    report.StockId.clear();
    std::string& selection = catalogue::SampleMembers().GroupSampleSelection;
    const bool replaced = analysis_class == "3" && sample_choice != 2;
    // The copy has to be taken by value before the next line, since selection refers to the shared
    // text that is about to be overwritten.
    const std::string saved = selection;
    if (replaced) selection = sample_choice == 3 ? running_list : std::string();
    conditions::ConditionBuildRequest request;
    request.join_limit = -1;
    request.from_date = date;
    request.to_date = date;
    request.mode_word = "前後關係";
    request.compute_flag = -1;
    request.caller_sample = conditions::WizardStart().CurrentSampleCode;
    request.list_option = convert_codes != 0 ? "True" : "False";
    bool transposed = false;
    // The parentheses are added whatever the builder returns, so an empty statement comes out as
    // "()". FunStr_CustomReportSource relies on that exact text to detect a report that builds
    // nothing.
    const std::string sql = "(" + conditions::GFunStr_BuildConditionSql(request, transposed, report) + ")";
    // The shared text is put back first and then passed to the group sample call, so that call
    // works from the caller's selection and not from the temporary one.
    if (replaced) {
        selection = saved;
        catalogue::Sub_SetGroupSampleVar(conditions::WizardStart().CurrentSampleCode, selection);
    }
    return sql;
}

std::string FunStr_CustomReportSource(const FieldConditionArgs& args, const std::string& effective_date) {
    conditions::ConditionDef& report = conditions::ConditionSql().CurrentCondition;
    if (args.Str_QvMenuId != "MC00") {
        const conditions::ConditionDef loaded =
            conditions::GFunRec_LoadCondition(args.Str_QvMenuId, "", "前後關係", "", args.Str_所屬樣本表);
        // A load that finds nothing is recognised by comparing equal to a default-constructed
        // definition. The check comes before the assignment, so a refused row leaves the report
        // held until then untouched.
        if (loaded == conditions::ConditionDef{})
            throw FieldConditionRefusal(kFieldSettingError, "找不到自訂報表：" + args.Str_QvMenuId);
        report = loaded;
    }
    // Int_MA1 carries the sample choice for these rows. With "MC00" the load above is skipped and
    // the report already held is built.
    const std::string source = FunStr_CustomReportSubquery(args.Str_分析類別, ReportDate(args, effective_date),
                                                           args.Int_MA1, args.Str_RunningList, args.Int_ConvertCodes);
    if (source == "()") throw FieldConditionRefusal(kFieldSettingError, "自訂報表無法組成：" + args.Str_QvMenuId);
    return source;
}

}  // namespace qv::screening
