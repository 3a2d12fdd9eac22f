// Making, checking, switching and checkpointing the engine's database files. Any thread; the makers hold
// an exclusive lock on the folder.
#include "platform/sqlite/database_files.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/engine_start.h"
#include "platform/sqlite/file_keeper.h"
#include "platform/sqlite/kept_descriptors.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/wal_format.h"
#include "platform/system/file_times.h"
#include "platform/tsql/runtime_names.h"
#include "platform/vb/ascii.h"

namespace qv::sqlite {
namespace names = tsql::names;
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 30'000;
constexpr std::string_view kHeaderMagic{"SQLite format 3\0", 16};

// An exclusive lock on a folder for as long as the object lives; other processes' makers wait for it.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw ado::ProviderError(fmt::format("Cannot lock the database folder '{}': {}", folder.string(),
                                                 std::error_code(errno, std::generic_category()).message()));
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

// One SQLite connection on one file, closed when the object goes; counted among the process's holders of
// the file while it is open (see file_keeper.h).
class RawConnection {
public:
    RawConnection(const fs::path& file, int flags) : files_{file} {
        StartEngine();
        HoldFilesInUse(files_);
        if (sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close_v2(db_);
            LetFilesGo(files_);
            throw ado::ProviderError(fmt::format("Cannot open '{}': {}", file.string(), message));
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    ~RawConnection() {
        sqlite3_close_v2(db_);
        LetFilesGo(files_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    sqlite3* Handle() const { return db_; }
    void Exec(const std::string& sql, const fs::path& file) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw ado::ProviderError(fmt::format("'{}': {}", file.string(), sqlite3_errmsg(db_)));
    }

private:
    std::vector<fs::path> files_;
    sqlite3* db_ = nullptr;
};

// Makes `file` whole under a temporary name first, so that a maker that dies leaves no empty file behind.
void MakeDatabaseFile(const fs::path& file, std::string_view database) {
    const fs::path making = file.string() + fmt::format(".making-{}", ::getpid());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(making.string() + suffix);
    {
        RawConnection connection(making, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        if (SwitchToWal(connection.Handle(), "main", until) != WalSwitch::kSwitched)
            throw ado::ProviderError(
                fmt::format("Cannot make '{}': {}", file.string(), sqlite3_errmsg(connection.Handle())));
        connection.Exec(CatalogDdl("main", vb::ascii::Lower(database) == "master"), making);
    }
    fs::rename(making, file);
}

// The WAL index (the "-shm" file) records how many frames the WAL holds; it outlives its WAL only when
// the WAL was deleted or cut short behind SQLite's back, and opening would then drop those frames.
std::optional<std::string> WalFault(const fs::path& file) {
    // The index header as SQLite writes it, in the machine's byte order, twice.
    struct IndexHeader {
        std::uint32_t version;
        std::uint32_t unused;
        std::uint32_t change;
        std::uint8_t initialized;
        std::uint8_t big_endian_checksum;
        std::uint16_t page_size;
        std::uint32_t frames;
        std::uint32_t pages;
        std::uint32_t checksums_and_salts[6];
    };
    static_assert(sizeof(IndexHeader) == 48);
    constexpr std::uint32_t kIndexVersion = 3007000;
    std::array<IndexHeader, 2> copies{};
    if (!ReadKept(file.string() + "-shm", copies.data(), sizeof copies)) return std::nullopt;
    const IndexHeader& header = copies[0];
    if (std::memcmp(&copies[0], &copies[1], sizeof(IndexHeader)) != 0 || header.version != kIndexVersion ||
        !header.initialized || header.frames == 0)
        return std::nullopt;
    const std::uint32_t page_size = header.page_size == 1 ? 65536 : header.page_size;
    std::error_code ec;
    const auto wal_size = fs::file_size(file.string() + "-wal", ec);
    if (ec) return "its WAL is missing";
    if (wal_size < kWalHeaderBytes + header.frames * (kFrameHeaderBytes + page_size)) return "its WAL is cut short";
    return std::nullopt;
}

// The committed content of a WAL: the database's size in pages after its last commit, and the pages
// its frames up to that commit hold.
struct WalCommit {
    std::uint32_t database_pages = 0;
    std::set<std::uint32_t> pages;
};

// Reads the WAL beside `file` as SQLite recovers it: frames whose salts match the WAL header and whose
// running checksum holds, up to the last commit frame among them. Nothing when the WAL holds no commit.
std::optional<WalCommit> CommittedWal(const fs::path& file, std::uint32_t page_size) {
    const int wal = KeptDescriptor(file.string() + "-wal");
    off_t offset = 0;
    const auto read = [&](unsigned char* bytes, std::size_t size) {
        ssize_t got = 0;
        while ((got = ::pread(wal, bytes, size, offset)) < 0 && errno == EINTR) {
        }
        offset += got > 0 ? got : 0;
        return got == static_cast<ssize_t>(size);
    };
    std::array<unsigned char, kWalHeaderBytes> header{};
    if (wal < 0 || !read(header.data(), header.size())) return std::nullopt;
    const std::uint32_t magic = BigEndian(&header[0], 4);
    if ((magic & 0xFFFFFFFEu) != 0x377F0682u || BigEndian(&header[8], 4) != page_size) return std::nullopt;
    // The checksum adds 32-bit words, read big-endian when the magic's low bit is set.
    const bool big_endian = (magic & 1) != 0;
    const auto word = [big_endian](const unsigned char* bytes) {
        return big_endian ? BigEndian(bytes, 4)
                          : static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                                       static_cast<std::uint32_t>(bytes[3]) << 24);
    };
    std::uint32_t s1 = 0, s2 = 0;
    const auto add = [&](const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i + 8 <= count; i += 8) {
            s1 += word(bytes + i) + s2;
            s2 += word(bytes + i + 4) + s1;
        }
    };
    add(header.data(), 24);
    if (s1 != BigEndian(&header[24], 4) || s2 != BigEndian(&header[28], 4)) return std::nullopt;
    std::optional<WalCommit> committed;
    std::set<std::uint32_t> pages;
    std::array<unsigned char, kFrameHeaderBytes> frame{};
    std::vector<unsigned char> page(page_size);
    while (read(frame.data(), frame.size()) && read(page.data(), page_size)) {
        const std::uint32_t number = BigEndian(&frame[0], 4);
        if (number == 0 || std::memcmp(&frame[8], &header[16], 8) != 0) break;
        add(frame.data(), 8);
        add(page.data(), page_size);
        if (s1 != BigEndian(&frame[16], 4) || s2 != BigEndian(&frame[20], 4)) break;
        pages.insert(number);
        if (const std::uint32_t size_after = PagesAfterCommit(frame.data()); size_after != 0)
            committed = WalCommit{size_after, pages};
    }
    return committed;
}

// Whether SQLite finds every page of a database of `file_size` bytes whose header counts `header_pages`
// (0: not valid) in the file or in the committed WAL: a checkpoint cut off half way has written the
// header but not yet the pages that lengthen the file.
bool EveryPageFound(const fs::path& file, std::uintmax_t file_size, std::uint32_t page_size,
                    std::uint32_t header_pages) {
    const std::uintmax_t whole_pages = file_size / page_size;
    const std::optional<WalCommit> wal = CommittedWal(file, page_size);
    const std::uintmax_t pages = wal                 ? wal->database_pages
                                 : header_pages != 0 ? header_pages
                                                     : (file_size + page_size - 1) / page_size;
    for (std::uintmax_t page = whole_pages + 1; page <= pages; ++page)
        if (!wal || !wal->pages.contains(static_cast<std::uint32_t>(page))) return false;
    return true;
}

// Whether another process has `file` open through SQLite: every connection holds a read lock on this byte of
// the "-shm" file while it has the WAL index open (SQLite's unix VFS). A process never sees its own locks
// standing in its way, so this process's connections do not count.
bool OpenElsewhere(const fs::path& file) {
    constexpr off_t kSharedIndexLockByte = 128;
    const int fd = KeptDescriptor(file.string() + "-shm");
    if (fd < 0) return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kSharedIndexLockByte;
    probe.l_len = 1;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Waits a little longer after each busy attempt, up to 20 ms.
void WaitBeforeTryingAgain(int attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 10 ? 1 + attempt : 20));
}

}  // namespace

