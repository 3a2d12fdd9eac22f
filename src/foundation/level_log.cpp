// The daily level logs, their pruning and the folder helpers they use.
#include <chrono>
#include <cmath>
#include <string>
#include <system_error>

#include "foundation/local_time.h"
#include "foundation/logs.h"
#include "platform/system/clock.h"
#include "platform/system/file_times.h"
#include "platform/system/path_watch.h"
#include "platform/system/thread_state.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/padded_digits.h"

namespace qv::foundation {
namespace {

namespace fs = std::filesystem;

const char* LevelFileName(std::int32_t level) {
    switch (level) {
        case 1: return "Unusual.log";
        case 2: return "CallFun.log";
        case 3: return "Connect.log";
        default: return "General.log";
    }
}

// The paths of one level's log file and of the folder of its day folders, kept with the log folder and day
// they were built for: the same on nearly every line, and building them splits every part of the path again.
struct LevelLogPath {
    std::string log_folder;
    std::string day;
    fs::path folder;  // the log folder itself
    fs::path logs;
    fs::path day_folder;
    fs::path file;
};
struct LevelLogPaths {
    LevelLogPath by_level[4];  // levels 1, 2, 3 and any other
};

const LevelLogPath& PathOf(const std::string& log_folder, const std::string& day, std::int32_t level) {
    LevelLogPath& path = ThreadState<LevelLogPaths>().by_level[level >= 1 && level <= 3 ? level - 1 : 3];
    if (path.file.empty() || path.log_folder != log_folder || path.day != day) {
        path.log_folder = log_folder;
        path.day = day;
        path.folder = log_folder;
        path.logs = path.folder / "QvLink_LOG";
        path.day_folder = path.logs / day;
        path.file = path.day_folder / LevelFileName(level);
    }
    return path;
}

// One calendar month before `now`, the day clipped to the last day of a shorter month.
double OneMonthBefore(const platform::LocalTime& now) {
    int year = now.year, month = now.month - 1;
    if (month == 0) {
        month = 12;
        --year;
    }
    const long first = vb::DayNumber(year, month, 1);
    const int days_in_month = static_cast<int>(vb::DayNumber(year, month + 1, 1) - first);
    const int day = now.day < days_in_month ? now.day : days_in_month;
    return vb::SerialFromParts({year, month, day, now.hour, now.minute, now.second});
}

// Deletes the folders of `names` under `logs` dated on or before the day of `limit`; whether there were any.
bool DeleteOldDayFolders(const fs::path& logs, const std::vector<std::string>& names, double limit) {
    bool found = false;
    for (const auto& name : names) {
        const auto date = vb::ParseDateText(name);
        if (!date) continue;
        const auto parts = vb::PartsFromSerial(*date);
        const double midnight = vb::JoinSerial(vb::DayNumber(parts.year, parts.month, parts.day), 0.0);
        if (vb::LinearDays(midnight) <= vb::LinearDays(limit)) {
            found = true;
            std::error_code ignored;
            fs::remove_all(logs / name, ignored);
        }
    }
    return found;
}

// The day folders' parent that a pruning of this thread last found nothing to delete in, with its time of
// change then and the last day the pruning deleted. While both are the same, no day folder came or went
// and none grew old enough, so the next pruning would find nothing either.
struct PrunedLogs {
    std::string log_folder;  // the log folder the day folders' parent is in
    double last_deleted_day = 0;
    platform::WatchMark watch;  // made before the listing
    fs::file_time_type changed;
    bool settled = false;  // `changed` tells every later change of the day folders' parent
};

// The folder of the day folders in `log_folder`, made again only when the log folder differs from the
// last one this thread asked for: the same on nearly every call.
const fs::path& DayFoldersIn(const std::string& log_folder) {
    return LastMadeFor(log_folder, [](const std::string& folder) { return fs::path(folder) / "QvLink_LOG"; });
}

// Makes `sub`, a folder in `folder`, when `folder` is a folder and `sub` does not exist.
void EnsureFolderIn(const fs::path& folder, const fs::path& sub) {
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) return;
    if (!fs::exists(sub, ignored)) fs::create_directory(sub, ignored);
}

// Appends the day of `now` as "yyyy-mm-dd", the name of its log folder.
void AppendDay(std::string& out, const platform::LocalTime& now) {
    char text[vb::kDateTimeTextRoom];
    out.append(text, vb::PutDayText(text, now.year, now.month, now.day));
}

// The length of a log time of four-digit years: "yyyy-mm-dd hh:mm:ss:mmm".
constexpr std::size_t kLogTimestampSize = 23;

// Appends the time `now` as a log line starts with it, its parts written into one buffer appended once.
void AppendLogTimestamp(std::string& out, const platform::LocalTime& now) {
    char text[vb::kDateTimeTextRoom];
    char* at = vb::PutDayAndTimeText(text, now.year, now.month, now.day, now.hour, now.minute, now.second);
    *at++ = ':';
    out.append(text, vb::PutZeroPadded(at, now.millisecond, 3));
}

}  // namespace

