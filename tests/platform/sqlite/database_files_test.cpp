// The engine's database files: a connection opens only whole files that exist, never makes one, and
// leaves a missing or damaged one (and its WAL) exactly as it found it; several connections opening at
// once never fail; a lock held too long is reported as the time-out only once the time-out has passed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "platform/ado/provider.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "sqlite_test_support.h"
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
        EXPECT_EQ(OpenError(folder), kCannotOpenNorthwind) << damage.name;
        EXPECT_EQ(Changes(before, Snapshot(folder)), "") << damage.name;
    }
}

TEST(DatabaseFiles, AClientNeverMakesAFolderOrAFile) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "nowhere" / "database";
    EXPECT_EQ(OpenError(folder), kCannotOpenNorthwind);
    EXPECT_FALSE(fs::exists(home.path() / "nowhere"));

    CreateDatabaseFiles(folder, {"Northwind", "D06"});  // master is missing
    const auto before = Snapshot(folder);
    EXPECT_EQ(OpenError(folder), "Cannot open database \"master\" requested by the login. The login failed.");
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
    EXPECT_EQ(OpenError(folder), kCannotOpenNorthwind);
}

TEST(DatabaseFiles, AFileWhoseWalWasFoldedInIsCompleteWithoutItsWal) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "database";
    MakeFolderWithPagesInTheWal(folder);
    CheckpointDatabaseFiles(folder);
    for (const char* left : {"northwind.db-wal", "northwind.db-shm"}) fs::remove(folder / left);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((folder / "northwind.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM kept", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2000);
    sqlite3_finalize(count);
    sqlite3_close(db);

    const auto file = Snapshot(folder).at("northwind.db");
    auto provider = OpenEmbeddedProvider(ClientOn(folder));
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM sysobjects"), "0");
    provider.reset();
    EXPECT_TRUE(Snapshot(folder).at("northwind.db") == file);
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

TEST(DatabaseFiles, ALockHeldPastTheCommandTimeOutIsReportedAsTheTimeOutOnceItElapsed) {
    qv::testing::TempHome home;
    const fs::path folder = home.path() / "database";
    CreateDatabaseFiles(folder);
    auto provider = OpenEmbeddedProvider(ClientOn(folder));
    provider->Execute("CREATE TABLE T (n int NULL)");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "northwind.db").c_str(), &holder), SQLITE_OK);
    Exec(holder, "BEGIN IMMEDIATE");
    provider->SetCommandTimeout(1);
    const auto started = std::chrono::steady_clock::now();
    std::string error = "(no error)";
    try {
        provider->Execute("INSERT INTO T VALUES (1)");
    } catch (const ado::ProviderError& e) {
        error = e.what();
    }
    const auto waited = std::chrono::steady_clock::now() - started;
    Exec(holder, "ROLLBACK");
    sqlite3_close(holder);
    EXPECT_EQ(error, "Timeout expired. The timeout period elapsed prior to completion of the operation.");
    EXPECT_GE(waited, std::chrono::seconds(1));  // not before the time-out elapsed
    provider->Execute("INSERT INTO T VALUES (2)");
    EXPECT_EQ(Scalar(*provider, "SELECT COUNT(*) FROM T"), "1");
}

}  // namespace
}  // namespace qv::sqlite