std::string CatalogDdl(std::string_view schema, bool master) {
    const std::string s = QuoteIdentifier(schema);
    std::string ddl = fmt::format(
        "CREATE TABLE IF NOT EXISTS {0}.{1}(id INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE NOCASE UNIQUE, "
        "xtype TEXT NOT NULL, key_name TEXT, definition TEXT, emitted TEXT, crdate TEXT);"
        "CREATE TABLE IF NOT EXISTS {0}.{2}(object_id INTEGER NOT NULL, ordinal INTEGER NOT NULL, "
        "name TEXT NOT NULL, type TEXT NOT NULL, nullable INTEGER NOT NULL, identity INTEGER NOT NULL, "
        "seed INTEGER, increment INTEGER, key_ordinal INTEGER NOT NULL, key_descending INTEGER NOT NULL, "
        "collation TEXT, default_sql TEXT, PRIMARY KEY(object_id, ordinal));",
        s, names::kObjectsTable, names::kColumnsTable);
    if (master)
        ddl += fmt::format(
            "CREATE TABLE IF NOT EXISTS {0}.{1}(spid INTEGER PRIMARY KEY, pid INTEGER NOT NULL, "
            "hostname TEXT COLLATE NOCASE, program_name TEXT COLLATE NOCASE, dbname TEXT, login_time TEXT, "
            "marked INTEGER);",
            s, names::kConnectionsTable);
    return ddl;
}

