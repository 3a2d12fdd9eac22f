// The error, slow-query and timestamp logs beside the component, each rolled to its ".bnk" backup once
// the log is past kRollingLogLimit bytes.
#include <fmt/format.h>

#include <cmath>
#include <system_error>

#include "foundation/component_folder.h"
#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "foundation/query_seconds.h"

namespace qv::foundation {
namespace {

namespace fs = std::filesystem;

// Appends `entry` to "<name><suffix>.log", first moving a log past the limit to "<name><suffix>.bnk".
// Each step is tried even when the one before failed.
void WriteRolling(std::string_view suffix, std::string_view entry) {
    const fs::path folder = ComponentFolder();
    const std::string stem = std::string(kComponentName) + std::string(suffix);
    const fs::path log = folder / (stem + ".log");
    const fs::path backup = folder / (stem + ".bnk");
    std::error_code error;
    if (fs::exists(log, error) && fs::file_size(log, error) > kRollingLogLimit && !error) {
        std::error_code ignored;
        if (fs::exists(backup, ignored)) fs::remove(backup, ignored);
        fs::rename(log, backup, ignored);
        ReleaseHeldFile(log);
    }
    AppendToFile(log, entry);
}

}  // namespace

void Sub_ErrorLog(std::string_view message) {
    WriteRolling("", fmt::format("[{}]--{}\r\n", FunStr_LogTimestamp(), message));
}

void Sub_TimestampLog(std::string_view message, std::int16_t level) {
    if (level > Logs().TimestampLogLevel) return;
    WriteRolling("_Timestamp", fmt::format("[{}]--{}\r\n", FunStr_LogTimestamp(), message));
}

long long QuerySeconds(double start) {
    return std::llround((NowSerial() - start) * 86400.0);
}

void Sub_SlowQueryLog(double start, std::string_view sql) {
    const long long seconds = QuerySeconds(start);
    if (seconds <= 0) return;
    WriteRolling("_Spend", fmt::format("{}\r\n[{} s] \r\n{}\r\n", FunStr_LogTimestamp(), seconds, sql));
}

}  // namespace qv::foundation
