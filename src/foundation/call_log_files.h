// The log files of calls: while a CallLogFiles scope is alive on a thread, each log file that thread writes
// is opened at its first line and held, so a call opens every file once however many lines it writes. A
// file stays held for the thread's next call, whose first line to it looks whether its path still names it
// (another process may have removed or rolled it meanwhile) and opens the file now there when not; the
// outermost scope's end closes the files none of its lines wrote (a day's files once the next day's
// begin). Every line still reaches the file at once (an unbuffered append), as another process or a reader
// after a crash would expect. Per thread; a thread's held files close when it ends.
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

// Closes `file` when this thread holds it: the path now names another file (a rolled log).
void ReleaseHeldFile(const std::filesystem::path& file);

// Appends `text` to `file` (created when missing); errors are ignored. The one write of every log.
void AppendToFile(const std::filesystem::path& file, std::string_view text);

// Appends `text` to `file` as AppendToFile does when the file opens (or the call holds it open); when it does
// not open (its folder may be missing) answers false, having written and kept nothing.
bool AppendIfFileOpens(const std::filesystem::path& file, std::string_view text);

}  // namespace qv::foundation
