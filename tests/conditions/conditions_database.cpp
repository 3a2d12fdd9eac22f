// Per-test copies of the small sample database with the catalogue loaded.
#include "conditions_database.h"

#include "catalogue/table_catalogue_load.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "sampledb/sample_database.h"
#include "support/rows_as_text.h"
#include "support/shared_fixture.h"

namespace qv::conditions::testing {
namespace {

namespace fs = std::filesystem;

// The database built once for every process of this program; a short daily window keeps it quick.
fs::path TemplateDatabase() {
    return qv::testing::SharedFixture("conditions_database",
                                      [](const fs::path& folder) {
                                          sampledb::SampleDbOptions options;
                                          options.folder = folder / "database";
                                          options.stocks = 12;
                                          options.from = 20240603;
                                          options.tables = "quotes";
                                          sampledb::BuildSampleDatabase(options);
                                      }) /
           "database";
}

}  // namespace

ConditionsDatabase::ConditionsDatabase() : ConditionsDatabase(TemplateDatabase()) {}

ConditionsDatabase::ConditionsDatabase(const fs::path& source) {
    ResetThreadState();
    home_ = std::make_unique<qv::testing::TempHome>();
    const fs::path target = DatabaseFolder();
    qv::testing::CopyFolder(source, target);
    foundation::RequestContext& context = foundation::Context();
    context.LogDir = home_->path().string();
    context.ComputerName = "PC01";
    context.AdminName = "\\管理者";
    context.ServerTime = "2024/06/28 09:30:00";
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(target));
    foundation::QueryRunner().Conn = connection;
    bool lazy = true;
    std::string caller = "QvLink";
    catalogue::Sub_LoadTableDefinitions(lazy, caller);
}

ConditionsDatabase::~ConditionsDatabase() {
    foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
    ResetThreadState();
}

std::vector<std::vector<std::string>> ConditionsDatabase::Rows(const std::string& sql) {
    return qv::testing::RowsAsText(*foundation::QueryRunner().Conn, sql);
}

std::string ConditionsDatabase::Value(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
}

void ConditionsDatabase::Run(const std::string& batch) {
    foundation::QueryRunner().Conn->Run(batch);
}

fs::path ConditionsDatabase::DatabaseFolder() const {
    return home_->path() / "database";
}

}  // namespace qv::conditions::testing
