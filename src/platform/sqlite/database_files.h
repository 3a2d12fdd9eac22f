// The embedded engine's database files on disk: making them (the sample database builder does, never a
// client connection), telling whether an existing one can be opened before anything touches it, switching
// a file to WAL while other connections may hold it, and folding the WAL back into the file.
// Any thread; makers in several threads or processes at once make each file once.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace qv::sqlite {

// A file as the file system knows it: a file replaced under the same name is another file.
struct FileOnDisk {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileOnDisk&) const = default;
};

// The identity of the file now at `file`; nothing when there is none.
std::optional<FileOnDisk> FileOnDiskAt(const std::filesystem::path& file);

// A folder as one look found it: its identity and its time of last change (which every entry made, removed
// or renamed in it moves, and which no program can set back). A later look that finds the same tells that no
// entry changed since, provided the folder had not changed for a while when it was looked at (`settled`): a
// change within the file system's time step after an earlier look could leave the time as it was.
struct FolderLook {
    FileOnDisk identity;
    std::int64_t changed_ns = 0;
    bool settled = false;
    // The same folder with the same time of change (whether either look was settled aside).
    bool SameAs(const FolderLook& other) const { return identity == other.identity && changed_ns == other.changed_ns; }
};

// The folder at `folder` as it is now; nothing when there is none.
std::optional<FolderLook> LookAtFolder(const std::filesystem::path& folder);

// The databases every engine connection attaches besides its Initial Catalog.
inline constexpr const char* kFixedDatabases[] = {"Northwind", "D06", "master"};

// The fixed databases by name, for the makers below.
std::vector<std::string> FixedDatabases();

// Whether `database` may name a file: a plain name, never a path.
bool PlainDatabaseName(std::string_view database);

// The file of `database` in `folder` ("<folder>/northwind.db").
std::filesystem::path DatabaseFile(const std::filesystem::path& folder, std::string_view database);

// Makes `folder` and, for each of `databases` whose file is missing, an empty database file in WAL mode
// holding the engine's catalog tables (master also its list of open connections). A file appears under its
// name only when it is whole; an existing file is left as it is. Holds an exclusive lock on the folder
// while it works. Throws ado::ProviderError, also for a name that is not plain.
void CreateDatabaseFiles(const std::filesystem::path& folder,
                         const std::vector<std::string>& databases = FixedDatabases());

// Why `file` cannot be a whole database, judged from its size and header and from its WAL and WAL index
// without SQLite (which would act on what it finds): missing, empty, not a database, shorter than its header
// says with no WAL frame that could hold the missing pages, a WAL with committed pages deleted or cut short;
// nothing when SQLite may open it. A checkpoint cut off half way (a full disk) leaves the header counting pages
// that are still only in the WAL: SQLite reads them from there, so such a file is not refused. A file that
// this process holds open through SQLite (see file_keeper.h), or another process does (it holds the WAL
// index's shared lock), is live: SQLite keeps it consistent for every connection, and a look from outside
// could only catch it half way through a checkpoint, so it is not looked at. The files are read through
// descriptors kept for the process's life (see kept_descriptors.h): a look never drops a lock.
std::optional<std::string> DatabaseFileFault(const std::filesystem::path& file);

// DatabaseFileFault of a file this process holds open in no connection, for a caller that holds the lock under
// which no connection of this process opens one (the check of HoldFilesInUse).
std::optional<std::string> UnheldDatabaseFileFault(const std::filesystem::path& file);

// The statements that make the engine's catalog tables in database `schema` of a connection; `master`
// adds the list of open connections.
std::string CatalogDdl(std::string_view schema, bool master);

// Whether master's list of open connections on `db` has the column that tells a row whose connection marks
// itself in use (see connection_marks.h); a list made before it had one is given it, unless the file cannot
// be written (its rows are then read as before: open while their process runs).
bool ConnectionListTakesMarks(sqlite3* db);

// The engine's tables a database file of `schema` must hold, as a condition on sqlite_master's names.
std::vector<std::string> CatalogTables(std::string_view schema);

enum class WalSwitch { kSwitched, kBusyTooLong, kFailed };

// Sets database `schema` of `db` to WAL. Changing the journal mode needs the file to itself and SQLite
// answers "busy" at once while another connection reads it, so the change is retried until `until`.
// kFailed leaves the reason in sqlite3_errmsg(db).
WalSwitch SwitchToWal(sqlite3* db, const std::string& schema, std::chrono::steady_clock::time_point until);

// Copies every page the WAL of each of `databases` holds into its file and empties the WAL, so that each
// .db file is complete on its own. Throws ado::ProviderError.
void CheckpointDatabaseFiles(const std::filesystem::path& folder,
                             const std::vector<std::string>& databases = FixedDatabases());

}  // namespace qv::sqlite
