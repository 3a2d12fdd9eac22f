// The component's text logs: the daily level logs under the call's log folder (pruned after a month),
// and the error, slow-query and timestamp logs beside the component, each rolled to a backup file once
// past 1 MiB. Files are UTF-8; each entry is appended at once, the file held open for the rest of the
// call (call_log_files.h); no log error ever leaves a writer.
// State (UnusualLog, TimestampLogLevel) is per client thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/call_log_files.h"

namespace qv::foundation {

// A line Sub_Log wrote: its message, log folder and level.
struct LoggedLine {
    std::string message;
    std::string log_folder;
    std::int32_t level = 0;
};

struct LogState {
    std::string UnusualLog;              // level-1 messages of the call, each followed by CR LF
    std::int16_t TimestampLogLevel = 0;  // highest level Sub_TimestampLog writes
    // While set, every line Sub_Log writes is noted here too: a caller that keeps what it worked out can
    // write the same lines again when it serves the kept result.
    std::vector<LoggedLine>* NotedLines = nullptr;
};

// This thread's log state.
LogState& Logs();

// Size above which a rolling log is moved to its backup file.
inline constexpr std::uintmax_t kRollingLogLimit = 1048576;

// The local time of now as "yyyy-MM-dd HH:mm:ss:fff".
std::string FunStr_LogTimestamp();

// Appends "timestamp,message" to today's file of `level` (0 General, 1 Unusual, 2 CallFun, 3 Connect,
// any other General) under log_folder/QvLink_LOG/yyyy-mm-dd; level 1 also goes to UnusualLog.
void Sub_Log(std::string_view message, const std::string& log_folder, std::int32_t level);

// "[timestamp]--message" to the error log beside the component.
void Sub_ErrorLog(std::string_view message);

// Writes the statement to the slow-query log when at least one second boundary has passed since
// `start` (a date serial to the whole second).
void Sub_SlowQueryLog(double start, std::string_view sql);

// "[timestamp]--message" to the timestamp log when level <= TimestampLogLevel.
void Sub_TimestampLog(std::string_view message, std::int16_t level);

// Deletes the day folders under log_folder/QvLink_LOG dated a month ago or earlier.
void Sub_PurgeOldLogs(const std::string& log_folder);

// Names of the sub-folders of `path`; empty on any error.
std::vector<std::string> FunAry_SubFolderNames(const std::filesystem::path& path);

// Creates folder/name when the folder exists and the sub-folder does not. Errors are ignored.
void Sub_EnsureSubFolder(const std::filesystem::path& folder, std::string_view name);

// Stands where the desktop application writes a log of its own: does nothing.
void Sub_ExcelLog(std::string_view log_number, std::string_view computer_name);

}  // namespace qv::foundation
