// The host program's advice when a call cannot start (see newcomer_help.h). Program's thread.
#include "newcomer_help.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/core.h>

#include "exit_status.h"
#include "foundation/component_folder.h"
#include "foundation/connection_settings.h"
#include "foundation/credential_archives.h"
#include "foundation/unwritten_logs.h"
#include "platform/ado/provider.h"
#include "platform/settings/registry.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/system/data_folder.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

fs::path ErrorLogFile() {
    return platform::DataFolder() / (std::string(foundation::kComponentName) + ".log");
}

// Why the embedded database cannot be opened, naming the file, and what to do; nothing when every file
// looks whole. Only a folder without any database file is sent to the sample database's builder: where
// one file is there, building it again would delete the data of the others, and the advice says so.
std::optional<std::string> EmbeddedDatabaseFault() {
    std::optional<std::string> fault_found;
    bool any_file = false;
    for (const std::string& database : sqlite::FixedDatabases()) {
        const fs::path file = sqlite::DatabaseFile(sqlite::DefaultDatabaseFolder(), database);
        std::error_code ignored;
        any_file = any_file || fs::exists(file, ignored);
        if (fault_found) continue;
        if (auto fault = sqlite::DatabaseFileFault(file))
            fault_found = fmt::format("{} ({}: {})", database, file.string(), *fault);
    }
    if (!fault_found) return std::nullopt;
    if (!any_file) return *fault_found + "; run `qvlink sample-db` to build the sample database there";
    return *fault_found +
           "; restore the file from a backup (`qvlink sample-db --force` would build the sample database in its "
           "place and delete the data of every database file there)";
}

// Why the setup archive, which holds the embedded database's account, cannot serve a call, naming the file:
// missing, or not read (the error log recorded its failure during the call); nothing when it served.
std::optional<std::string> SetupArchiveFault(const ErrorLogWatch& watch) {
    const fs::path archive = foundation::SetupArchivePath();
    std::error_code ignored;
    if (!fs::exists(archive, ignored)) return archive.string() + " is missing";
    if (watch.Added().find("解壓取帳密失敗") != std::string::npos) return archive.string() + " cannot be read";
    return std::nullopt;
}

// Whether any of the embedded database's files is in the data folder (looked at by name only).
bool AnyDatabaseFile() {
    for (const std::string& database : sqlite::FixedDatabases()) {
        std::error_code ignored;
        if (fs::exists(sqlite::DatabaseFile(sqlite::DefaultDatabaseFolder(), database), ignored)) return true;
    }
    return false;
}

}  // namespace

void TellUnwrittenLogs() {
    std::vector<fs::path> files;
    std::string error_log;
    for (const foundation::UnwrittenLogLine& line : foundation::TakeUnwrittenLogLines()) {
        if (std::find(files.begin(), files.end(), line.file) == files.end()) {
            files.push_back(line.file);
            fmt::print(stderr, "qvlink: the log {} cannot be written: {}\n", line.file.string(), line.reason);
        }
        if (line.file != ErrorLogFile()) continue;
        for (char c : line.text)
            if (c != '\r') error_log += c;
    }
    if (!error_log.empty()) fmt::print(stderr, "qvlink: the error log would have recorded:\n{}", error_log);
}

void RefuseDataFolderThatIsAFile() {
    const fs::path folder = platform::DataFolder();
    std::error_code ignored;
    if (!fs::exists(folder, ignored) || fs::is_directory(folder, ignored)) return;
    fmt::print(stderr,
               "qvlink: the data folder {} is a file, not a folder: point QVLINK_HOME at a folder (one that does not "
               "exist yet is made by `qvlink sample-db`)\n",
               folder.string());
    throw CommandEnded{kBadArguments};
}

void CheckDataFolder() {
    RefuseDataFolderThatIsAFile();
    const char* home = std::getenv("QVLINK_HOME");
    if (home != nullptr && *home != '\0' && !fs::exists(home)) {
        fmt::print(stderr,
                   "qvlink: QVLINK_HOME={} does not exist: correct the variable, or run `qvlink sample-db` to build "
                   "the sample database there\n",
                   home);
        throw CommandEnded{kBadArguments};
    }
    RefuseReadOnlyDataFolder(kErrorAnswer);
}

void RefuseReadOnlyDataFolder(int status) {
    const fs::path folder = platform::DataFolder();
    if (::access(folder.c_str(), W_OK) != 0 && errno == EROFS) {
        fmt::print(stderr,
                   "qvlink: the data folder {} is on a read-only file system ({}): a call can write neither its logs "
                   "there nor the -wal and -shm files SQLite needs beside the database; make it writable, or copy "
                   "the folder to a writable place and set QVLINK_HOME to the copy\n",
                   folder.string(), std::error_code(EROFS, std::generic_category()).message());
        throw CommandEnded{status};
    }
}

ErrorLogWatch::ErrorLogWatch() {
    foundation::TakeUnwrittenLogLines();  // only the call's own lines are told
    std::error_code ignored;
    const auto size = fs::file_size(ErrorLogFile(), ignored);
    start_ = ignored ? 0 : size;
}

std::string ErrorLogWatch::Added() const {
    std::ifstream in(ErrorLogFile(), std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(start_));
    std::string added{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string lines;
    for (char c : added)
        if (c != '\r') lines += c;
    return lines;
}

std::optional<std::string> SetupAdvice(const ErrorLogWatch& watch) {
    const std::string home = platform::DataFolder().string();
    const std::string server = foundation::ReadClientData("servername");
    if (server.empty() && AnyDatabaseFile())
        return fmt::format(
            "qvlink: the connection settings in {} are missing or cannot be read, while the database in {} is there: "
            "run `qvlink sample-db --settings-only` to write the settings that open it (its data is kept), or "
            "restore the file from a backup",
            settings::RegistryStoreFile().string(), sqlite::DefaultDatabaseFolder().string());
    if (server.empty())
        return fmt::format(
            "qvlink: no connection settings in QVLINK_HOME={}: run `qvlink sample-db` for the embedded sample "
            "database, or set the server in the settings",
            home);
    if (server == ado::kEmbeddedServer)
        if (auto fault = EmbeddedDatabaseFault())
            return fmt::format("qvlink: no whole database in QVLINK_HOME={}: {}", home, *fault);
    if (server == ado::kEmbeddedServer)
        if (auto archive = SetupArchiveFault(watch))
            return fmt::format(
                "qvlink: the setup archive {}, which holds the database's account: run `qvlink sample-db "
                "--settings-only` to write the settings that open the database in {} (its data is kept)",
                *archive, sqlite::DefaultDatabaseFolder().string());
    return std::nullopt;
}

void ExplainFailedCall(const ErrorLogWatch& watch, bool preparation_failed) {
    if (const std::optional<std::string> advice = SetupAdvice(watch)) fmt::print(stderr, "{}\n", *advice);
    if (preparation_failed)
        TellWhatTheLogsRecorded(watch);
    else
        TellUnwrittenLogs();
}

void TellWhatTheLogsRecorded(const ErrorLogWatch& watch) {
    const std::string cause = watch.Added();
    if (!cause.empty()) fmt::print(stderr, "qvlink: the error log {} recorded:\n{}", ErrorLogFile().string(), cause);
    TellUnwrittenLogs();
}

}  // namespace qv::app
