// Builds the sample database through the embedded engine. Runs on the caller's thread.
#include "sampledb/sample_database.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <signal.h>
#include <unistd.h>

#include "platform/ado/connection_string.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "sampledb/catalogue_rows.h"
#include "sampledb/condition_rows.h"
#include "sampledb/decision_rows.h"
#include "sampledb/formula_rows.h"
#include "sampledb/market_data.h"
#include "sampledb/period_rows.h"
#include "sampledb/quarterly_columns.h"
#include "sampledb/reference_rows.h"
#include "sampledb/sample_rows.h"
#include "sampledb/schema_scripts.h"
#include "sampledb/table_writer.h"
#include "sampledb/trading_calendar.h"
#include "sampledb/universe.h"

namespace qv::sampledb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDatabaseFiles[] = {"northwind.db", "d06.db", "master.db"};

struct Profile {
    int from, to, stocks;
    const char* tables;
};

// The large profile serves the benchmarks: its daily indicators, chips and scores (six more tables of
// some eight million rows each) are left out unless asked for, so it builds in minutes.
Profile ProfileDefaults(const std::string& name) {
    if (name == "small") return {20220103, 20240628, 30, "all"};
    if (name == "large") return {20040701, 20240628, 2000, "quotes,monthly,quarterly,dividends"};
    throw std::runtime_error(fmt::format("unknown profile \"{}\" (small or large)", name));
}

bool ValidDate(int date) {
    const int month = date / 100 % 100, day = date % 100;
    return date >= 19900101 && date <= 20991231 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           DateOfDayNumber(DayNumber(date)) == date;
}

int QuarterOf(int month) {
    return (month / 100) * 100 + (month % 100 + 2) / 3;
}

// Monthly, quarterly and yearly ranges of a daily window: at least from 2011, so the monthly tables run
// across the classic and IFRS statements; quarters published by the window's last month.
MarketWindow MakeWindow(int from, int to) {
    MarketWindow window;
    window.days = TradingDays(from, to);
    window.first_month = std::min(201101, from / 100);
    window.last_month = to / 100;
    window.first_quarter = QuarterOf(window.first_month);
    int published = window.last_month;
    for (int i = 0; i < 2; ++i) published = published % 100 == 1 ? published - 89 : published - 1;
    window.last_quarter = QuarterOf(published);
    if ((published % 100) % 3 != 0) {
        window.last_quarter = window.last_quarter % 100 == 1 ? window.last_quarter - 97 : window.last_quarter - 1;
    }
    window.first_year = window.first_month / 100;
    window.last_year = to / 10000;
    return window;
}

ado::ConnectionString ConnectionFor(const fs::path& folder) {
    ado::ConnectionString connection;
    connection.items = {{"Provider", "SQLOLEDB.1"},
                        {"Data Source", std::string(ado::kEmbeddedServer)},
                        {"Initial Catalog", "Northwind"},
                        {"Database Folder", folder.string()},
                        {"Application Name", "QvSampleDb"}};
    return connection;
}

void RemoveDatabaseFiles(const fs::path& folder) {
    for (const char* name : kDatabaseFiles)
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(folder / (std::string(name) + suffix));
}

// Runs the batches of the script `name`; `done`, when given, hears the share of the batches run after each.
void RunScript(ado::Provider& provider, std::string_view name, std::string_view text,
               const std::function<void(double)>& done = {}) {
    const std::vector<std::string> batches = SplitBatches(text);
    for (std::size_t i = 0; i < batches.size(); ++i) {
        try {
            provider.Execute(batches[i]);
        } catch (const ado::ProviderError& e) {
            throw std::runtime_error(fmt::format("{}: {}\n{}", name, e.what(), batches[i].substr(0, 200)));
        }
        if (done) done(static_cast<double>(i + 1) / static_cast<double>(batches.size()));
    }
}

