// The frame of a field-condition row and the dispatch to its operator family (see field_condition.h).
#include "screening/field_condition.h"

#include "catalogue/catalogue_lookups.h"
#include "catalogue/catalogue_state.h"
#include "catalogue/period_availability.h"
#include "catalogue/table_description.h"
#include "catalogue/table_sources.h"
#include "catalogue/well_known_views.h"
#include "conditions/latest_period_value.h"
#include "foundation/logs.h"
#include "foundation/request_context.h"
#include "platform/vb/text.h"
#include "screening/custom_report_source.h"
#include "screening/field_frame.h"
#include "screening/field_rank.h"
#include "screening/moving_average.h"
#include "screening/new_extreme.h"
#include "screening/period_increase.h"
#include "screening/screening_options.h"
#include "screening/screening_service.h"
#include "screening/value_comparison.h"

namespace qv::screening {
namespace {

constexpr const char* kReleaseRule = "資料已補齊的最新一期";

bool IsEventFromOtherSample(const FieldConditionArgs& args) {
    return args.Str_哪一面 == "8" && args.Str_SampleView != catalogue::Views().View_B001;
}

// Code column, code table and join source of the result.
void SetCodeSource(const FieldConditionArgs& args, FieldFrame& frame) {
    if (IsEventFromOtherSample(args)) {
        frame.CodeColumn = "代號";
        frame.CodeTable = catalogue::Views().View_B001;
        return;
    }
    const SampleSource source = FunRec_SampleSource(args.Str_所屬樣本表, args.Int_ConvertCodes, args.Str_Date);
    frame.CodeColumn = source.CodeColumn;
    frame.CodeTable = source.CodeTable;
    frame.JoinSource = source.JoinSource;
}

// Period column and effective date of the row's table; the period letter is that of the table.
void SetPeriod(const FieldConditionArgs& args, const std::string& letter, FieldFrame& frame) {
    frame.EffectiveDate = args.Str_Date;
    const bool release_rule =
        args.Str_PeriodContext.empty() ||
        (ScreeningOptions().AdvancedFilterPeriodRule == kReleaseRule && args.Str_PeriodContext == "D");
    if (release_rule) {
        frame.PeriodColumn = catalogue::FunStr_PeriodColumn(letter);
        if ((letter == "M" || letter == "Q" || letter == "Y") && !IsEventFromOtherSample(args)) {
            frame.EffectiveDate = catalogue::GFunStr_DataPeriodAsOfDate(
                args.Str_Date, args.Str_QvMenuId, args.Str_PeriodContext, frame.PeriodColumn, frame.View);
        }
        return;
    }
    if (args.Str_分析類別 != "1" && args.Str_分析類別 != "2") return;
    frame.PeriodColumn = catalogue::FunStr_PeriodColumn(letter);
    if (args.Str_哪一面 == "8") return;
    const std::string period = catalogue::GFunStr_LatestPeriodDate(letter, args.Str_PeriodContext, args.Str_Date, "");
    frame.EffectiveDate = conditions::FunStr_LatestValueNotAfter(frame.PeriodColumn, frame.View, period);
}

// `sql` with the result's code column in place of 股票代號; the text itself when that is the column.
std::string WithCodeColumn(std::string sql, const std::string& column) {
    if (column == "股票代號") return sql;
    return vb::Replace(sql, "股票代號", column);
}

// The statement of the row's operator family, before the code column is put in.
std::string FamilySql(const FieldConditionArgs& args, const FieldFrame& frame) {
    const std::string& op = args.Str_比較方式;
    if (args.Str_分析類別 == "2") return FunStr_MovingAverageSql(args, frame);
    if (FunBool_IsValueComparison(op)) return FunStr_ValueComparisonSql(args, frame);
    if (FunBool_IsNewExtreme(op)) return FunStr_NewExtremeSql(args, frame);
    if (FunBool_IsIncreaseDecrease(op)) return FunStr_IncreaseDecreaseSql(args, frame);
    throw FieldConditionRefusal(kFieldSettingError, "比較方式不明：" + op);
}

std::string Build(const FieldConditionArgs& args) {
    const std::string& analysis = args.Str_分析類別;
    if (analysis != "1" && analysis != "2" && analysis != "3") {
        throw FieldConditionRefusal(kFieldSettingError, "分析類別不明：" + analysis);
    }
    const bool report = args.Str_哪一面 == "F";
    FieldFrame frame;
    SetCodeSource(args, frame);
    if (analysis == "3" && !report) return WithCodeColumn(FunStr_FieldRankSql(args), frame.CodeColumn);
    // The table's period letter, view and source, read from its description.
    std::string letter, source;
    if (report) {
        // A custom report is dated by the daily quotes and read as a derived table.
        letter = "D";
        frame.View = catalogue::Catalogue().DailyQuoteView;
    } else if (const catalogue::TableDefinition* e = catalogue::FunRec_DescribedTableDef(args.Str_QvMenuId)) {
        letter = e->PeriodId;
        frame.View = e->ViewName;
        source = e->SourceSql;
    }
    if (frame.View.empty()) throw FieldConditionRefusal(kFieldSettingError, "找不到表格：" + args.Str_QvMenuId);
    SetPeriod(args, letter, frame);
    if (frame.EffectiveDate.empty()) return {};
    if (report) {
        frame.View = kCustomReportTable;
        source = FunStr_CustomReportSource(args, frame.EffectiveDate);
        if (analysis == "3") {
            catalogue::TableDescription table{};
            table[0] = letter;
            table[1] = kCustomReportTable;
            table[13] = source;
            return WithCodeColumn(FunStr_FieldRankSql(args, table), frame.CodeColumn);
        }
    }
    if (args.Str_CategorySource.empty()) {
        frame.CodeWord = "股票代號";
        frame.SourceSql = source;
    } else {
        frame.CodeWord = "分類代號";
    }
    frame.CompareValue = args.Str_比較數值.empty() ? "0" : args.Str_比較數值;
    return WithCodeColumn(FamilySql(args, frame), frame.CodeColumn);
}

}  // namespace

std::string FunStr_FieldConditionSql(const FieldConditionArgs& args) {
    try {
        return Build(args);
    } catch (const FieldConditionRefusal& refusal) {
        const std::string message = "欄位條件無法組成：" + std::string(refusal.what());
        foundation::Sub_ErrorLog(message);
        foundation::Sub_Log(message, foundation::Context().LogDir, 1);
        return refusal.error_text;
    }
}

}  // namespace qv::screening
