// The log files of calls: while a CallLogFiles scope is alive on a thread, each log file that thread writes
// is opened at its first line and held, so a call opens every file once however many lines it writes. A
// file stays held for the thread's next call, whose first line to it looks whether its path still names it
// (another process may have removed or rolled it meanwhile) and opens the file now there when not; the
// outermost scope's end closes the files none of its lines wrote (a day's files once the next day's
// begin). Every line still reaches the file at once (an unbuffered append), as another process or a reader
// after a crash would expect; lines logged together (LogLinesTogether) reach it together. Per thread; a
// thread's held files close when it ends.
#pragma once

#include <filesystem>
#include <string_view>

namespace qv::foundation {

class CallLogFiles {
public:
    CallLogFiles();
    ~CallLogFiles();
    CallLogFiles(const CallLogFiles&) = delete;
    CallLogFiles& operator=(const CallLogFiles&) = delete;
};

// While a LogLinesTogether scope is alive on a thread within a call, the lines it writes to log files are
// gathered (each file opened at its first line as before), and the end of the outermost scope appends each
// file's lines in one write. For lines logged one right after another, with no work between them that a
// reader of the log could be waiting on: they reach their file at the same moment either way.
class LogLinesTogether {
public:
    LogLinesTogether();
    ~LogLinesTogether();
    LogLinesTogether(const LogLinesTogether&) = delete;
    LogLinesTogether& operator=(const LogLinesTogether&) = delete;
};

// Closes `file` when this thread holds it, its gathered lines written first: the path now names another file
// (a rolled log).
void ReleaseHeldFile(const std::filesystem::path& file);

// Appends `text` to `file` (created when missing); errors are ignored. The one write of every log.
void AppendToFile(const std::filesystem::path& file, std::string_view text);

// Appends `text` to `file` as AppendToFile does when the file opens (or the call holds it open); when it does
// not open (its folder may be missing) answers false, having written and kept nothing.
bool AppendIfFileOpens(const std::filesystem::path& file, std::string_view text);

}  // namespace qv::foundation
