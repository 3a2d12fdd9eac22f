// Per-test homes with a copy of the small sample database, reached through the connection settings.
#include "road_database.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/connection_settings.h"
#include "foundation/request_context.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_serial.h"
#include "platform/vb/format.h"
#include "foundation/local_time.h"
#include "sampledb/sample_database.h"

namespace qv::service::testing {

namespace fs = std::filesystem;

// The folder of the database built once for this program, removed with everything in it at exit.
struct TemplateFolder {
    fs::path root;
    fs::path database;
    TemplateFolder() : root(fs::temp_directory_path() / ("qv_road_template_" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        sampledb::SampleDbOptions options;
        options.folder = root / "database";
        sampledb::BuildSampleDatabase(options);
        database = options.folder;
    }
    ~TemplateFolder() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const fs::path& TemplateDatabase() {
    static const TemplateFolder folder;
    return folder.database;
}

void InstallSampleDatabase(const fs::path& home) {
    const fs::path target = home / "database";
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(TemplateDatabase()))
        fs::copy_file(entry.path(), target / entry.path().filename());
    foundation::WriteEmbeddedConnectionSettings();
}

RoadDatabase::RoadDatabase() {
    TemplateDatabase();
    ResetThreadState();
    setenv("QVLINK_COMPUTERNAME", "PC01", 1);
    home_ = std::make_unique<qv::testing::TempHome>();
    InstallSampleDatabase(home_->path());
}

RoadDatabase::~RoadDatabase() { ResetThreadState(); }

std::vector<std::vector<std::string>> RoadDatabase::Rows(const std::string& sql) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(home_->path() / "database"));
    std::vector<std::vector<std::string>> rows;
    for (const auto& set : connection->Run(sql)) {
        for (const auto& row : set.rows) {
            std::vector<std::string> values;
            for (const auto& v : row) values.push_back(v.IsNull() ? "NULL" : vb::CStr(v));
            rows.push_back(values);
        }
    }
    connection->Close();
    return rows;
}

std::string RoadDatabase::Value(const std::string& sql) {
    auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
}

void RoadDatabase::Run(const std::string& batch) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(home_->path() / "database"));
    connection->Run(batch);
    connection->Close();
}

std::string RoadDatabase::LevelLog(const std::string& level) {
    const fs::path folder = fs::path(foundation::Context().LogDir) / "QvLink_LOG" /
                            vb::FormatDate(foundation::NowSerial(), "yyyy-mm-dd");
    if (!fs::exists(folder)) return {};
    std::string text;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(level) == std::string::npos) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        text += buffer.str();
    }
    return text;
}

}  // namespace qv::service::testing
