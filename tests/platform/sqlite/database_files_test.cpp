// The engine's database files: a connection opens only whole files that exist, never makes one, and
// leaves a missing or damaged one (and its WAL) exactly as it found it; several connections opening at
// once never fail; a lock held too long is reported as the time-out only once the time-out has passed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/ado/provider.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/kept_descriptors.h"
#include "sqlite_test_support.h"
#include "support/held_locks.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

namespace fs = std::filesystem;
using testing::Scalar;

constexpr const char* kCannotOpenNorthwind =
    "Cannot open database \"Northwind\" requested by the login. The login failed.";

// The connection string of a client on `folder`, which makes no file.
ado::ConnectionString ClientOn(const fs::path& folder) {
    ado::ConnectionString settings;
    settings.items = {{"Data Source", std::string(ado::kEmbeddedServer)},
                      {"Initial Catalog", "Northwind"},
                      {"Database Folder", folder.string()}};
    return settings;
}

std::string OpenError(const fs::path& folder) {
    try {
        OpenEmbeddedProvider(ClientOn(folder));
        return "(opened)";
    } catch (const ado::ProviderError& e) {
        return e.what();
    }
}

// Every file under `folder` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    return files;
}

// The names of the files that appeared, went or changed between two snapshots.
std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string changes;
    for (const auto& [name, bytes] : before) {
        const auto found = after.find(name);
        if (found == after.end())
            changes += name + " went; ";
        else if (found->second != bytes)
            changes += name + " changed; ";
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) changes += name + " appeared; ";
    return changes;
}

void Exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// A folder of whole database files whose Northwind WAL holds committed pages not yet in the file, as a
// program that is still running (or was killed) leaves it.
void MakeFolderWithPagesInTheWal(const fs::path& folder) {
    CreateDatabaseFiles(folder);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "northwind.db").c_str(), &db), SQLITE_OK);
    Exec(db, "PRAGMA wal_autocheckpoint=0");
    Exec(db, "CREATE TABLE kept(n INTEGER)");
    Exec(db,
         "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 2000) "
         "INSERT INTO kept SELECT n FROM c");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    ASSERT_GT(fs::file_size(folder / "northwind.db-wal"), 0u);
}

// The rows of the table "kept" that SQLite reads from `file` opened read-only; -1 when it cannot.
int KeptRows(const fs::path& file) {
    sqlite3* db = nullptr;
    int rows = -1;
    sqlite3_stmt* count = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM kept", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

struct Damage {
    const char* name;
    void (*apply)(const fs::path& file);
};

const Damage kDamages[] = {
    {"deleted", [](const fs::path& file) { fs::remove(file); }},
    {"zero length", [](const fs::path& file) { fs::resize_file(file, 0); }},
    {"truncated", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
    {"random bytes",
     [](const fs::path& file) {
         std::mt19937 random(14);
         std::string bytes(fs::file_size(file), '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
     }},
    {"WAL deleted", [](const fs::path& file) { fs::remove(file.string() + "-wal"); }},
};

TEST(DatabaseFiles, AMissingOrDamagedDatabaseIsRefusedAndLeftByteForByteAsItWas) {
    for (const Damage& damage : kDamages) {
        qv::testing::TempHome home;
        const fs::path folder = home.path() / "database";
        MakeFolderWithPagesInTheWal(folder);
        damage.apply(folder / "northwind.db");
        const auto before = Snapshot(folder);
        EXPECT_TRUE(OpenError(folder).starts_with(kCannotOpenNorthwind)) << damage.name << ": " << OpenError(folder);
        EXPECT_EQ(Changes(before, Snapshot(folder)), "") << damage.name;
    }
}

TEST(DatabaseFiles, EachFaultOfAFileIsNamedByItsOwnReason) {
    struct Case {
        const char* name;
        void (*apply)(const fs::path& file);
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"whole", [](const fs::path&) {}, std::nullopt},
        {"deleted", [](const fs::path& file) { fs::remove(file); }, "the file is missing"},
        {"a folder in its place",
         [](const fs::path& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         "it is not a file"},
        {"zero length", [](const fs::path& file) { fs::resize_file(file, 0); }, "the file is empty"},
        {"not a database",
         [](const fs::path& file) {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
         },
         "the file is not a database"},
        // SQLite's file header is 100 bytes long.
        {"shorter than the file header", [](const fs::path& file) { fs::resize_file(file, 60); },
         "the file is not a database"},
        // SQLite rebuilds a WAL index from its WAL, so one cut short loses no page.
        {"WAL index cut short", [](const fs::path& file) { fs::resize_file(file.string() + "-shm", 40); },
         std::nullopt},
        {"a page cut off its end", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 1); },
         "the file is shorter than its header says"},
        {"WAL deleted", [](const fs::path& file) { fs::remove(file.string() + "-wal"); }, "its WAL is missing"},
    };
    for (const Case& c : cases) {
        qv::testing::TempHome home;
        const fs::path folder = home.path() / "database";
        MakeFolderWithPagesInTheWal(folder);
        c.apply(folder / "northwind.db");
        EXPECT_EQ(DatabaseFileFault(folder / "northwind.db"), c.reason) << c.name;
    }
}

TEST(DatabaseFiles, AClientNeverMakesAFolderOrAFile) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "nowhere" / "database";
    EXPECT_EQ(OpenError(folder),
              std::string(kCannotOpenNorthwind) + " (" + (folder / "northwind.db").string() + ": the file is missing)");
    EXPECT_FALSE(fs::exists(home.path() / "nowhere"));

    CreateDatabaseFiles(folder, {"Northwind", "D06"});  // master is missing
    const auto before = Snapshot(folder);
    EXPECT_EQ(OpenError(folder), "Cannot open database \"master\" requested by the login. The login failed. (" +
                                     (folder / "master.db").string() + ": the file is missing)");
    EXPECT_EQ(Changes(before, Snapshot(folder)), "");
}

