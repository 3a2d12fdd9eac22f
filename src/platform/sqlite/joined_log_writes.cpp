// The gathering file system of the write-ahead logs (see joined_log_writes.h). A connection's files are used
// by one thread at a time, as SQLite uses them.
#include "platform/sqlite/joined_log_writes.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/sqlite/wal_format.h"

namespace qv::sqlite {
namespace {

// A long transaction's frames go out in pieces of at most this size: SQLite's own file system writes less
// than 128 KiB in one call (a longer write loses its upper bits).
constexpr std::size_t kMostGathered = 96 * 1024;

sqlite3_vfs* os_vfs = nullptr;  // the operating system's file system, which does the writing
sqlite3_vfs joining_vfs;

struct LogFile {
    sqlite3_file file;           // first: SQLite sees the log through it
    std::vector<char> gathered;  // written by SQLite, not yet by the operating system, from gathered_at on
    sqlite3_int64 gathered_at = 0;
    // The last write was the header of a frame that does not end its transaction: its page may wait too.
    bool page_may_wait = false;
};

// The operating system's file of a log lies after its LogFile, aligned.
constexpr std::size_t kOsFileOffset =
    (sizeof(LogFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

LogFile& LogOf(sqlite3_file* file) {
    return *reinterpret_cast<LogFile*>(file);
}

sqlite3_file* OsFileOf(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kOsFileOffset);
}

const sqlite3_io_methods& OsMethods(sqlite3_file* file) {
    return *OsFileOf(file)->pMethods;
}

// Writes what is gathered. Gathered bytes that fail to be written are dropped: SQLite gives up the
// transaction they belong to and writes its frames again from its own count of them.
int WriteGathered(sqlite3_file* file) {
    LogFile& log = LogOf(file);
    if (log.gathered.empty()) return SQLITE_OK;
    const int rc = OsMethods(file).xWrite(OsFileOf(file), log.gathered.data(), static_cast<int>(log.gathered.size()),
                                          log.gathered_at);
    log.gathered.clear();
    return rc;
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    LogFile& log = LogOf(file);
    const bool continues = offset == log.gathered_at + static_cast<sqlite3_int64>(log.gathered.size());
    if (!log.gathered.empty() && (!continues || log.gathered.size() + amount > kMostGathered))
        if (const int rc = WriteGathered(file); rc != SQLITE_OK) return rc;
    // A frame's header waits for its page; the page waits too unless its frame ends the transaction. Any
    // other write (the log's own header among them) goes out at once, with what it continues.
    const bool header = static_cast<std::uintmax_t>(amount) == kFrameHeaderBytes;
    const bool waits = header || log.page_may_wait;
    log.page_may_wait = header && PagesAfterCommit(static_cast<const unsigned char*>(data)) == 0;
    if (!waits && log.gathered.empty()) return OsMethods(file).xWrite(OsFileOf(file), data, amount, offset);
    if (log.gathered.empty()) log.gathered_at = offset;
    const auto* bytes = static_cast<const char*>(data);
    log.gathered.insert(log.gathered.end(), bytes, bytes + amount);
    return waits ? SQLITE_OK : WriteGathered(file);
}

int Close(sqlite3_file* file) {
    const int written = WriteGathered(file);
    const int closed = OsMethods(file).xClose(OsFileOf(file));
    LogOf(file).~LogFile();
    return written != SQLITE_OK ? written : closed;
}

// A method that sees the file as it is on disk: what is gathered is written first.
template <auto Method, typename... Args>
int AfterGathered(sqlite3_file* file, Args... args) {
    if (const int rc = WriteGathered(file); rc != SQLITE_OK) return rc;
    return (OsMethods(file).*Method)(OsFileOf(file), args...);
}

// A method that neither reads nor changes the file's bytes.
template <auto Method, typename... Args>
auto Passed(sqlite3_file* file, Args... args) {
    return (OsMethods(file).*Method)(OsFileOf(file), args...);
}

constexpr sqlite3_io_methods kLogMethods = {
    3,
    Close,
    AfterGathered<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>,
    Write,
    AfterGathered<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    AfterGathered<&sqlite3_io_methods::xSync, int>,
    AfterGathered<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
    Passed<&sqlite3_io_methods::xLock, int>,
    Passed<&sqlite3_io_methods::xUnlock, int>,
    Passed<&sqlite3_io_methods::xCheckReservedLock, int*>,
    AfterGathered<&sqlite3_io_methods::xFileControl, int, void*>,
    Passed<&sqlite3_io_methods::xSectorSize>,
    Passed<&sqlite3_io_methods::xDeviceCharacteristics>,
    Passed<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>,
    Passed<&sqlite3_io_methods::xShmLock, int, int, int>,
    Passed<&sqlite3_io_methods::xShmBarrier>,
    Passed<&sqlite3_io_methods::xShmUnmap, int>,
    AfterGathered<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>,
    Passed<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>,
};

// Every file but a log is the operating system's own, in the whole of `file`.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    if ((flags & SQLITE_OPEN_WAL) == 0) return os_vfs->xOpen(os_vfs, name, file, flags, out_flags);
    new (file) LogFile();
    const int rc = os_vfs->xOpen(os_vfs, name, OsFileOf(file), flags, out_flags);
    if (rc != SQLITE_OK) {
        LogOf(file).~LogFile();
        file->pMethods = nullptr;  // SQLite closes no file that failed to open
        return rc;
    }
    file->pMethods = &kLogMethods;
    return SQLITE_OK;
}

}  // namespace

void JoinLogWrites() {
    os_vfs = sqlite3_vfs_find(nullptr);
    if (!os_vfs) return;
    // Everything but opening a file is the operating system's file system's own.
    joining_vfs = *os_vfs;
    joining_vfs.zName = "qvlink-joined-log";
    joining_vfs.pNext = nullptr;
    joining_vfs.szOsFile = static_cast<int>(kOsFileOffset) + os_vfs->szOsFile;
    joining_vfs.xOpen = Open;
    sqlite3_vfs_register(&joining_vfs, 1);
}

}  // namespace qv::sqlite
