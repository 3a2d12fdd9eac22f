// What the host program tells a user whose call cannot start: a data folder that does not exist, no
// connection settings, no database file, and what the error log recorded while the call ran. Messages go
// to standard error. Program's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::app {

// Ends the program with status 2 when the data folder is a file, saying so.
void RefuseDataFolderThatIsAFile();

// Ends the program before a command's call when its data folder cannot serve it: with status 2 when
// it is a file or QVLINK_HOME names a folder that does not exist (a call would make it), with status 3 when the folder
// lies on a read-only file system (no log can be written there, nor the files SQLite needs beside the
// database's); the reason, with the folder, is told first.
void CheckDataFolder();

// Ends the program with `status` when the data folder lies on a read-only file system, the reason and the
// folder told first (CheckDataFolder's second check).
void RefuseReadOnlyDataFolder(int status);

// Remembers where the error log ends now, so that what a call adds to it can be shown afterwards.
class ErrorLogWatch {
public:
    ErrorLogWatch();
    // The lines the error log gained since the watch began.
    std::string Added() const;

private:
    std::uintmax_t start_ = 0;
};

// What is missing and what to do when no connection settings are there, the embedded database has no whole
// file, or its setup archive is missing or could not be read (the error log recorded so since `watch` began);
// nothing when the settings and the files look whole.
std::optional<std::string> SetupAdvice(const ErrorLogWatch& watch);

// Prints, for a call that answered with an error, what is missing and what to do (SetupAdvice): no connection
// settings, or no whole database file for the embedded database. When the component could not prepare
// the call ("元件初始化失敗", "登入驗證失敗"), also the lines the error log gained during the call; and
// the lines it could not write during the call, with the file and the reason (a read-only folder, a
// full disk).
void ExplainFailedCall(const ErrorLogWatch& watch, bool preparation_failed);

// Prints the lines the error log gained since `watch` began, then what TellUnwrittenLogs prints.
void TellWhatTheLogsRecorded(const ErrorLogWatch& watch);

// Prints each log file that the call could not write, with the system's reason, and what the error log
// would have recorded.
void TellUnwrittenLogs();

}  // namespace qv::app
