// The "sample-db" command: builds the embedded sample database in $QVLINK_HOME (or prints its schema for a
// real server), its progress on standard error. Runs on the program's thread.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include "exit_status.h"
#include "foundation/connection_settings.h"
#include "newcomer_help.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/system/data_folder.h"
#include "progress_report.h"
#include "qvlink/errors.h"
#include "sampledb/quarterly_columns.h"
#include "sampledb/sample_database.h"
#include "sampledb/schema_scripts.h"

namespace qv::app {
namespace {

struct SampleDbArguments {
    sampledb::SampleDbOptions options;
    bool print_schema = false;
    bool settings_only = false;
};

void PrintSchema() {
    // The same batches the embedded build runs, for sqlcmd on a real server.
    for (const auto& script : sampledb::ObjectScripts()) {
        for (const auto& batch : sampledb::SplitBatches(script.text)) fmt::print("{}\nGO\n", batch);
    }
    fmt::print("{}\nGO\n{}\nGO\n", sampledb::StatementTableScript(), sampledb::QuarterlyReportTableScript());
    for (const auto& script : sampledb::IndexScripts()) {
        for (const auto& batch : sampledb::SplitBatches(script.text)) fmt::print("{}\nGO\n", batch);
    }
}

// Holds the data folder's sample-db lock while it lives: one sample-db at a time builds there or writes its
// settings, so that the password a run prints is the one the settings and the database keep. A run that
// finds another one at work says so and waits for it. The kernel lets the lock go when a run is killed.
class SampleDbTurn {
public:
    SampleDbTurn() {
        const std::filesystem::path file = platform::EnsureDataFolder() / "sample-db.lock";
        descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor_ < 0) Fail(file);
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK) Fail(file);
        fmt::print(stderr, "sample-db: another sample-db is at work in {}; waiting for it to end\n",
                   file.parent_path().string());
        while (::flock(descriptor_, LOCK_EX) != 0)
            if (errno != EINTR) Fail(file);
    }
    ~SampleDbTurn() { ::close(descriptor_); }
    SampleDbTurn(const SampleDbTurn&) = delete;
    SampleDbTurn& operator=(const SampleDbTurn&) = delete;

private:
    [[noreturn]] static void Fail(const std::filesystem::path& file) {
        fmt::print(stderr, "sample-db: cannot take the lock {}: {}\n", file.string(),
                   std::error_code(errno, std::generic_category()).message());
        throw CommandEnded{kRaised};
    }
    int descriptor_ = -1;
};

// Writes the connection settings that open the embedded database in the data folder, and remembers the
// demo account when its password is given; a failure (a read-only folder, a settings file that is a
// folder) is told with the file and the system's reason and ends the command with status 1.
void WriteConnectionSettings(const std::string& login_password) {
    try {
        foundation::WriteEmbeddedConnectionSettings();
        if (!login_password.empty()) foundation::WriteRememberedLogin(foundation::kDemoAccount, login_password);
    } catch (const vb::Error& e) {
        fmt::print(stderr, "sample-db: the connection settings could not be written: {}\n", e.description);
        throw CommandEnded{kRaised};
    } catch (const std::exception& e) {
        fmt::print(stderr, "sample-db: the connection settings could not be written: {}\n", e.what());
        throw CommandEnded{kRaised};
    }
}

// Writes the connection settings that open the embedded database already in the data folder, whose data
// is kept: the way back for a data folder whose settings were lost or damaged. The demo account is
// remembered only when its password is given.
void WriteSettingsOnly(const SampleDbArguments& arguments) {
    const std::filesystem::path folder = sqlite::DefaultDatabaseFolder();
    if (!sampledb::SampleDatabaseExists(folder)) {
        fmt::print(stderr, "sample-db: no database in {} to write settings for: run `qvlink sample-db` to build one\n",
                   folder.string());
        throw CommandEnded{kRaised};
    }
    WriteConnectionSettings(arguments.options.login_password);
    fmt::print("the connection settings now open the database in {}; its data is kept\n", folder.string());
}