LogState& Logs() {
    return ThreadState<LogState>();
}

std::string FunStr_LogTimestamp() {
    std::string stamp;
    stamp.reserve(kLogTimestampSize);
    AppendLogTimestamp(stamp, platform::CurrentClock().Now());
    return stamp;
}

void Sub_EnsureSubFolder(const fs::path& folder, std::string_view name) {
    EnsureFolderIn(folder, folder / fs::path(std::string(name)));
}

void Sub_Log(std::string_view message, const std::string& log_folder, std::int32_t level) {
    const auto now = platform::CurrentClock().Now();
    std::string day;
    AppendDay(day, now);
    const LevelLogPath& path = PathOf(log_folder, day, level);
    // An empty log folder names no folder at all, not the current one.
    if (!log_folder.empty()) {
        std::string line;
        line.reserve(kLogTimestampSize + 1 + message.size() + 2);
        AppendLogTimestamp(line, now);  // the time of the line is the one its day folder is of
        line += ',';
        line += message;
        line += "\r\n";
        // The file's open tells that its folders are there: they are looked at, and made when missing, only
        // when it does not open (the day's first line, or folders removed since the last one).
        if (!AppendIfFileOpens(path.file, line)) {
            EnsureFolderIn(path.folder, path.logs);
            EnsureFolderIn(path.logs, path.day_folder);
            std::error_code ignored;
            if (fs::is_directory(path.day_folder, ignored)) AppendToFile(path.file, line);
        }
    }
    if (std::vector<LoggedLine>* noted = Logs().NotedLines) noted->push_back({std::string(message), log_folder, level});
    if (level == 1) {
        auto& unusual = Logs().UnusualLog;
        unusual += message;
        unusual += "\r\n";
    }
}

std::vector<std::string> FunAry_SubFolderNames(const fs::path& path) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(path, error), end;
    for (; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored)) names.push_back(it->path().filename().string());
    }
    return names;
}

void Sub_PurgeOldLogs(const std::string& log_folder) {
    const double limit = OneMonthBefore(platform::CurrentClock().Now());
    const double last_deleted_day = std::floor(vb::LinearDays(limit));
    const fs::path& logs = DayFoldersIn(log_folder);
    PrunedLogs& pruned = ThreadState<PrunedLogs>();
    const bool same_pruning = pruned.log_folder == log_folder && pruned.last_deleted_day == last_deleted_day;
    if (same_pruning && platform::UnchangedSince(pruned.watch)) return;
    const platform::WatchMark watch = platform::MarkBeforeLook(logs, platform::Watched::Entries);
    std::error_code unknown;
    const fs::file_time_type changed = fs::last_write_time(logs, unknown);
    if (!unknown && same_pruning && pruned.settled && pruned.changed == changed) {
        pruned.watch = watch;
        return;
    }
    pruned = {};
    const fs::file_time_type listed = fs::file_time_type::clock::now();
    const auto names = FunAry_SubFolderNames(logs);
    const bool found_old = names.size() >= 2 && DeleteOldDayFolders(logs, names, limit);
    // A change just before the listing may carry the same time of change as a later one.
    const auto ns = [](fs::file_time_type time) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    };
    if (!unknown && !found_old)
        pruned = {log_folder, last_deleted_day, watch, changed, platform::ChangeTimeSettled(ns(changed), ns(listed))};
}

void Sub_ExcelLog(std::string_view, std::string_view) {}

}  // namespace qv::foundation
