// Builds the sample database: runs the schema scripts through the embedded engine, writes the catalogue,
// the reference rows and the generated market data, then the indexes. Equal options give equal rows.
// Runs on the caller's thread; the database is built in a side folder and moved into place at the end,
// so a failed build leaves the previous database as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qv::sampledb {

struct SampleDbOptions {
    std::string profile = "small";  // "small" (tests, a few seconds) or "large" (benchmarks)
    std::uint64_t seed = 20240628;
    int from = 0;                  // first day of the daily tables, yyyymmdd; 0: the profile's
    int to = 0;                    // last day; 0: the profile's
    int stocks = 0;                // common stocks; 0: the profile's
    std::string tables;            // table groups (see ParseMarketTables); empty: the profile's
    bool force = false;            // replace an existing database
    std::filesystem::path folder;  // database folder; empty: the embedded engine's default
    std::string login_account;     // an account of syslogininfo, written with its password when not empty
    std::string login_password;
};

struct BuildReport {
    std::filesystem::path folder;
    std::int64_t rows = 0;
    int trading_days = 0;
    int codes = 0;
    double seconds = 0;
};

// Stage name, the share of the whole build done and the share of the stage done (each 0 to 1).
using BuildProgressFn = std::function<void(std::string_view stage, double fraction, double stage_fraction)>;

// Builds the database. Throws std::runtime_error when the database exists and `force` is false, when an
// option is out of range, or when a statement fails (with the engine's message).
BuildReport BuildSampleDatabase(const SampleDbOptions& options, const BuildProgressFn& progress = {});

// The connection string that opens the embedded database in `folder`.
std::string EmbeddedConnectionString(const std::filesystem::path& folder);

// Whether `folder` already holds a sample database.
bool SampleDatabaseExists(const std::filesystem::path& folder);

}  // namespace qv::sampledb
