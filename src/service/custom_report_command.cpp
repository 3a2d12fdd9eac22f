// The kind "2" road: report, code, dates, filter blocks and the report's SQL in place of its name.
#include "service/custom_report_command.h"

#include <optional>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/command_translator.h"
#include "catalogue/group_sample.h"
#include "catalogue/permitted_select.h"
#include "catalogue/sample_members.h"
#include "catalogue/stock_list.h"
#include "conditions/condition_def_load.h"
#include "conditions/condition_sql_dispatch.h"
#include "conditions/wizard_start_values.h"
#include "foundation/query_runner.h"
#include "foundation/sql_text.h"
#include "platform/vb/char_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/recordset.h"
#include "screening/face_builders.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "screening/screening_service.h"

namespace qv::service {
namespace {

using vb::CompareMode;

// The text strictly between the first quote after character `after` of `text` and the next one; nothing
// when either quote is missing. `end` receives the position of the closing quote. `chars` are the characters
// of `text`, found by position instead of counted again on every call.
std::optional<std::string> QuotedAfter(const std::string& text, const vb::CharText& chars, long after, long& end) {
    const std::size_t q1 = chars.chars.find(U'\'', static_cast<std::size_t>(after));
    if (q1 == std::u32string::npos) return std::nullopt;
    const std::size_t q2 = chars.chars.find(U'\'', q1 + 1);
    if (q2 == std::u32string::npos) return std::nullopt;
    end = static_cast<long>(q2) + 1;
    return text.substr(chars.offsets[q1 + 1], chars.offsets[q2] - chars.offsets[q1 + 1]);
}

std::optional<std::string> QuotedAfter(const std::string& text, long after, long& end) {
    return QuotedAfter(text, vb::Chars(text, CompareMode::Binary), after, end);
}

std::string LatestMarketDay() {
    ado::RecordsetPtr rows =
        foundation::FunRs_Execute("SELECT TOP 1 日期 FROM " + catalogue::FunStr_TableDefViewName("M002") +
                                      " WHERE (股票代號 = 'TWA00') ORDER BY 日期 DESC",
                                  "");
    std::string day;
    if (foundation::QueryRunner().QueryOk && rows && !rows->Eof()) day = vb::TextOf(rows->Fields(0L).Value());
    foundation::Sub_CloseRecordset(rows);
    return day;
}

// Every id of the report's tables in the usage list, each once.
void AddReportUsage(const std::string& menu_ids, std::string& usage) {
    for (const std::string& id : vb::Split(menu_ids, ",")) {
        if (id.empty()) continue;
        if (vb::InStr("," + usage + ",", "," + id + ",") == 0) usage += "," + id;
    }
}

// Whether the code value after WHERE goes on past a doubled quote: a code with a quote in it, which the
// value taken (up to the first quote) would not be.
bool CodeHoldsAQuote(const std::string& command) {
    const long w = vb::InStr(command, "WHERE", CompareMode::Text);
    if (w == 0) return false;
    const std::string part = vb::Mid(command, w);
    const long c = vb::InStr(part, "代號", CompareMode::Text);
    long end = 0;
    return c > 0 && QuotedAfter(part, c, end) && vb::Mid(part, end + 1, 1) == "'";
}

// A main-table view shows one code's periods and has no code column of its own.
bool IsOneCodeView(const conditions::ConditionDef& report) {
    const std::string& mode = report.檢視方式;
    return (mode == "1" || mode == "4" || mode == "7") && report.單項目比較欄位.empty();
}

// The column name the command compares with the code: the word around the first 代號 after WHERE.
std::string CodeColumnWritten(const std::string& command) {
    const std::string part = vb::Mid(command, vb::InStr(command, "WHERE", CompareMode::Text));
    const long c = vb::InStr(part, "代號", CompareMode::Text);
    // Back from 代號 to the character that ends the word before it, each looked at by its position.
    const vb::CharText chars = vb::Chars(part, CompareMode::Binary);
    constexpr std::u32string_view kWordEnds = U" \t\r\n([.";
    long start = c;
    while (start > 1 && kWordEnds.find(chars.chars[static_cast<std::size_t>(start - 2)]) == std::u32string_view::npos)
        --start;
    return vb::Mid(part, start, c - start + 2);
}

}  // namespace

std::string FunStr_CodeFromWhere(const std::string& command) {
    const long w = vb::InStr(command, "WHERE", CompareMode::Text);
    if (w == 0) return {};
    const std::string part = vb::Mid(command, w);
    const long c = vb::InStr(part, "代號", CompareMode::Text);
    if (c == 0) return {};
    long end = 0;
    return QuotedAfter(part, c, end).value_or(std::string());
}

std::vector<std::string> FunAry_DateRangeFromWhere(const std::string& text) {
    std::string first;
    std::string last;
    int count = 0;
    const long w = vb::InStr(text, "WHERE", CompareMode::Text);
    if (w > 0) {
        const std::string part = vb::Mid(text, w);
        long at = 0;
        for (const char* column : {"日期", "年月", "年季", "年度"}) {
            at = vb::InStr(part, column, CompareMode::Text);
            if (at > 0) break;
        }
        // Each character once, by its position: the condition may be long.
        const vb::CharText chars = vb::Chars(part, CompareMode::Binary);
        const long length = static_cast<long>(chars.chars.size());
        for (long j = at > 0 ? at + 2 : length + 1; j <= length; ++j) {
            const char32_t c = chars.chars[static_cast<std::size_t>(j - 1)];
            if (c != U'<' && c != U'>' && c != U'=') continue;
            long end = 0;
            const std::optional<std::string> value = QuotedAfter(part, chars, j, end);
            if (!value) break;
            j = end;
            if (c == U'>') {
                first = *value;
                ++count;
            } else if (c == U'<') {
                last = *value;
                ++count;
            } else {
                first = last = *value;
                count = 2;
                break;
            }
        }
    } else if (vb::InStr(text, "-") > 0) {
        std::vector<std::string> pieces = vb::Split(text, "-");
        if (pieces[0].empty()) pieces[0] = "0";
        if (pieces.size() > 1 && pieces[1].empty() && vb::Len(pieces[0]) > 3)
            pieces[1] = vb::String(vb::Len(pieces[0]), "9");
        return pieces;
    }
    if (count == 0) first = last = LatestMarketDay();
    if (count == 1) {
        if (first.empty())
            first = "0";
        else
            last = "99999999";
    }
    return {first, last};
}

std::string FunStr_CustomReportFilter(const conditions::ConditionDef& report, const std::string& date) {
    if (report.篩選規則內容.empty()) return report.StockId;
    conditions::ConditionSql().CurrentCondition = report;
    const catalogue::SampleMemberState& samples = catalogue::SampleMembers();
    std::string list = samples.GroupSampleSelection.empty() ? samples.GroupSampleSource : samples.GroupSampleSelection;
    screening::ScreeningRequest request;
    request.Str_哪一面 = "F";
    request.Str_Date = date;
    request.Str_PeriodContext = "D";
    for (const std::string& block : vb::Split(report.篩選規則內容, "@|@")) {
        screening::Screening().ScreenCodeList = list;
        screening::VariableItemsCall call;
        call.Items = vb::Split(block, "@;@");
        call.Face = "F";
        call.StartList = list;
        call.JoinWord = "而且";
        call.Request = &request;
        call.所屬樣本表 = conditions::WizardStart().CurrentSampleCode;
        try {
            list = screening::InstalledFaceBuilders().variable_items(call);
        } catch (const screening::ScreeningFailure& failure) {
            return failure.description;
        }
        if (list.empty()) break;
    }
    return list.empty() ? "''" : list;
}

std::string FunStr_CustomReportSql(catalogue::TranslatedCommand& command, const std::string& report_name,
                                   std::string& usage) {
    if (vb::InStr(command.text(), "From", CompareMode::Text) == 0) return catalogue::kErrorSyntax;
    catalogue::SampleMemberState& samples = catalogue::SampleMembers();
    samples.AllStocksCodes = catalogue::GSub_LoadStockList();
    samples.AllStocksSelection = samples.AllStocksCodes;
    conditions::ConditionDef report =
        conditions::GFunRec_LoadCondition(report_name, "", "", conditions::kReportCaller, "NULL");
    AddReportUsage(report.AllQvMenuIDs, usage);
    catalogue::GSub_定義群組樣本變數(conditions::WizardStart().CurrentSampleCode);
    conditions::ConditionSql().WhereCodeValue = FunStr_CodeFromWhere(command.text());
    if (CodeHoldsAQuote(command.text())) return catalogue::kErrorSyntax;
    const bool fixed_range = vb::InStr(report.SelectDate, "-") > 0;
    const std::vector<std::string> dates = FunAry_DateRangeFromWhere(fixed_range ? report.SelectDate : command.text());
    const std::string first = dates.empty() ? std::string() : dates.front();
    const std::string last = dates.size() > 1 ? dates[1] : std::string();
    samples.GroupSampleSelection = report.StockId;
    if (report.AllQvMenuIDs.empty()) return kErrorReportNotFound;
    // A range that ends before it begins selects nothing a client could mean.
    if (!last.empty() && first > last) return catalogue::kErrorSyntax;
    report.StockId = FunStr_CustomReportFilter(report, first);
    if (vb::Left(report.StockId, 6) == "Error_") return report.StockId;

    conditions::ConditionBuildRequest request;
    request.join_limit = -1;
    request.from_date = first;
    request.to_date = last;
    request.report_flag = -1;
    request.caller_program = conditions::kReportCaller;
    request.compute_flag = -1;
    bool transposed = false;
    std::string sql = conditions::GFunStr_BuildConditionSql(request, transposed, report);
    const std::string& code = conditions::ConditionSql().WhereCodeValue;
    if (IsOneCodeView(report) && !code.empty() && !sql.empty())
        sql = "SELECT N'" + foundation::SqlTextValue(code) + "' AS [" +
              foundation::SqlBracketName(CodeColumnWritten(command.text())) + "], [報表內容].* FROM (" + sql +
              ") AS [報表內容]";
    // The report's SQL may read what its builders read: the views of its tables and its scratch tables.
    const std::vector<std::string> tables = catalogue::TablesReadBy(sql).value_or(std::vector<std::string>());
    if (fixed_range) {
        command = catalogue::TranslatedCommand("");
        command.InsertAt(0, sql, catalogue::TranslatedPlace::Kind::Sample, tables);
        return {};
    }
    // The character right after "From" stands on both sides of the derived table; the report's name
    // becomes its alias.
    const std::string& text = command.text();
    const long p = vb::InStr(text, "From", CompareMode::Text);
    const std::size_t offset = vb::Left(text, p + 4).size();
    command.InsertAt(offset, "(" + sql + ")" + " as " + vb::Mid(text, p + 4, 1),
                     catalogue::TranslatedPlace::Kind::Sample, tables);
    return {};
}

}  // namespace qv::service