// Removes the work folders ("<folder>.building-<pid>") that builds of processes now ended left beside
// `folder`: a build that was killed never removes its own, and a large one holds gigabytes.
void RemoveAbandonedWorkFolders(const fs::path& folder) {
    const std::string prefix = folder.filename().string() + ".building-";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string pid_text = name.substr(prefix.size());
        if (pid_text.empty() || pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::stol(pid_text);
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

std::string EmbeddedConnectionString(const fs::path& folder) {
    ado::ConnectionString connection;
    connection.items = {{"Provider", "SQLOLEDB.1"},
                        {"Data Source", std::string(ado::kEmbeddedServer)},
                        {"Initial Catalog", "Northwind"},
                        {"Database Folder", folder.string()}};
    return ado::FormatConnectionString(connection);
}

bool SampleDatabaseExists(const fs::path& folder) {
    return fs::exists(folder / kDatabaseFiles[0]);
}

BuildReport BuildSampleDatabase(const SampleDbOptions& options, const BuildProgressFn& progress) {
    const auto started = std::chrono::steady_clock::now();
    const Profile defaults = ProfileDefaults(options.profile);
    const int from = options.from ? options.from : defaults.from;
    const int to = options.to ? options.to : defaults.to;
    const int stocks = options.stocks ? options.stocks : defaults.stocks;
    if (!ValidDate(from) || !ValidDate(to) || from > to)
        throw std::runtime_error(fmt::format("invalid daily window {} to {}", from, to));
    if (stocks < 12 || stocks > 9000) throw std::runtime_error("the number of stocks must lie between 12 and 9000");
    const MarketTables tables = ParseMarketTables(options.tables.empty() ? defaults.tables : options.tables);

    const fs::path folder = options.folder.empty() ? qv::sqlite::DefaultDatabaseFolder() : options.folder;
    RemoveAbandonedWorkFolders(folder);
    if (SampleDatabaseExists(folder) && !options.force)
        throw std::runtime_error(
            fmt::format("a database already exists in {} (--settings-only writes only the settings that open it and "
                        "keeps its data; --force replaces it and deletes its data)",
                        folder.string()));
    const fs::path building = folder.string() + fmt::format(".building-{}", ::getpid());
    fs::remove_all(building);
    fs::create_directories(building);

    auto report_progress = [&](std::string_view stage, double fraction, double stage_fraction) {
        if (progress) progress(stage, fraction, stage_fraction);
    };
    BuildReport report;
    report.folder = folder;
    try {
        qv::sqlite::CreateDatabaseFiles(building);
        auto provider = qv::sqlite::OpenEmbeddedProvider(ConnectionFor(building));
        report_progress("schema", 0.0, 0.0);
        for (const SchemaScript& script : ObjectScripts()) RunScript(*provider, script.name, script.text);
        RunScript(*provider, "sysqesly_ifrs", StatementTableScript());
        RunScript(*provider, "sysqproperty", QuarterlyReportTableScript());

        const MarketWindow window = MakeWindow(from, to);
        if (window.days.empty()) throw std::runtime_error("the daily window holds no trading day");
        const std::vector<StockInfo> universe = BuildUniverse(options.seed, stocks, from, to);
        report.trading_days = static_cast<int>(window.days.size());
        report.codes = static_cast<int>(universe.size());

        report_progress("catalogue", 0.02, 0.0);
        provider->BeginTrans();
        WriteCatalogue(*provider);
        ReferenceFacts facts;
        facts.profile = options.profile;
        facts.seed = options.seed;
        facts.last_trading_day = window.days.back();
        facts.newest_month = window.last_month % 100 == 1 ? window.last_month - 89 : window.last_month - 1;
        facts.newest_quarter = window.last_quarter;
        WriteReferenceRows(*provider, universe, facts);
        WriteSampleRows(*provider);
        WritePeriodRows(*provider);
        WriteConditionRows(*provider);
        WriteDecisionRows(*provider);
        WriteFormulaRows(*provider);
        if (!options.login_account.empty()) {
            // The login table holds the password as the server keeps it, in plain text.
            TableWriter login(*provider, "syslogininfo", {"ID", "PassWord"}, 1, 1);
            login.BeginRow().Text(options.login_account).Text(options.login_password).EndRow();
        }
        provider->CommitTrans();

        report.rows = WriteMarketData(*provider, universe, window, tables, options.seed, [&](double share) {
            report_progress("market data", 0.03 + 0.87 * share, share);
        });
        // The indexes of a large sample take minutes: each one made is reported.
        report_progress("indexes", 0.9, 0.0);
        const std::vector<SchemaScript> index_scripts = IndexScripts();
        for (std::size_t i = 0; i < index_scripts.size(); ++i)
            RunScript(*provider, index_scripts[i].name, index_scripts[i].text, [&](double share) {
                const double stage = (static_cast<double>(i) + share) / static_cast<double>(index_scripts.size());
                report_progress("indexes", 0.9 + 0.09 * stage, stage);
            });
        provider->Close();
        provider.reset();
        // Every page in its .db file, so that each file is complete on its own and the WAL left is empty.
        qv::sqlite::CheckpointDatabaseFiles(building);

        fs::create_directories(folder);
        RemoveDatabaseFiles(folder);
        for (const char* name : kDatabaseFiles)
            for (const char* suffix : {"", "-wal", "-shm"})
                if (fs::exists(building / (std::string(name) + suffix)))
                    fs::rename(building / (std::string(name) + suffix), folder / (std::string(name) + suffix));
        fs::remove_all(building);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(building, ignored);
        throw;
    }
    report_progress("done", 1.0, 1.0);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace qv::sampledb
