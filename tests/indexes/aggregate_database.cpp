// Per-test copies of the small sample database for the index aggregates.
#include "aggregate_database.h"

#include <fstream>
#include <iterator>

#include "catalogue/table_catalogue_load.h"
#include "foundation/error_log.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "sampledb/sample_database.h"
#include "support/rows_as_text.h"
#include "support/shared_fixture.h"

namespace qv::indexes::testing {
namespace {

namespace fs = std::filesystem;

// The database built once for every process of this program: every table group, a few stocks.
fs::path TemplateDatabase() {
    return qv::testing::SharedFixture("aggregate_database",
                                      [](const fs::path& folder) {
                                          sampledb::SampleDbOptions options;
                                          options.folder = folder / "database";
                                          options.stocks = 12;
                                          sampledb::BuildSampleDatabase(options);
                                      }) /
           "database";
}

}  // namespace

AggregateDatabase::AggregateDatabase() {
    const fs::path source = TemplateDatabase();
    ResetThreadState();
    home_ = std::make_unique<qv::testing::TempHome>();
    const fs::path target = home_->path() / "database";
    qv::testing::CopyFolder(source, target);
    foundation::RequestContext& context = foundation::Context();
    context.LogDir = home_->path().string();
    context.ComputerName = "PC01";
    context.AdminName = "\\管理者";
    context.ServerTime = "2024/06/28 15:30:00";
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(target));
    foundation::QueryRunner().Conn = connection;
    bool lazy = true;
    std::string caller = "QvLink";
    catalogue::Sub_LoadTableDefinitions(lazy, caller);
}

AggregateDatabase::~AggregateDatabase() {
    foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
    ResetThreadState();
}

std::vector<std::vector<std::string>> AggregateDatabase::Rows(const std::string& sql) {
    return qv::testing::RowsAsText(*foundation::QueryRunner().Conn, sql);
}

std::string AggregateDatabase::Value(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
}

void AggregateDatabase::Run(const std::string& batch) {
    foundation::QueryRunner().Conn->Run(batch);
}

std::vector<std::string> AggregateDatabase::ErrorLog() const {
    return foundation::testing::ErrorLogMessages(home_->path());
}

std::string AggregateDatabase::IndexLog() const {
    std::string text;
    const fs::path folder = home_->path() / "QvDOINDEX_LOG";
    if (!fs::exists(folder)) return text;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

}  // namespace qv::indexes::testing