TEST(DatabaseFiles, AnSqliteFileWithoutTheEngineCatalogIsNotADatabaseOfTheEngine) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "database";
    CreateDatabaseFiles(folder, {"D06", "master"});
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "northwind.db").c_str(), &db), SQLITE_OK);
    Exec(db, "CREATE TABLE other(n INTEGER)");
    sqlite3_close(db);
    EXPECT_EQ(OpenError(folder), std::string(kCannotOpenNorthwind) + " (" + (folder / "northwind.db").string() +
                                     ": the engine's catalog tables are missing)");
}

TEST(DatabaseFiles, AFileLackingOneCatalogTableOrHoldingAViewInItsPlaceIsNotADatabaseOfTheEngine) {
    const struct {
        const char* name;
        const char* change;
    } cases[] = {
        {"the columns table missing", "DROP TABLE tsql_columns"},
        {"the objects table missing", "DROP TABLE tsql_objects"},
        {"a view in the columns table's place", "DROP TABLE tsql_columns; CREATE VIEW tsql_columns AS SELECT 1 AS n"},
    };
    for (const auto& c : cases) {
        qv::testing::TempHome home;
        const fs::path folder = home.path() / "database";
        CreateDatabaseFiles(folder);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / "northwind.db").c_str(), &db), SQLITE_OK);
        Exec(db, c.change);
        sqlite3_close(db);
        EXPECT_EQ(OpenError(folder), std::string(kCannotOpenNorthwind) + " (" + (folder / "northwind.db").string() +
                                         ": the engine's catalog tables are missing)")
            << c.name;
    }
}

TEST(DatabaseFiles, AFileWhoseWalWasFoldedInIsCompleteWithoutItsWal) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "database";
    MakeFolderWithPagesInTheWal(folder);
    CheckpointDatabaseFiles(folder);
    for (const char* left : {"northwind.db-wal", "northwind.db-shm"}) fs::remove(folder / left);
    EXPECT_EQ(KeptRows(folder / "northwind.db"), 2000);

    const auto file = Snapshot(folder).at("northwind.db");
    auto provider = OpenEmbeddedProvider(ClientOn(folder));
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM sysobjects"), "0");
    provider.reset();
    EXPECT_TRUE(Snapshot(folder).at("northwind.db") == file);
}

// A disk that is full past `limit` bytes of the main database file: SQLite's own VFS, whose writes that
// would lengthen the file fail as on a full disk. Registered once, under the name "full-disk".
struct FullDisk {
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline const sqlite3_io_methods* base_methods = nullptr;
    static inline sqlite3_io_methods methods{};
    static inline sqlite3_int64 limit = 0;

    static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (offset + amount > limit) return SQLITE_FULL;
        return base_methods->xWrite(file, data, amount, offset);
    }
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
        const int rc = base->xOpen(base, name, file, flags, out_flags);
        if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) != 0) {
            base_methods = file->pMethods;
            methods = *file->pMethods;
            methods.xWrite = &Write;
            file->pMethods = &methods;
        }
        return rc;
    }
    static const char* Register() {
        if (base == nullptr) {
            base = sqlite3_vfs_find(nullptr);
            vfs = *base;
            vfs.zName = "full-disk";
            vfs.pNext = nullptr;
            vfs.xOpen = &Open;
            sqlite3_vfs_register(&vfs, 0);
        }
        return vfs.zName;
    }
};

