// The sample database the benchmarks read: the folder `qvlink sample-db` builds in $QVLINK_HOME/database,
// or the one QV_BENCH_DATABASE names, opened as the query runner's connection the way a request of
// computer PC01 opens it. Header only (each benchmark is one program); one thread.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/code_list_query.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/ado/connection_string.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/system/thread_state.h"

namespace qv::bench {

// What a benchmark through the request road reports when a call gives no answer: the road opens the
// database its settings in $QVLINK_HOME name, which is not always the one QV_BENCH_DATABASE names.
inline constexpr const char* kNoRoadAnswer =
    "no answer: the request road opens the database of the settings in $QVLINK_HOME; set QVLINK_HOME to the "
    "home whose database is benchmarked";

inline std::filesystem::path DatabaseFolder() {
    if (const char* folder = std::getenv("QV_BENCH_DATABASE")) return folder;
    return sqlite::DefaultDatabaseFolder();
}

// Skips the benchmark, naming the command that builds the database, when `folder` holds none.
inline bool SkippedWithoutDatabase(benchmark::State& state, const std::filesystem::path& folder,
                                   std::string_view build_command) {
    if (std::filesystem::exists(folder / "northwind.db")) return false;
    const std::string message = "no sample database: run `" + std::string(build_command) + "` or set QV_BENCH_DATABASE";
    state.SkipWithError(message.c_str());
    return true;
}

// What a benchmark through the request road reports when a call answers the road's error row instead of data.
inline constexpr const char* kRoadErrorRow =
    "error row: the request road answered a first field that starts with Error_ (a saved condition or report "
    "this computer may not see, or a name the database does not hold)";

// Why `rs`, a call's answer through the request road, is no answer to time, or nothing when it is one: no
// recordset (or, with `rows_required`, no row), or the road's error row (a first field of the first row that
// starts with "Error_").
inline const char* RoadCallFailure(const ado::RecordsetPtr& rs, bool rows_required) {
    if (!rs || (rows_required && rs->RecordCount() == 0)) return kNoRoadAnswer;
    if (rs->RecordCount() == 0) return nullptr;
    const vb::Variant& first = rs->Fields(0L).Value();
    return first.IsString() && first.Str().starts_with("Error_") ? kRoadErrorRow : nullptr;
}

// Fresh thread state, this computer PC01 with its logs in `log_folder`, and the database in `folder` as
// the runner's shared connection. The request road reads the computer's name itself, so it is named PC01
// for the road's calls as well: the sample's own conditions of PC01 are then seen whatever the host's name.
inline ado::ConnectionPtr OpenAsRequest(const std::filesystem::path& folder, const std::filesystem::path& log_folder) {
    ::setenv("QVLINK_COMPUTERNAME", "PC01", 1);
    ResetThreadState();
    foundation::RequestContext& context = foundation::Context();
    context.LogDir = log_folder.string();
    context.ComputerName = "PC01";
    context.AdminName = "\\管理者";
    auto connection = ado::Connection::Create();
    connection->Open("Provider=SQLOLEDB.1;Data Source=(embedded);Initial Catalog=Northwind;Database Folder=" +
                     folder.string());
    foundation::QueryRunner().Conn = connection;
    return connection;
}

// Makes `connection` the query runner's connection while it lives, none after, and names the thread's
// computer PC00 meanwhile: a floor run straight on a connection of its own between the request road's calls
// (of PC01), which close the runner's connection they find and drop the scratch tables of PC01's names.
class RunnerConnection {
public:
    explicit RunnerConnection(const ado::ConnectionPtr& connection) {
        foundation::QueryRunner().Conn = connection;
        foundation::Context().ComputerName = "PC00";
    }
    ~RunnerConnection() {
        foundation::QueryRunner().Conn = nullptr;
        foundation::Context().ComputerName = "PC01";
    }
    RunnerConnection(const RunnerConnection&) = delete;
    RunnerConnection& operator=(const RunnerConnection&) = delete;
};

// The code-list text of `sql` (the codes of its first column between single quotes, joined by commas), its
// statement run straight on `connection` every time: the floor of a screening's own statement, which the
// library's code list answers again from the rows its engine kept of it.
inline std::string CodesRunStraight(const ado::ConnectionPtr& connection, const std::string& sql) {
    const std::vector<ado::ResultSet> results = connection->Run(sql);
    return results.empty() ? std::string() : catalogue::CodeListText(results.front().rows);
}

// Makes empty engine database files in `folder` and answers the connection string that opens them.
inline std::string FreshDatabase(const std::filesystem::path& folder) {
    sqlite::CreateDatabaseFiles(folder);
    ado::ConnectionString settings;
    settings.items = {{"Data Source", std::string(ado::kEmbeddedServer)},
                      {"Initial Catalog", "Northwind"},
                      {"Database Folder", folder.string()}};
    return ado::FormatConnectionString(settings);
}

}  // namespace qv::bench
