#include "support/database/copied_database_test.h"

#include "catalogue/table_catalogue_load.h"
#include "foundation/query_runner.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "sampledb/sample_database.h"
#include "support/rows_as_text.h"
#include "support/shared_fixture.h"

namespace qv::testing {

namespace fs = std::filesystem;

fs::path TemplateDatabase(const SampleTemplate& sample) {
    return SharedFixture(sample.name,
                         [&](const fs::path& folder) {
                             sampledb::SampleDbOptions options;
                             options.folder = folder / "database";
                             options.stocks = sample.stocks;
                             options.from = sample.from;
                             options.tables = sample.tables;
                             sampledb::BuildSampleDatabase(options);
                         }) /
           "database";
}

CopiedDatabaseTest::CopiedDatabaseTest(const fs::path& template_database, const std::string& server_time,
                                       bool load_catalogue) {
    ResetThreadState();
    home_ = std::make_unique<TempHome>();
    CopyFolder(template_database, DatabaseFolder());
    foundation::RequestContext& context = foundation::Context();
    context.LogDir = Home().string();
    context.ComputerName = "PC01";
    context.AdminName = "\\管理者";
    if (!server_time.empty()) context.ServerTime = server_time;
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(DatabaseFolder()));
    foundation::QueryRunner().Conn = connection;
    if (load_catalogue) LoadCatalogue();
}

CopiedDatabaseTest::~CopiedDatabaseTest() {
    foundation::Sub_CloseConnection(foundation::QueryRunner().Conn);
    ResetThreadState();
}

void CopiedDatabaseTest::LoadCatalogue(std::string caller) {
    bool lazy = true;
    catalogue::Sub_LoadTableDefinitions(lazy, caller);
}

std::vector<std::vector<std::string>> CopiedDatabaseTest::Rows(const std::string& sql) {
    return RowsAsText(*foundation::QueryRunner().Conn, sql);
}

std::string CopiedDatabaseTest::Value(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
}

void CopiedDatabaseTest::Run(const std::string& batch) {
    foundation::QueryRunner().Conn->Run(batch);
}

}  // namespace qv::testing