bool ConnectionListTakesMarks(sqlite3* db) {
    const std::string table(names::kConnectionsTable);
    const auto has_column = [&] {
        return sqlite3_table_column_metadata(db, "master", table.c_str(), "marked", nullptr, nullptr, nullptr, nullptr,
                                             nullptr) == SQLITE_OK;
    };
    if (has_column()) return true;
    const std::string alter = fmt::format("ALTER TABLE \"master\".{} ADD COLUMN marked INTEGER", table);
    return sqlite3_exec(db, alter.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK || has_column();
}

std::vector<std::string> FixedDatabases() {
    return {std::begin(kFixedDatabases), std::end(kFixedDatabases)};
}

bool PlainDatabaseName(std::string_view database) {
    return !database.empty() && database.size() <= 128 &&
           database.find_first_of("/\\.:*?\"<>|") == std::string_view::npos &&
           database.find('\0') == std::string_view::npos;
}

std::optional<FileOnDisk> FileOnDiskAt(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileOnDisk{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FolderLook> LookAtFolder(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    const std::int64_t changed = std::int64_t(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
    return FolderLook{{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
                      changed,
                      platform::ChangeTimeSettledNow(changed)};
}

fs::path DatabaseFile(const fs::path& folder, std::string_view database) {
    return folder / (vb::ascii::Lower(database) + std::string(names::kDatabaseFileSuffix));
}

std::vector<std::string> CatalogTables(std::string_view schema) {
    std::vector<std::string> tables{std::string(names::kObjectsTable), std::string(names::kColumnsTable)};
    if (schema == "master") tables.emplace_back(names::kConnectionsTable);
    return tables;
}

void CreateDatabaseFiles(const fs::path& folder, const std::vector<std::string>& databases) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw ado::ProviderError(
            fmt::format("Cannot make the database folder '{}': {}", folder.string(), ec.message()));
    const FolderLock lock(folder);
    for (const std::string& database : databases) {
        if (!PlainDatabaseName(database))
            throw ado::ProviderError(fmt::format("\"{}\" cannot name a database file", database));
        const fs::path file = DatabaseFile(folder, database);
        if (!fs::exists(file)) MakeDatabaseFile(file, database);
    }
}

std::optional<std::string> DatabaseFileFault(const fs::path& file) {
    std::optional<std::string> fault;
    LookWhileUnheld(file, [&] { fault = UnheldDatabaseFileFault(file); });
    return fault;
}

std::optional<std::string> UnheldDatabaseFileFault(const fs::path& file) {
    if (OpenElsewhere(file)) return std::nullopt;
    // One look at the file answers whether it is there, what it is and its size.
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return "the file is missing";
    if (!S_ISREG(info.st_mode)) return "it is not a file";
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size == 0) return "the file is empty";
    std::array<unsigned char, 100> header{};
    if (!ReadKept(file, header.data(), header.size()) ||
        std::string_view(reinterpret_cast<const char*>(header.data()), kHeaderMagic.size()) != kHeaderMagic)
        return "the file is not a database";
    std::uint32_t page_size = BigEndian(&header[16], 2);
    if (page_size == 1) page_size = 65536;
    if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0) return "the file is not a database";
    // The page count in the header holds when it was written with the change counter it names.
    const std::uint32_t pages = BigEndian(&header[28], 4);
    const bool pages_valid = pages != 0 && BigEndian(&header[24], 4) == BigEndian(&header[92], 4);
    if ((size % page_size != 0 || (pages_valid && size < static_cast<std::uintmax_t>(pages) * page_size)) &&
        !EveryPageFound(file, size, page_size, pages_valid ? pages : 0))
        return "the file is shorter than its header says";
    return WalFault(file);
}

WalSwitch SwitchToWal(sqlite3* db, const std::string& schema, std::chrono::steady_clock::time_point until) {
    const std::string sql = fmt::format("PRAGMA {}.journal_mode=WAL", QuoteIdentifier(schema));
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string mode;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) return mode == "wal" ? WalSwitch::kSwitched : WalSwitch::kFailed;
        if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) return WalSwitch::kFailed;
        if (std::chrono::steady_clock::now() >= until) return WalSwitch::kBusyTooLong;
        WaitBeforeTryingAgain(attempt);
    }
}

void CheckpointDatabaseFiles(const fs::path& folder, const std::vector<std::string>& databases) {
    for (const std::string& database : databases) {
        const fs::path file = DatabaseFile(folder, database);
        RawConnection connection(file, SQLITE_OPEN_READWRITE);
        // Reading the schema first tells the connection the file is in WAL; before that it has no WAL to fold.
        connection.Exec("SELECT count(*) FROM sqlite_master", file);
        // Another checkpoint of the file (a thread of this process folding its log, or another process)
        // makes this one busy at once, without waiting: it is tried again until the busy time is up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        for (int attempt = 0;; ++attempt) {
            const int rc =
                sqlite3_wal_checkpoint_v2(connection.Handle(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            if (rc == SQLITE_OK) break;
            if ((rc & 0xFF) != SQLITE_BUSY || std::chrono::steady_clock::now() >= until)
                throw ado::ProviderError(
                    fmt::format("Cannot checkpoint '{}': {}", file.string(), sqlite3_errmsg(connection.Handle())));
            WaitBeforeTryingAgain(attempt);
        }
    }
}

}  // namespace qv::sqlite
