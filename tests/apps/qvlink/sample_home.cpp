// The host program tests' sample database and homes (see sample_home.h).
#include "sample_home.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "foundation/connection_settings.h"
#include "platform/ado/connection.h"
#include "platform/system/thread_state.h"
#include "platform/vb/conversions.h"
#include "sampledb/sample_database.h"
#include "support/shared_fixture.h"

extern char** environ;

namespace qv::app {

namespace fs = std::filesystem;

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::vector<std::pair<std::string, std::string>>> DatabaseRows(const fs::path& home,
                                                                           const std::string& sql) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(home / "database"));
    auto rows = connection->Execute(sql);
    std::vector<std::vector<std::pair<std::string, std::string>>> table;
    for (; !rows->Eof(); rows->MoveNext()) {
        auto& row = table.emplace_back();
        for (long i = 0; i < rows->Fields().Count(); ++i) {
            const vb::Variant& value = rows->Fields(i).Value();
            row.emplace_back(rows->Fields(i).Name(), value.IsNull() ? "<null>" : vb::TextOf(value));
        }
    }
    connection->Close();
    return table;
}

void RunStatement(const fs::path& home, const std::string& sql) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(home / "database"));
    connection->Execute(sql);
    connection->Close();
}

fs::path TemplateDatabase() {
    return qv::testing::SharedFixture("host_program_database",
                                      [](const fs::path& root) {
                                          sampledb::SampleDbOptions options;
                                          options.folder = root / "database";
                                          options.login_account = "DEMO";
                                          options.login_password = "Demo-Pass1";
                                          sampledb::BuildSampleDatabase(options);
                                      }) /
           "database";
}

SampleHome::SampleHome() {
    const fs::path source = TemplateDatabase();
    ResetThreadState();
    ::setenv("QVLINK_COMPUTERNAME", "PC01", 1);
    qv::testing::CopyFolder(source, home_.path() / "database");
    foundation::WriteEmbeddedConnectionSettings();
}

SampleHome::~SampleHome() {
    ResetThreadState();
}

fs::path SecondHome(const SampleHome& home, const std::string& name) {
    const fs::path second = home.path() / name;
    fs::create_directories(second);
    for (const auto& entry : fs::directory_iterator(home.path())) {
        if (entry.path() == second) continue;
        fs::copy(entry.path(), second / entry.path().filename(), fs::copy_options::recursive);
    }
    return second;
}

std::string ReportLine(const std::string& report, const std::string& label) {
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return {};
    const std::size_t end = report.find('\n', at);
    return report.substr(at + label.size(), end == std::string::npos ? std::string::npos : end - at - label.size());
}

std::string ReportFigures(const std::string& report) {
    return ReportLine(report, "計算期間：") + " | " + ReportLine(report, "投資組合累計報酬率：");
}

pid_t StartIn(const fs::path& home, const std::string& program, const std::vector<std::string>& arguments, int out,
              const fs::path& err) {
    std::vector<std::string> environment{"QVLINK_HOME=" + home.string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string_view(*variable).rfind("QVLINK_HOME=", 0) != 0) environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

int WaitFor(pid_t process) {
    int status = 0;
    while (::waitpid(process, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProgramRun RunIn(const fs::path& home, const std::string& program, const std::vector<std::string>& arguments) {
    static std::atomic<int> runs{0};
    const fs::path out = fs::temp_directory_path() / fmt::format("qvlink-test-run-{}-{}.out", ::getpid(), ++runs);
    const fs::path err = out.string() + ".err";
    ProgramRun run;
    const int out_file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out_file >= 0) {
        const pid_t pid = StartIn(home, program, arguments, out_file, err);
        ::close(out_file);
        if (pid > 0) run.status = WaitFor(pid);
    }
    run.out = FileText(out);
    run.err = FileText(err);
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::remove(err, ignored);
    return run;
}

ProgramRun Host(const fs::path& home, const std::vector<std::string>& arguments) {
    return RunIn(home, QVLINK_PROGRAM, arguments);
}

void DamageRootPage(const fs::path& file, const std::string& table, char fill) {
    const fs::path folder = file.parent_path();
    const ProgramRun root =
        RunIn(folder, "sqlite3", {file.string(), "select rootpage from sqlite_master where name = '" + table + "'"});
    const ProgramRun page_size = RunIn(folder, "sqlite3", {file.string(), "pragma page_size"});
    if (root.status != 0 || root.out.empty() || page_size.status != 0)
        throw std::runtime_error("no table " + table + " in " + file.string() + ": " + root.err);
    const long page = std::stol(root.out);
    const long size = std::stol(page_size.out);
    std::fstream data(file, std::ios::in | std::ios::out | std::ios::binary);
    data.seekp((page - 1) * size);
    const std::string bytes(static_cast<std::size_t>(size), fill);
    data.write(bytes.data(), size);
}

}  // namespace qv::app
