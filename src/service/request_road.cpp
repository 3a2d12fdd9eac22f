// The road of the request members of QvConnection (see request_road.h). Client's thread; everything it
// keeps is the thread's module state (Conn, LastQueryError, UnusualLog, Trace).
#include "service/request_road.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "catalogue/kept_translations.h"
#include "catalogue/saved_command_sources.h"
#include "foundation/cipher.h"
#include "foundation/component_folder.h"
#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "foundation/sql_text.h"
#include "foundation/ui_helpers.h"
#include "platform/settings/registry.h"
#include "platform/vb/text.h"
#include "qvlink/version.h"
#include "service/call_end.h"
#include "service/call_log.h"
#include "service/request_preparation.h"
#include "service/usage_records.h"

namespace qv::service {
namespace {

using foundation::Context;
using foundation::QueryRunner;

// The SQL a call runs, chosen from its kind and command: the version row, a translation, or an error row; and
// whether the command was parsed and its tables' use counted (the count's last line is the caller's).
struct ChosenSql {
    std::string sql;
    bool counted = false;
};

ChosenSql ChooseSql(const RoadMember& member, const std::string& kind, const std::string& command,
                    const RoadRequest& request, bool prepared) {
    const bool is_kind9 = member.translate_only && kind == "9";
    if (!prepared && !is_kind9) {
        std::string sql = ErrorRowSql(kPreparationError, "4");
        LogU(std::string("登入驗證失敗：") + std::string(kPreparationError) + ":4");
        return {std::move(sql)};
    }
    if (kind == "TREE") return {std::string(kVersionRowSql)};
    const bool accepted =
        kind == "1" || kind == "2" || kind == "3" || (member.translate_only ? kind == "9" : kind == "5");
    if (!accepted) {
        LogU(std::string("命令待解析：") + std::string(kParameterError));
        return {ErrorRowSql(kParameterError, "3")};
    }
    std::string usage_list;
    std::string result;
    if (kind == "3" && command.empty()) {
        LogU(std::string("命令待解析：") + std::string(kParameterError));
        result = ErrorRowSql(kParameterError, "1");
    } else if (kind == "3") {
        LogG("命令待解析");
        result = catalogue::SavedCommands().saved_filter(command, request.stock_names);
    } else if (kind == "9") {
        result = catalogue::SavedCommands().filter_items(command, request.date1, request.stock_names, request.stocks);
    } else {
        LogG("命令待解析");
        if (member.trace_steps) foundation::AddTrace("準備 解析Sql字串");
        std::string translated_command = command;
        result = catalogue::FunStr_TranslateKept("SQL" + kind, translated_command, usage_list);
        if (member.trace_steps) foundation::AddTrace("完成 解析Sql字串");
    }
    // A lookup that read a damaged or unreadable file answered "not there": the file's fault is the answer.
    if (const std::string& fault = QueryRunner().StorageFault; !fault.empty()) result = "Error_" + fault;
    if (result.empty()) {
        LogU(std::string("命令解析錯誤：") + std::string(kParameterError));
        return {ErrorRowSql(kParameterError, "2")};
    }
    if (vb::Left(result, 6) == "Error_") {
        LogU("命令解析錯誤：" + result);
        return {ErrorRowSql(result)};
    }
    if (member.trace_steps) foundation::AddTrace("準備 新增使用Table次數");
    {
        const foundation::LogLinesTogether together;
        LogG("命令解析完成");
        LogG("統計資料待更新");
    }
    Sub_RecordTableUsage(usage_list, vb::UCase(foundation::GFunStr_ComputerName()),
                         static_cast<std::int16_t>(kind == "9" ? 9 : std::stoi(kind)));
    return {std::move(result), true};
}

// The road's clean-up before the end of the call: this computer's scratch tables go, and the result is
// counted and disconnected.
void CleanUp(RoadResult& result) {
    GSub_DropHostTempTables();
    if (result.recordset && result.recordset->State() == ado::adStateOpen)
        result.record_count = result.recordset->RecordCount();
    if (result.recordset) result.recordset->SetActiveConnection(nullptr);
}

// The call's SQL chosen and, unless the member only translates, run into `result`.
void RunCall(const RoadMember& member, std::string& kind, const std::string& command, const RoadRequest& request,
             bool prepared, RoadResult& result) {
    ChosenSql chosen = ChooseSql(member, kind, command, request, prepared);
    result.sql = std::move(chosen.sql);
    double start = 0;
    {
        // The count's end and the query's start, one right after the other.
        const foundation::LogLinesTogether together;
        if (chosen.counted) {
            LogG("統計資料更新完成");
            if (member.trace_steps) foundation::AddTrace("完成 新增使用Table次數");
        }
        if (member.translate_only) return;
        if (member.trace_steps) foundation::AddTrace("準備 開資料庫Execute");
        start = foundation::NowSerial();
        LogG("還原命令待查詢");
    }
    result.recordset = member.open_keyset
                           ? foundation::FunRs_OpenRecordset(result.sql, ado::adOpenKeyset, ado::adLockReadOnly, "")
                           : foundation::FunRs_Execute(result.sql, "");
    {
        const foundation::LogLinesTogether together;
        LogG("還原命令查詢結束");
        if (result.recordset && result.recordset->State() == ado::adStateOpen && result.recordset->RecordCount() > 0)
            LogG(fmt::format("查詢結果：({},{})", result.recordset->Fields().Count(), result.recordset->RecordCount()));
    }
    if (member.trace_steps) {
        foundation::AddTrace("完成 開資料庫Execute");
        result.log = Context().Trace;
    }

    const std::string& query_error = QueryRunner().LastQueryError;
    CallEnd::LogSpecialRecord({result.sql, start, query_error});
    if (member.kind_gets_error && !query_error.empty()) kind = query_error;
}

}  // namespace

void Sub_RecordTableUsage(const std::string& usage_list, const std::string& user_name, std::int16_t function_id) {
    for (const std::string& item : vb::Split(usage_list, ",")) {
        if (item.empty() || item == "W000") continue;
        Sub_AddTableUse(6, function_id, item, user_name);
    }
}

std::string ErrorRowSql(std::string_view text, std::string_view code) {
    std::string value(text);
    if (!code.empty()) value += ":" + std::string(code);
    return "select '" + foundation::SqlTextValue(value) + "' as 股票代號,'' as 股票名稱";
}

std::string ComponentNameLine() {
    // The component's name and version are the same for the whole process: the line is made once.
    static const std::string line = fmt::format("Name={}、Version={}", foundation::kComponentName, LibraryVersion());
    return line;
}

void LogCallOpening(std::string_view call, std::string_view request) {
    const foundation::LogLinesTogether together;
    Sub_InitLogFolder();
    LogG(ComponentNameLine());
    LogC(call);
    LogG(request);
}

long MinutesSince(double start) {
    const auto minute = [](double serial) { return static_cast<long>(std::floor(serial * 1440.0 + 1e-7)); };
    return minute(foundation::NowSerial()) - minute(start);
}

void Sub_LogSpecialRecord(const std::vector<std::string_view>& reasons, std::string_view sql,
                          std::string_view query_error) {
    if (reasons.empty()) return;
    std::string joined;
    for (std::string_view reason : reasons) {
        if (!joined.empty()) joined += "、";
        joined += reason;
    }
    LogU(
        "特殊記錄：\r\n"
        "　　記錄原因：" +
        joined +
        "\r\n"
        "　　查詢語法：" +
        foundation::Crypt().Fun加密(sql, false) +
        "\r\n"
        "　　查詢錯誤：" +
        std::string(query_error) + "\r\n");
}

RoadResult RunRequestRoad(const RoadMember& member, std::string& kind, const std::string& command,
                          const RoadRequest& request) {
    CallEnd end(member.name);
    if (member.set_timestamp_level) foundation::Logs().TimestampLogLevel = 1;
    std::string prefix;
    if (vb::Left(kind, 1) == "E") {
        prefix = "E";
        kind = vb::Mid(kind, 2);
    }
    bool prepared = false;
    {
        // The preparation reads its settings from one reading of the store, not from a look at its file for
        // each value; a call after it reads what was written meanwhile.
        const settings::StoreReading settings_reading;
        LogCallOpening("呼叫方法" + std::string(member.name) + "、命令長度=" + std::to_string(vb::Len(command)) +
                           "輸入參數" + kind,
                       "命令=" + command);
        prepared = FunBool_PrepareRequest(kind, prefix, member.ap_auth, request.explicit_server);
    }

    RoadResult result;
    {
        // The call's queries read in one snapshot: each statement that writes ends its read transaction (and
        // so does a yield that delivers something), and the queries after it read in a new one.
        const foundation::ReadSnapshot snapshot;
        RunCall(member, kind, command, request, prepared, result);
        CleanUp(result);
    }
    result.error_message = end.Finish();
    return result;
}

}  // namespace qv::service