TEST(DatabaseFiles, AFileWhoseCheckpointAFullDiskCutShortOpensWithEveryRow) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "database";
    MakeFolderWithPagesInTheWal(folder);
    const fs::path file = folder / "northwind.db";
    // A checkpoint on a disk with no room to lengthen the file: SQLite writes the pages it has room for,
    // the header among them, and stops at the first that would lengthen the file.
    FullDisk::limit = static_cast<sqlite3_int64>(fs::file_size(file));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, FullDisk::Register()), SQLITE_OK);
    Exec(db, "SELECT count(*) FROM sqlite_master");
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr), SQLITE_FULL);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    // The header now counts pages that are only in the WAL.
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 32> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const std::uintmax_t page_size = header[16] << 8 | header[17];
    const std::uintmax_t pages =
        static_cast<std::uintmax_t>(header[28]) << 24 | header[29] << 16 | header[30] << 8 | header[31];
    ASSERT_LT(fs::file_size(file), pages * page_size);

    // SQLite opens it and finds every row; so does the engine.
    EXPECT_EQ(KeptRows(file), 2000);
    EXPECT_EQ(DatabaseFileFault(file), std::nullopt);
    EXPECT_EQ(OpenError(folder), "(opened)");
}

// Eight clients open the folder's database at the same moment, each making the files first when
// `make_first` is set; answers how many of them could read the catalogue.
int ClientsOpeningAtOnce(const fs::path& folder, bool make_first) {
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::atomic<int> opened{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            try {
                if (make_first) CreateDatabaseFiles(folder);
                auto provider = OpenEmbeddedProvider(ClientOn(folder));
                if (Scalar(*provider, "SELECT COUNT(*) FROM sysobjects") == "0") ++opened;
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    return opened.load();
}

TEST(DatabaseFiles, MakersAndClientsStartingAtOnceOnAFreshFolderAllSucceed) {
    qv::testing::TempHome home;
    EXPECT_EQ(ClientsOpeningAtOnce(home.path() / "database", true), 8);
}

TEST(DatabaseFiles, ClientsOpeningAFileNotYetInWalAtOnceSwitchItOnceAndAllSucceed) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "database";
    CreateDatabaseFiles(folder);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / "northwind.db").c_str(), &db), SQLITE_OK);
        Exec(db, "PRAGMA journal_mode=DELETE");
        sqlite3_close(db);
    }
    EXPECT_EQ(ClientsOpeningAtOnce(folder, false), 8);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "northwind.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

// What `statement` ends with on `provider` under a command time-out of a second, while another connection
// holds the write lock of `file`, and how long it took.
struct RunWhileWritten {
    std::string error = "(no error)";
    std::chrono::steady_clock::duration took{};
};

RunWhileWritten RunWhileAnotherWrites(ado::Provider& provider, const fs::path& file, const std::string& statement) {
    sqlite3* holder = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    Exec(holder, "BEGIN IMMEDIATE");
    provider.SetCommandTimeout(1);
    RunWhileWritten run;
    const auto started = std::chrono::steady_clock::now();
    try {
        provider.Execute(statement);
    } catch (const ado::ProviderError& e) {
        run.error = e.what();
    }
    run.took = std::chrono::steady_clock::now() - started;
    Exec(holder, "ROLLBACK");
    sqlite3_close(holder);
    return run;
}

constexpr const char* kTimeOut = "Timeout expired. The timeout period elapsed prior to completion of the operation.";

TEST(DatabaseFiles, ALockHeldPastTheCommandTimeOutIsReportedAsTheTimeOutOnceItElapsed) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "database";
    CreateDatabaseFiles(folder);
    auto provider = OpenEmbeddedProvider(ClientOn(folder));
    provider->Execute("CREATE TABLE T (n int NULL)");
    const RunWhileWritten run = RunWhileAnotherWrites(*provider, folder / "northwind.db", "INSERT INTO T VALUES (1)");
    // The server's words, then the folder of the files and who held the lock.
    EXPECT_EQ(run.error.rfind(kTimeOut, 0), 0u) << run.error;
    EXPECT_NE(run.error.find(folder.string() + ": another connection, of this program or another, held"),
              std::string::npos)
        << run.error;
    EXPECT_GE(run.took, std::chrono::seconds(1));  // not before the time-out elapsed
    provider->Execute("INSERT INTO T VALUES (2)");
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM T"), "1");
}