void Run(const SampleDbArguments& arguments) {
    if (arguments.print_schema) {
        PrintSchema();
        return;
    }
    RefuseDataFolderThatIsAFile();
    RefuseReadOnlyDataFolder(kRaised);
    const SampleDbTurn turn;
    if (arguments.settings_only) {
        WriteSettingsOnly(arguments);
        return;
    }
    // The build writes every file once and reads back only the quotes it scales and the rows it indexes: read
    // through maps, those reads would leave each whole file resident in the process (gigabytes for the large
    // sample), where reads into the page cache keep at most its size of each file.
    qv::sqlite::SetFilesReadThroughMaps(false);
    sampledb::SampleDbOptions options = arguments.options;
    options.login_account = foundation::kDemoAccount;
    const bool generated = options.login_password.empty();
    if (generated) options.login_password = foundation::NewDemoPassword();
    sampledb::BuildReport report;
    ProgressReport progress("sample-db");
    try {
        report = sampledb::BuildSampleDatabase(
            options, [&progress](std::string_view stage, double fraction, double stage_fraction) {
                progress.Show(stage, fraction, stage_fraction);
            });
        progress.Finish("done");
    } catch (const std::exception& e) {
        progress.Stop();
        fmt::print(stderr, "sample-db: {}\n", e.what());
        throw CommandEnded{kRaised};
    }
    fmt::print("sample database ({}) built in {}: {} codes, {} trading days, {} rows, {:.1f} s\n",
               arguments.options.profile, report.folder.string(), report.codes, report.trading_days, report.rows,
               report.seconds);
    if (arguments.options.folder.empty()) {
        // The default folder is where the ordinary connection chain finds the embedded database.
        WriteConnectionSettings(options.login_password);
        fmt::print("the connection settings now open it; qvlink login checks the demo account {}\n",
                   options.login_account);
    } else {
        fmt::print("connection string: {}\n", sampledb::EmbeddedConnectionString(report.folder));
    }
    if (generated)
        fmt::print("demo account {} has the password {} (shown this once; kept enciphered in the settings)\n",
                   options.login_account, options.login_password);
}

}  // namespace

void AddSampleDbCommand(CLI::App& app) {
    auto arguments = std::make_shared<SampleDbArguments>();
    CLI::App* command = app.add_subcommand("sample-db", "Build the embedded sample database in $QVLINK_HOME");
    command->add_option("--scale,--profile", arguments->options.profile, "small (tests, seconds) or large (benchmarks)")
        ->check(CLI::IsMember({"small", "large"}))
        ->capture_default_str();
    command->add_flag("--force", arguments->options.force, "Replace an existing database");
    command->add_option("--seed", arguments->options.seed, "Seed of the generator")->capture_default_str();
    command->add_option("--from", arguments->options.from, "First day of the daily tables (yyyymmdd)");
    command->add_option("--to", arguments->options.to, "Last day of the daily tables (yyyymmdd)");
    command->add_option("--stocks", arguments->options.stocks, "Number of common stocks (12 to 9000)")
        ->check(CLI::Range(12, 9000));
    command->add_option("--tables", arguments->options.tables,
                        "Table groups: all, or a comma list of quotes, technical, chips, scores, monthly, "
                        "quarterly, dividends");
    command->add_option("--folder", arguments->options.folder, "Database folder (default $QVLINK_HOME/database)");
    command->add_option("--login-password", arguments->options.login_password,
                        "Password of the demo account DEMO (default: a new one, printed once)");
    command->add_flag("--print-schema", arguments->print_schema, "Print the T-SQL schema for a real server instead");
    command->add_flag("--settings-only", arguments->settings_only,
                      "Only write the connection settings that open the database already in $QVLINK_HOME (its data "
                      "is kept); with --login-password, remember the demo account too");
    command->footer(
        "Exit status: 0 built (or the schema printed), 1 the build failed (a database already there without\n"
        "--force, a full disk), 2 bad arguments.\n"
        "Example: qvlink sample-db --scale small --login-password Demo-Pass1");
    command->callback([arguments] { Run(*arguments); });
}

}  // namespace qv::app
