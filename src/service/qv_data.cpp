// QvData (see qv_data.h) and the member of QvConnection that walks it. Client's thread; it reads this
// thread's request context, permission list and connection.
#include "service/qv_data.h"

#include <optional>

#include <fmt/format.h>

#include "catalogue/catalogue_state.h"
#include "foundation/cipher.h"
#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/settings/vb_settings.h"
#include "platform/vb/conversions.h"
#include "platform/vb/text.h"
#include "qvlink/qv_connection.h"
#include "service/call_end.h"
#include "service/call_log.h"
#include "service/client_options.h"
#include "service/public_boundary.h"
#include "service/request_preparation.h"
#include "service/request_road.h"

namespace qv::service {
namespace {

using foundation::Context;
using foundation::QueryRunner;

// The user's choice of delayed data for the report, for the four reports that have delayed views;
// nothing for any other report.
std::optional<std::string_view> DelayedOptionKey(const std::string& display_name) {
    if (display_name == "日收盤表排行" || display_name == "日收盤還原表排行" ||
        display_name == "日收盤還原表排行(還原分紅)")
        return kDelayedDailyCloseKey;
    if (display_name == "日常用技術指標表") return kDelayedIndicatorsKey;
    return std::nullopt;
}

std::string DelayedView(const std::string& display_name, std::string view) {
    const auto key = DelayedOptionKey(display_name);
    if (!key) return view;
    const std::int16_t option =
        vb::CInt(vb::Variant(settings::GetSetting("Drevona", kClientOptionsSection, *key, "0")));
    const std::string quote_date = foundation::GFunStr_QueryFirstValue(
        "SELECT setting FROM Northwind.dbo.sysdata WHERE (appname = N'QvQuote') AND (sectionname = N'TYPE') AND "
        "(keyname = N'Date')",
        "錯誤'651'：");
    if (!vb::Trim(quote_date).empty() && option != 1) return view;
    if (display_name == "日收盤還原表排行(還原分紅)" && vb::Len(view) > 0)
        return vb::Left(view, vb::Len(view) - 1) + "quote" + vb::Right(view, 1);
    return view + "quote";
}

}  // namespace

std::string FunStr_StripSqlChars(const std::string& text) {
    std::string stripped = text;
    for (std::string_view removed : {"[", "]", " ", "　", "'"}) stripped = vb::Replace(stripped, removed, "");
    return stripped;
}

bool FunBool_InTablePermission(const std::string& name, const std::vector<catalogue::TableDefinition>& list) {
    for (const auto& entry : list)
        if (entry.DisplayName == name) return true;
    return false;
}

std::array<std::string, 3> FunAry_ReportView(const std::string& display_name) {
    std::array<std::string, 3> view;
    auto recordset = foundation::FunRs_Execute("select CSViewName, 週期編號, 代號種類 from sysqan where 顯示名稱='" +
                                                   foundation::Crypt().Fun加密(display_name, false) + "' ",
                                               "錯誤''：");
    if (!recordset || recordset->State() != ado::adStateOpen) return view;
    if (!recordset->Eof()) {
        std::int16_t key_number = 0;
        view[0] = foundation::Crypt().Fun解密(vb::TextOf(recordset->Fields("CSViewName").Value()), key_number);
        view[0] = DelayedView(display_name, view[0]);
        const std::string period = vb::TextOf(recordset->Fields("週期編號").Value());
        view[1] = period == "M" ? "年月" : period == "Q" ? "年季" : period == "Y" ? "年度" : "日期";
        view[2] = vb::TextOf(recordset->Fields("代號種類").Value()) == "S" ? "股票代號" : "代號";
    }
    recordset->Close();
    return view;
}

namespace {

// The four arguments of a QvData call.
struct DataRequest {
    std::string report;
    std::string field;
    std::string code;
    std::string date;
};

// The report's view and the columns that hold its dates and codes.
struct ReportView {
    std::string table;
    std::string date_column;
    std::string code_column;
};

// The arguments without SQL characters; nothing when the report, the field or the code is blank.
std::optional<DataRequest> CleanArguments(const DataRequest& given) {
    if (vb::Trim(given.report).empty() || vb::Trim(given.field).empty() || vb::Trim(given.code).empty())
        return std::nullopt;
    return DataRequest{FunStr_StripSqlChars(given.report), FunStr_StripSqlChars(given.field),
                       FunStr_StripSqlChars(given.code), FunStr_StripSqlChars(given.date)};
}

// The view of a report the user may read and the catalogue describes whole; nothing otherwise. Logs both
// checks.
std::optional<ReportView> ResolveReportView(const std::string& report) {
    LogG("檢查QvDate權限");
    std::array<std::string, 3> view;
    if (FunBool_InTablePermission(report, catalogue::PermittedEntries())) {
        view = FunAry_ReportView(report);
        LogG("檢查QvDate權限(通過)");
    } else {
        LogU("檢查QvDate權限(失敗)");
    }
    LogG("檢查報表資訊");
    if (view[0].empty() || view[1].empty() || view[2].empty()) {
        LogG("檢查報表資訊(失敗)：" + std::string(kDataReportError));
        return std::nullopt;
    }
    LogG("檢查報表資訊(通過)");
    return ReportView{view[0], view[1], view[2]};
}

// The latest date of `code` in the view (empty when it has no row); `date` unchanged when the query fails.
std::string LatestDate(const ReportView& view, const std::string& code, std::string date) {
    LogG("組合命令1待查詢");
    auto latest =
        foundation::FunRs_Execute(fmt::format("Select Top 1 [{0}] From {1} Where {2} = '{3}' Order by [{0}] Desc",
                                              view.date_column, view.table, view.code_column, code),
                                  "");
    if (!QueryRunner().QueryOk) {
        LogU("組合命令1查詢錯誤");
        return date;
    }
    LogG("組合命令1查詢成功");
    return latest && latest->State() == ado::adStateOpen && !latest->Eof() ? vb::TextOf(latest->Fields(0L).Value())
                                                                           : std::string();
}

// The value of one cell, or the query's error.
struct CellRead {
    vb::Variant value = std::string();  // a number when its text is numeric; the empty text without a row
    std::string error;
};

CellRead ReadCell(const std::string& sql) {
    CellRead cell;
    auto row = foundation::FunRs_Execute(sql, "");
    if (!QueryRunner().QueryOk) {
        cell.error = QueryRunner().LastQueryError;
        LogU("組合命令2查詢錯誤");
        return cell;
    }
    if (row && row->State() == ado::adStateOpen && !row->Eof() && !row->Fields(0L).Value().IsNull()) {
        const std::string text = vb::TextOf(row->Fields(0L).Value());
        cell.value = vb::IsNumeric(vb::Variant(text)) ? vb::Variant(vb::CDbl(vb::Variant(text))) : vb::Variant(text);
    }
    if (row && row->State() == ado::adStateOpen) row->Close();
    LogG("組合命令2查詢成功");
    return cell;
}

}  // namespace

DataResult RunDataRoad(std::string report, std::string field, std::string code, std::string date) {
    CallEnd end("QvData");
    LogCallOpening("呼叫方QvData", "報表=" + report + "、欄位=" + field + "、代號=" + code + "、日期=" + date);
    std::string error;
    std::optional<DataRequest> request;
    std::optional<ReportView> view;
    if (!FunBool_PrepareRequest("5", "E", true, "")) {
        error = kDataInitError;
    } else if (!(request = CleanArguments({report, field, code, date}))) {
        error = kDataArgumentError;
    } else if (!(view = ResolveReportView(request->report))) {
        error = kDataReportError;
    }
    std::string sql;
    std::optional<double> start;
    vb::Variant value = std::string();
    if (error.empty()) {
        if (request->date == kLatestDate || request->date.empty()) {
            start = foundation::NowSerial();
            request->date = LatestDate(*view, request->code, request->date);
        }
        if (!start) start = foundation::NowSerial();
        LogG("組合命令2待查詢");
        sql = fmt::format("Select [{}] From {} Where {} = '{}' And {} = '{}'", request->field, view->table,
                          view->date_column, request->date, view->code_column, request->code);
        CellRead cell = ReadCell(sql);
        value = std::move(cell.value);
        error = std::move(cell.error);
    }
    CallEnd::LogSpecialRecord({sql, start, error, true});
    if (!error.empty()) value = error;
    return DataResult{std::move(value), end.Finish()};
}

}  // namespace qv::service

namespace qv {

vb::Variant QvConnection::QvData(std::string Str_報表名稱, std::string Str_欄位名稱, std::string Str_代號,
                                 std::string Str_日期) {
    return service::AtPublicBoundary([&] {
        auto result = service::RunDataRoad(std::move(Str_報表名稱), std::move(Str_欄位名稱), std::move(Str_代號),
                                           std::move(Str_日期));
        ErrorMessage_ = std::move(result.error_message);
        return result.value;
    });
}

}  // namespace qv