// Making or dropping a table waits only for the writer of its own database's file: a writer of another file
// holds it up no longer. A view waits for every file, as what it reads elsewhere must hold still while it is
// made.
TEST(DatabaseFiles, ATableChangeWaitsForTheWriterOfItsOwnFileAndAViewForAnyWriter) {
    struct Case {
        const char* held;  // the file another connection writes meanwhile
        const char* statement;
        bool waits;
    };
    const Case cases[] = {
        {"master.db", "CREATE TABLE 新表 (n int NULL)", false},
        {"master.db", "SELECT n INTO 新表 FROM T", false},
        {"master.db", "DROP TABLE T", false},
        {"d06.db", "CREATE TABLE 新表 (n int NULL)", false},
        {"northwind.db", "CREATE TABLE 新表 (n int NULL)", true},
        {"northwind.db", "DROP TABLE T", true},
        {"master.db", "CREATE VIEW 新視 AS SELECT n FROM T", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held) + ": " + c.statement);
        qv::testing::TempHome home;
        const fs::path folder = home.path() / "database";
        CreateDatabaseFiles(folder);
        auto provider = OpenEmbeddedProvider(ClientOn(folder));
        provider->Execute("CREATE TABLE T (n int NULL) INSERT INTO T VALUES (1)");
        const std::string error = RunWhileAnotherWrites(*provider, folder / c.held, c.statement).error;
        if (c.waits)
            EXPECT_EQ(error.rfind(kTimeOut, 0), 0u) << error;
        else
            EXPECT_EQ(error, "(no error)");
        // What did not wait is done; what waited left nothing half made, and runs once the writer is gone.
        if (c.waits) provider->Execute(c.statement);
        EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM sysobjects WHERE name IN ('T', '新表', '新視')"),
                  std::string(c.statement).starts_with("DROP") ? "0" : "2");
    }
}

// The record locks on SQLite's bytes of each database file of `folder` and of its WAL index, read through the
// descriptors kept for looks from outside SQLite (a descriptor of the test's own, closed, would drop them).
std::map<std::string, std::vector<std::string>> LocksOnTheFiles(const fs::path& folder) {
    std::map<std::string, std::vector<std::string>> locks;
    for (const char* name : {"northwind.db", "d06.db", "master.db"}) {
        locks[name] = qv::testing::LocksOnBytes(KeptDescriptor(folder / name), qv::testing::DatabaseLockBytes());
        const std::string index = std::string(name) + "-shm";
        locks[index] = qv::testing::LocksOnBytes(KeptDescriptor(folder / index), qv::testing::WalIndexLockBytes());
    }
    return locks;
}

// POSIX locks belong to the process: a look that closed a descriptor of a file would drop every lock the
// process's connections hold on it, and the next process to open the database would rebuild the WAL index
// under them. Whether the process knows it holds the files (a connection of the engine) or not (a plain SQLite
// handle), a look at them leaves every lock where it was.
TEST(DatabaseFiles, ALookAtTheFilesOfOpenConnectionsLeavesEveryLockOfTheProcessInPlace) {
    for (const bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "a connection of the engine" : "plain SQLite handles");
        qv::testing::TempHome home;
        const fs::path folder = home.path() / "database";
        CreateDatabaseFiles(folder);
        std::optional<SqliteConnection> connection;
        std::vector<sqlite3*> handles;
        if (engine) {
            ConnectionOptions options;
            options.folder = folder;
            connection.emplace(options);
            connection->BeginRead();  // each file read holds a read mark until the end
            for (const char* schema : {"northwind", "d06", "master"})
                testing::Rows(*connection, fmt::format("SELECT count(*) FROM {}.sqlite_master", schema));
        } else {
            for (const char* name : {"northwind.db", "d06.db", "master.db"}) {
                ASSERT_EQ(sqlite3_open((folder / name).c_str(), &handles.emplace_back()), SQLITE_OK);
                Exec(handles.back(), "BEGIN; SELECT count(*) FROM sqlite_master;");
            }
        }
        const auto held = LocksOnTheFiles(folder);
        for (const char* index : {"northwind.db-shm", "d06.db-shm", "master.db-shm"}) {
            const std::vector<std::string>& locks = held.at(index);
            ASSERT_NE(std::find(locks.begin(), locks.end(), qv::testing::SharedIndexLock(::getpid())), locks.end())
                << index;
        }
        for (const char* name : {"northwind.db", "d06.db", "master.db"}) {
            EXPECT_EQ(DatabaseFileFault(folder / name), std::nullopt) << name;
            // Even the look itself, made as if the process held nothing.
            EXPECT_EQ(UnheldDatabaseFileFault(folder / name), std::nullopt) << name;
        }
        EXPECT_EQ(LocksOnTheFiles(folder), held);
        if (connection) connection->EndRead();
        for (sqlite3* handle : handles) {
            Exec(handle, "COMMIT");
            sqlite3_close(handle);
        }
    }
}

}  // namespace
}  // namespace qv::sqlite
