// The road every request member of QvConnection takes: log the call, prepare it, choose the SQL (the
// version row, a translation, an error row), record the tables used, run it, log the outcome and any
// special record, clean up, and hand back the disconnected result with the call's unusual lines. The
// members differ only in the points RoadMember names. Runs on the client's thread over its module state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvlink/recordset.h"

namespace qv::service {

// How one member walks the road.
struct RoadMember {
    std::string_view name;            // "QvExecute" …, in the CallFun lines
    bool set_timestamp_level = true;  // the call raises the timestamp log level to 1
    bool ap_auth = true;              // the account may come from the application server
    bool kind_gets_error = true;      // the kind receives the query's error text
    bool open_keyset = false;         // open keyset, read-only instead of Execute
    bool translate_only = false;      // QvExecute2: no query, the SQL is the answer
    bool trace_steps = false;         // QvExecuteWithLog: the road's own Trace lines
};

// What the caller hands the road besides the kind and the command.
struct RoadRequest {
    std::string explicit_server;  // QvExecuteWithIP
    bool stock_names = false;     // kinds "3" and "9"
    std::string date1;            // kind "9"
    std::string stocks;           // kind "9"
};

struct RoadResult {
    ado::RecordsetPtr recordset;  // disconnected; none when the query failed or nothing was open
    std::string sql;              // the SQL the call chose (run, or handed back by QvExecute2)
    long record_count = 0;        // read after the clean-up, before the disconnection
    std::string error_message;    // the call's unusual lines (ErrorMessage)
    std::string log;              // Trace at the end of the query steps (QvExecuteWithLog)
};

// The version probe's row.
inline constexpr std::string_view kVersionRowSql = "select '版本：25.2' as 股票代號,'' as 股票名稱";
// The text of every parameter error row, and that of a failed preparation.
inline constexpr std::string_view kParameterError = "Error_參數錯誤！";
inline constexpr std::string_view kPreparationError = "Error_元件初始化失敗";

// The one-row SQL whose 股票代號 is `text` (and ":" and `code` when code is not empty) and whose
// 股票名稱 is empty. Quotes in the text are doubled, so the text can never end its literal.
std::string ErrorRowSql(std::string_view text, std::string_view code = {});

// Runs the road for `kind` (the caller's variable: the "E" prefix is removed from it, and for members
// with kind_gets_error it receives the database's error text) and `command`. A VB run-time error that nothing
// on the road handles leaves as vb::Error; the member turns it into ComError.
RoadResult RunRequestRoad(const RoadMember& member, std::string& kind, const std::string& command,
                          const RoadRequest& request);

// Writes one [UseTableTime] row per menu id of the comma list `usage_list`, in order, skipping empty
// items and "W000".
void Sub_RecordTableUsage(const std::string& usage_list, const std::string& user_name, std::int16_t function_id);

// "Name=qvlink、Version=x.y.z": the first General line of every call.
std::string ComponentNameLine();

// A call's first lines, written one right after another and so together: the log folder's (which it sets),
// ComponentNameLine, `call` to CallFun and `request` to General.
void LogCallOpening(std::string_view call, std::string_view request);

// The special record of a call: nothing when there is no reason, else its four lines (the reasons joined
// by "、", the SQL enciphered with the unkeyed cipher, the query error) logged at the Unusual level.
void Sub_LogSpecialRecord(const std::vector<std::string_view>& reasons, std::string_view sql,
                          std::string_view query_error);

// Whole minutes between the serial `start` and now, counted as minute boundaries crossed.
long MinutesSince(double start);

}  // namespace qv::service
