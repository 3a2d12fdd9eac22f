// The host program run as a separate process on a home with the small sample database: its commands,
// output formats, exit statuses and the advice it gives when a call cannot start.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/connection_settings.h"
#include "platform/ado/connection.h"
#include "platform/vb/conversions.h"
#include "sample_home.h"
#include "sampledb/sample_database.h"
#include "support/shared_fixture.h"
#include "support/xlsx_readback.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the shell `command`, keeping what it writes to standard output.
Outcome RunShell(const std::string& command) {
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 4096> buffer{};
    std::size_t read;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) outcome.out.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Runs the host program with `arguments` (already quoted for the shell), after the shell's `environment`
// assignments; standard error is dropped, or kept with standard output when `with_errors`.
Outcome RunProgram(const std::string& arguments, bool with_errors = false, const std::string& environment = "") {
    return RunShell(environment + " '" + QVLINK_PROGRAM + "' " + arguments + (with_errors ? " 2>&1" : " 2>/dev/null"));
}

// Runs the host program with `arguments`, keeping only what it writes to standard error.
Outcome RunProgramErrors(const std::string& arguments) {
    return RunShell(std::string("'") + QVLINK_PROGRAM + "' " + arguments + " 2>&1 >/dev/null");
}

class HostProgram : public ::testing::Test {
protected:
    // Remembers the sample database's demo account for the login check.
    static void RememberDemoAccount() { foundation::WriteRememberedLogin("DEMO", "Demo-Pass1"); }

    SampleHome home_;
};

TEST_F(HostProgram, ExecutePrintsRealRowsAsJsonWithKindAndErrorMessage) {
    const Outcome outcome = RunProgram(
        "--format json execute E1 'select top 2 股票代號, 收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1> "
        "and 日期 = 20240628 order by 股票代號'");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json["columns"][0]["name"], "股票代號");
    EXPECT_EQ(json["columns"][1]["name"], "收盤價");
    ASSERT_EQ(json["rows"].size(), 2u);
    EXPECT_EQ(json["rows"][0][0], "1101");
    EXPECT_TRUE(json["rows"][0][1].is_number());
    EXPECT_EQ(json["kind"], "1");
    EXPECT_EQ(json["errorMessage"], "");
    EXPECT_TRUE(json["log"].is_null());
}

// Run without a display, the program answers without loading the desktop front end or the window
// libraries under it (the dynamic loader names every object it loads).
TEST_F(HostProgram, WithoutADisplayNoWindowLibraryIsLoaded) {
    const Outcome outcome = RunProgram("--format csv execute 1 'select top 1 股票代號 from 日收盤表排行'", true,
                                       "env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("libqvlink.so"), std::string::npos) << outcome.out;
    for (const char* library : {"libQt6", "libqvlink_desktop", "libX11", "libxcb"})
        EXPECT_EQ(outcome.out.find(library), std::string::npos) << library;
}

// The program formats with fmt's headers alone, as the library carries fmt's compiled part inside: starting
// it loads no libfmt.so.
TEST_F(HostProgram, AnExecuteLoadsNoFormattingLibrary) {
    const Outcome outcome =
        RunProgram("--format csv execute 1 'select top 1 股票代號 from 日收盤表排行'", true, "LD_DEBUG=files");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    EXPECT_NE(outcome.out.find("libqvlink.so"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("libfmt"), std::string::npos) << outcome.out.substr(0, 4000);
}

// The program holds forms of its own (the wizard's, the progress window): their default instances are
// statics of a template the library uses too, and the library must use the program's copies, not copies
// of its own (the dynamic loader names the object each reference of the library binds to).
TEST_F(HostProgram, TheLibraryUsesTheProgramsCopyOfAFormsDefaultInstance) {
    const Outcome outcome = RunProgram("--version", true, "LD_DEBUG=bindings");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    std::size_t to_program = 0;
    for (const std::string& line : Lines(outcome.out)) {
        if (line.find("DefaultInstance") == std::string::npos || line.find("4Slot") == std::string::npos) continue;
        const std::size_t from = line.find("binding file ");
        const std::size_t to = line.find(" to ");
        if (from == std::string::npos || to == std::string::npos) continue;
        if (line.substr(from, to - from).find("libqvlink.so") == std::string::npos) continue;
        const std::string target = line.substr(to + 4, line.find(' ', to + 4) - to - 4);
        if (fs::path(target).filename() == fs::path(QVLINK_PROGRAM).filename()) ++to_program;
    }
    EXPECT_GT(to_program, 0u) << outcome.out.substr(0, 4000);
}

TEST_F(HostProgram, ExecuteFillsTheCustomFormulaColumnsACommandNames) {
    const Outcome outcome = RunProgram(
        "--format json execute 1 \"select 股票代號, 日期, 成交值估算, 收盤價*成交量, 收開比, 收盤價/開盤價 from "
        "日收盤表排行 "
        "where 股票代號 in ('1101','2330') and 日期 >= '20240620' order by 股票代號, 日期\"");
    ASSERT_EQ(outcome.status, 0) << outcome.out;
    const auto json = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(json["columns"][2]["name"], "成交值估算");
    EXPECT_EQ(json["columns"][4]["name"], "收開比");
    ASSERT_GT(json["rows"].size(), 4u);
    for (const auto& row : json["rows"]) {
        ASSERT_TRUE(row[2].is_number()) << row;
        EXPECT_DOUBLE_EQ(row[2].get<double>(), row[3].get<double>()) << row;
        EXPECT_DOUBLE_EQ(row[4].get<double>(), row[5].get<double>()) << row;
    }
    EXPECT_EQ(json["errorMessage"], "");
}

TEST_F(HostProgram, FailingQueryLeavesTheErrorInKindAndLogIsHandedBack) {
    const Outcome failed = RunProgram("--format json execute 1 'select 沒有 from 日收盤表排行'");
    ASSERT_EQ(failed.status, 3);
    const auto json = nlohmann::json::parse(failed.out);
    EXPECT_TRUE(json["rows"].empty());
    EXPECT_NE(json["kind"].get<std::string>().find("沒有"), std::string::npos);
    EXPECT_NE(json["errorMessage"].get<std::string>().find("有查詢錯誤訊息"), std::string::npos);

    const Outcome logged = RunProgram("--format json execute --member QvExecuteWithLog TREE ''");
    ASSERT_EQ(logged.status, 0);
    EXPECT_NE(nlohmann::json::parse(logged.out)["log"].get<std::string>().find("準備 取得本機呼叫遠端主機方式"),
              std::string::npos);
}

TEST_F(HostProgram, EveryCommandEndsWithTheExitStatusOfItsOutcome) {
    RememberDemoAccount();
    const std::string not_a_folder = (home_.path() / "settings-file").string();
    std::ofstream(not_a_folder) << "x";
    struct Case {
        const char* arguments;
        int status;
        const char* expected;  // what standard output (and standard error) must contain
    } cases[] = {
        // 0: data or an empty result
        {"--format csv execute TREE ''", 0, "股票代號,股票名稱\n版本：25.2,\n"},
        {"--format table execute TREE ''", 0, "股票代號    股票名稱\n----------  --------\n版本：25.2\n(1 row)\n"},
        {"--format csv execute 1 'select 股票代號 from 日收盤表排行 where 日期 = 19000101'", 0, "股票代號\n"},
        {"translate 1 'select * from 日收盤表排行'", 0, "select * from sysdbase\n"},
        {"login", 0, "login accepted\n"},
        {"register", 0, "DllRegisterServer succeeded\n"},
        // 1: a command failed (the settings registry cannot be written where QVLINK_HOME is a file)
        {"register", 1, "DllRegisterServer failed"},
        // 2: bad arguments
        {"execute --member Nope 1 x", 2, ""},
        {"execute --member QvExecuteWithIP 1 x", 2, ""},
        {"execute 1", 2, ""},
        {"--format xml execute 1 x", 2, "{table,csv,json}"},
        {"execute 1 @/nonexistent/command.txt", 2, "cannot read the command file"},
        {"sample-db --stocks 0", 2, "--stocks: Value 0 not in range 12 to 9000"},
        // 3: an error row or a database error
        {"execute 3 ''", 3, "Error_參數錯誤！:1"},
        {"execute 3 '基本面篩選/沒有這個條件/20240628'", 3, "Error_找不到指定的進階篩選！:4"},
        {"execute 1 'select 沒有 from 日收盤表排行'", 3, "kind: "},
        {"data 月營收表 x ' '", 3, "參數輸入錯誤!請檢查每一個參數都必需要有值!\n"},
    };
    for (const Case& c : cases) {
        const std::string environment = c.status == 1 ? "QVLINK_HOME='" + not_a_folder + "'" : std::string();
        const Outcome run = RunProgram(c.arguments, true, environment);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.arguments << "\n" << run.out;
    }
}

TEST_F(HostProgram, RowsWrittenAsTheyAreReadKeepTheLayoutOfTheWholeAnswer) {
    // JSON: exactly what nlohmann-json writes for the whole object, with and without rows, count and value.
    const std::pair<const char*, int> runs[] = {
        {"--format json execute 1 'select top 3 股票代號, 收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1> "
         "order by 股票代號, 日期'",
         0},
        {"--format json execute 1 'select 沒有 from 日收盤表排行'", 3},
        {"--format json execute --member QvExecute3 TREE ''", 0},
        {"--format json data 月營收表 '單月營收(千)' 1101 202406", 0}};
    for (const auto& [arguments, status] : runs) {
        const Outcome outcome = RunProgram(arguments);
        ASSERT_EQ(outcome.status, status) << arguments;
        EXPECT_EQ(outcome.out, nlohmann::json::parse(outcome.out).dump(2) + "\n") << arguments;
    }
    // A table sizes its columns from its first screen of rows and writes the rest in those columns.
    const Outcome table = RunProgram(
        "--format table execute 1 'select top 60 股票代號, 收盤價 from 日收盤表排行 where 股票代號 in <Qv代號,1> "
        "order by 股票代號, 日期'");
    ASSERT_EQ(table.status, 0);
    EXPECT_EQ(table.out.rfind("股票代號  收盤價\n--------  ", 0), 0u) << table.out;
    EXPECT_NE(table.out.find("(60 rows)\n"), std::string::npos);
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 63);
}

TEST_F(HostProgram, CommandsComeFromStandardInputOrAFile) {
    const std::string command = "select top 1 股票代號 from 日收盤表排行 where 股票代號 = '1101'";
    const fs::path file = home_.path() / "command.txt";
    std::ofstream(file) << command << "\n";
    const Outcome direct = RunProgram("--format csv execute 1 \"" + command + "\"");
    ASSERT_EQ(direct.status, 0);
    EXPECT_EQ(direct.out, "股票代號\n1101\n");
    EXPECT_EQ(RunProgram("--format csv execute 1 - < '" + file.string() + "'").out, direct.out);
    EXPECT_EQ(RunProgram("--format csv execute 1 '@" + file.string() + "'").out, direct.out);
    EXPECT_EQ(RunProgram("translate 1 '@" + file.string() + "'").out,
              RunProgram("translate 1 \"" + command + "\"").out);
}

TEST_F(HostProgram, HelpNamesTheKindsTheFormatsAndTheExitStatuses) {
    const Outcome execute = RunProgram("execute --help");
    EXPECT_EQ(execute.status, 0);
    for (const char* text : {"TREE", "Kind 9", "translate 9 COMMAND", "@FILE"})
        EXPECT_NE(execute.out.find(text), std::string::npos) << text << "\n" << execute.out;
    const Outcome main = RunProgram("--help");
    for (const char* text : {"table|csv|json", "Exit status: 0 data or an empty result", "3 the member answered"})
        EXPECT_NE(main.out.find(text), std::string::npos) << text << "\n" << main.out;
}

TEST_F(HostProgram, ANewcomerIsToldWhatIsMissingAndWhatToDo) {
    // A QVLINK_HOME that does not exist is reported, not made.
    const fs::path mistyped = home_.path() / "qvlnik";
    const Outcome missing_home = RunProgram("execute TREE ''", true, "QVLINK_HOME='" + mistyped.string() + "'");
    EXPECT_EQ(missing_home.status, 2);
    EXPECT_NE(missing_home.out.find("does not exist: correct the variable, or run `qvlink sample-db`"),
              std::string::npos)
        << missing_home.out;
    EXPECT_FALSE(fs::exists(mistyped));

    // Settings lost: nothing tells the call where the database is.
    const fs::path empty = home_.path() / "empty";
    fs::create_directories(empty);
    const Outcome no_settings =
        RunProgram("execute 1 'select top 1 股票代號 from 日收盤表排行'", true, "QVLINK_HOME='" + empty.string() + "'");
    EXPECT_EQ(no_settings.status, 3);
    EXPECT_NE(no_settings.out.find("qvlink: no connection settings in QVLINK_HOME=" + empty.string() +
                                   ": run `qvlink sample-db`"),
              std::string::npos)
        << no_settings.out;

    // A database file gone: the call could not be prepared; the error log's cause is shown, and the
    // builder of the sample database is named only with the warning that it would delete the other files.
    const fs::path master = home_.path() / "database" / "master.db";
    fs::remove(master);
    const Outcome no_database = RunProgram("execute 1 'select top 1 股票代號 from 日收盤表排行'", true);
    EXPECT_EQ(no_database.status, 3);
    for (const std::string& text :
         {"qvlink: no whole database in QVLINK_HOME=" + home_.path().string() + ": master (",
          std::string("restore the file from a backup (`qvlink sample-db --force` would build the sample database "
                      "in its place and delete the data of every database file there)"),
          std::string("qvlink.log recorded:"),
          "Cannot open database \"master\" requested by the login. The login failed. (" + master.string() +
              ": the file is missing)"})
        EXPECT_NE(no_database.out.find(text), std::string::npos) << text << "\n" << no_database.out;
    EXPECT_EQ(no_database.out.find("run `qvlink sample-db`"), std::string::npos) << no_database.out;
    EXPECT_FALSE(fs::exists(master));

    // No database file at all: the sample database may be built there.
    fs::remove_all(home_.path() / "database");
    const Outcome nothing = RunProgram("execute 1 'select top 1 股票代號 from 日收盤表排行'", true);
    EXPECT_EQ(nothing.status, 3);
    EXPECT_NE(nothing.out.find("the file is missing); run `qvlink sample-db` to build the sample database there"),
              std::string::npos)
        << nothing.out;
}

TEST_F(HostProgram, ACallOnTheEmbeddedDatabaseLogsNoFailureOfTheAccountPage) {
    ASSERT_EQ(RunProgram("execute TREE ''").status, 0);
    std::ifstream log(home_.path() / "qvlink.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str(), "") << "the error log holds no line after a successful call";
}

TEST_F(HostProgram, DataPrintsTheValue) {
    const Outcome outcome = RunProgram("data 月營收表 '單月營收(千)' 1101 202406");
    ASSERT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.out.empty());
    EXPECT_NE(outcome.out.find_first_of("0123456789"), std::string::npos) << outcome.out;
}
}  // namespace
}  // namespace qv::app

namespace qv::app {
namespace {

// The code lines of a csv answer (its header dropped).
std::vector<std::string> CodeLines(const std::string& out) {
    std::vector<std::string> codes;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line))
        if (!line.empty()) codes.push_back(line);
    return codes;
}

TEST_F(HostProgram, SavedFiltersAnswerTheStocksTheirConditionSelects) {
    const std::string date =
        CodeLines(RunProgram("--format csv execute 1 'select top 1 日期 from 日收盤表排行 order by 日期 desc'").out)
            .at(0);
    const Outcome volume = RunProgram("--format csv execute 3 '消息面篩選/成交量放大/" + date + "'");
    ASSERT_EQ(volume.status, 0) << volume.out;
    const auto selected = CodeLines(volume.out);
    ASSERT_FALSE(selected.empty());
    const auto traded =
        CodeLines(RunProgram("--format csv execute 1 'select 股票代號 from 日收盤表排行 where 日期 = " + date +
                             " and 成交量 > 1000'")
                      .out);
    for (const std::string& code : selected)
        EXPECT_NE(std::find(traded.begin(), traded.end(), code), traded.end()) << code;
    // A negated OR of two conditions keeps none of the stocks either condition selects.
    const auto revenue = CodeLines(RunProgram("--format csv execute 3 '基本面篩選/累計營收逾十億/" + date + "'").out);
    ASSERT_FALSE(revenue.empty());
    const Outcome negated = RunProgram("--format csv execute 3 '組合篩選/非營收或外資/" + date + "'");
    ASSERT_EQ(negated.status, 0) << negated.out;
    for (const std::string& code : CodeLines(negated.out))
        EXPECT_EQ(std::find(revenue.begin(), revenue.end(), code), revenue.end()) << code;
    // A concept ranking keeps the five largest volumes of the date among the common stocks (four digits).
    const Outcome ranked = RunProgram("--format csv execute 3 '概念排名篩選/概念排名選股/" + date + "'");
    ASSERT_EQ(ranked.status, 0) << ranked.out;
    const auto top = CodeLines(ranked.out);
    ASSERT_EQ(top.size(), 5u) << ranked.out;
    double smallest_kept = 1e300;
    std::vector<double> others;
    for (const std::string& line : CodeLines(
             RunProgram("--format csv execute 1 'select 股票代號, 成交量 from 日收盤表排行 where 日期 = " + date + "'")
                 .out)) {
        const std::string code = line.substr(0, line.find(','));
        const double volume = std::stod(line.substr(line.find(',') + 1));
        const bool common = code.size() == 4 && std::all_of(code.begin(), code.end(), ::isdigit);
        if (std::find(top.begin(), top.end(), code) != top.end())
            smallest_kept = std::min(smallest_kept, volume);
        else if (common)
            others.push_back(volume);
    }
    for (const double volume : others) EXPECT_LE(volume, smallest_kept);
    // The concept-weight, period-ranking, period-change and bull/bear conditions answer their stocks too.
    for (const char* condition : {"概念比重篩選/概念比重選股/", "區間排名篩選/新年週漲幅排名/",
                                  "區間增減篩選/新年週收盤價增減/", "多空評鑑篩選/多方評鑑達標/"}) {
        const Outcome answered = RunProgram("--format csv execute 3 '" + std::string(condition) + date + "'");
        EXPECT_EQ(answered.status, 0) << condition << answered.out;
        EXPECT_FALSE(CodeLines(answered.out).empty()) << condition << answered.out;
        EXPECT_EQ(answered.out.find("Error_"), std::string::npos) << condition << answered.out;
    }
}

TEST_F(HostProgram, CustomReportsAnswerTheirPeriodsAndTheirErrorRows) {
    const Outcome monthly = RunProgram("--format csv execute 2 'select * from 台積電月營收'");
    ASSERT_EQ(monthly.status, 0) << monthly.out;
    EXPECT_EQ(monthly.out.rfind("年月,單月營收(千),累計營收(千)\n202406,", 0), 0u) << monthly.out;
    EXPECT_EQ(CodeLines(monthly.out).size(), 12u);
    const Outcome chosen =
        RunProgram("--format csv execute 2 \"select * from 台積電月營收 where 代號 = '1101' and 年月 >= '202404'\"");
    ASSERT_EQ(chosen.status, 0) << chosen.out;
    const auto rows = CodeLines(chosen.out);
    ASSERT_EQ(rows.size(), 3u) << chosen.out;
    EXPECT_EQ(rows.back().rfind("1101,202404,", 0), 0u) << chosen.out;
    const auto revenue = CodeLines(
        RunProgram("--format csv execute 1 \"select 股票代號, 年月, [單月營收(千)], [累計營收(千)] from 月營收表 where "
                   "股票代號 = '1101' and 年月 = '202404'\"")
            .out);
    EXPECT_EQ(rows.back(), revenue.at(0));
    const Outcome quarterly = RunProgram("--format csv execute 2 'select * from 台積電季獲利'");
    EXPECT_EQ(quarterly.status, 0) << quarterly.out;
    EXPECT_EQ(CodeLines(quarterly.out).size(), 4u) << quarterly.out;
    // The filter block of this report keeps 2330 of its codes 1101 and 2330.
    const Outcome filtered = RunProgram("--format csv execute 2 'select top 1 * from 高價股月營收'");
    ASSERT_EQ(filtered.status, 0) << filtered.out;
    const auto revenue_2330 = CodeLines(
        RunProgram("--format csv execute 1 \"select 年月, [單月營收(千)] from 月營收表 where 股票代號 = '2330' and "
                   "年月 = '202406'\"")
            .out);
    EXPECT_EQ(CodeLines(filtered.out), revenue_2330);
    const Outcome listed = RunProgram(
        "--format csv execute 2 \"select 股票代號 from 收盤漲幅營收一覽 where 股票代號 in ('1101', '2330')\"");
    EXPECT_EQ(CodeLines(listed.out), (std::vector<std::string>{"1101", "2330"})) << listed.out;
    const Outcome missing = RunProgram("--format csv execute 2 'select * from 沒有這個報表'");
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.out.find("Error_找不到指定的自訂報表！"), std::string::npos) << missing.out;
}

}  // namespace
}  // namespace qv::app

namespace qv::app {
namespace {

// The first value of `sql` on the home's sample database, as text.
std::string DatabaseValue(const fs::path& home, const std::string& sql) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(home / "database"));
    auto rows = connection->Execute(sql);
    return rows->Eof() ? "<no row>" : vb::TextOf(rows->Fields(0L).Value());
}

// The portfolio's cumulative return the report text states.
double ReportedCumulativeReturn(const std::string& report) {
    const std::string label = "投資組合累計報酬率：";
    const std::size_t at = report.find(label);
    if (at == std::string::npos) return std::nan("");
    return std::stod(report.substr(at + label.size()));
}

// The columns of the first row of `sql` on the home's sample database, by name, as text (NULL as "<null>").
std::map<std::string, std::string> RowValues(const fs::path& home, const std::string& sql) {
    auto connection = ado::Connection::Create();
    connection->Open(sampledb::EmbeddedConnectionString(home / "database"));
    auto rows = connection->Execute(sql);
    std::map<std::string, std::string> values;
    if (rows->Eof()) return values;
    for (long i = 0; i < rows->Fields().Count(); ++i) {
        const vb::Variant& value = rows->Fields(i).Value();
        values[rows->Fields(i).Name()] = value.IsNull() ? "<null>" : vb::TextOf(value);
    }
    return values;
}

// The back-test command on the sample database as seeded: its decisions S00140 (a back-test of returns)
// and S00141 (a money simulation) are PC01's, this computer's in these tests.
class BacktestHost : public HostProgram {
protected:
    // Puts a fresh copy of the sample database in place of the home's.
    void FreshDatabase() {
        fs::remove_all(home_.path() / "database");
        qv::testing::CopyFolder(TemplateDatabase(), home_.path() / "database");
    }
};

TEST_F(BacktestHost, EachDecisionRunsPrintsItsReportAndWritesTheWorkbook) {
    for (const std::string id : {"S00140", "S00141"}) {
        SCOPED_TRACE(id);
        const fs::path workbook = home_.path() / (id + ".xlsx");
        const Outcome outcome = RunProgram("backtest " + id + " --workbook '" + workbook.string() + "'");
        ASSERT_EQ(outcome.status, 0) << outcome.out;
        EXPECT_NE(outcome.out.find("☆☆☆決策報酬分析報告☆☆☆"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("計算期間：20230103～20240628"), std::string::npos) << outcome.out;
        // The groups are described by their conditions' names.
        EXPECT_NE(outcome.out.find("買進策略1：百元以上收盤價"), std::string::npos) << outcome.out;
        // The save filled in the overall statistics.
        EXPECT_EQ(outcome.out.find("尚未計算"), std::string::npos) << outcome.out;
        // The report's cumulative return is the last day record's, and the decision does trade.
        const double reported = ReportedCumulativeReturn(outcome.out);
        const auto book = qv::testing::ReadXlsx(workbook);
        const auto& records = book.Sheet("記錄表");
        std::string column;  // the letters of the heading's cell in row 1
        for (const auto& [address, cell] : records.cells) {
            const std::size_t digits = address.find_first_of("0123456789");
            if (address.substr(digits) == "1" && cell.value == "投資組合累計報酬率(%)")
                column = address.substr(0, digits);
        }
        ASSERT_FALSE(column.empty());
        int last = 2;
        while (records.cells.count(column + std::to_string(last + 1))) ++last;
        EXPECT_NEAR(records.cells.at(column + std::to_string(last)).value.get<double>(), reported, 0.005);
        EXPECT_NE(reported, 0.0);
        EXPECT_NEAR(
            std::stod(DatabaseValue(home_.path(), "select top 1 [投資組合累計報酬率(%)] from sysa048 where 代號='" +
                                                      id + "' order by 日期 desc")),
            reported, 0.005);
    }
    // The return back-test's workbook lists its trades: headings and at least one trade.
    EXPECT_GT(qv::testing::ReadXlsx(home_.path() / "S00140.xlsx").Sheet("個股操作明細").cells.size(), 12u);
}

TEST_F(BacktestHost, TheWizardsSaveStoresTheRecordsTheTradesAndTheSummaryRowAndASecondRunContinues) {
    const Outcome first = RunProgram("backtest S00140");
    ASSERT_EQ(first.status, 0) << first.out;
    const std::string saved = "select count(*) from sysa048 where 代號='S00140'";
    const std::string days = DatabaseValue(home_.path(), saved);
    EXPECT_NE(days, "0");
    EXPECT_NE(DatabaseValue(home_.path(), "select count(*) from sysa080 where 條件代號='S00140'"), "0");
    // The summary row carries the report's cumulative return.
    EXPECT_NEAR(
        std::stod(DatabaseValue(home_.path(), "select [投資組合累計報酬率(%)] from sysb050 where 代號='S00140'")),
        ReportedCumulativeReturn(first.out), 0.005);
    // Nothing is left to compute: the same records, the same report figures.
    const Outcome second = RunProgram("backtest S00140");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(DatabaseValue(home_.path(), saved), days);
    EXPECT_EQ(ReportedCumulativeReturn(second.out), ReportedCumulativeReturn(first.out));
    // The wizard asked whether to compute again, and the answer was to continue after the stored records.
    std::ifstream log(home_.path() / "prompts.log");
    const std::string prompts{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
    EXPECT_NE(
        prompts.find("[是否重新計算？] "
                     "2023/01/03至2024/06/28計算結果已存在，\r\n按[是(Y)]從頭計算，按[否(N)]直接顯示結果。 -> No"),
        std::string::npos)
        << prompts;
}

TEST_F(BacktestHost, AnotherComputerRunsTheDecisionOnItsOwnersBehalfAndSavesItInPlace) {
    const Outcome run = RunProgram("backtest S00141", false, "QVLINK_COMPUTERNAME=PC09");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(DatabaseValue(home_.path(), "select count(*) from sysa048 where 代號='S00141'"), "0");
    // Still PC01's one decision: no copy under a new number, no change of owner.
    EXPECT_EQ(DatabaseValue(home_.path(), "select count(*) from sysclece where 條件名稱='百元股資金模擬'"), "1");
    EXPECT_EQ(DatabaseValue(home_.path(), "select 權限 + '|' + 使用者名稱 from sysclece where 條件編號='S00141'"),
              "\\使用者|PC01");
}

TEST_F(BacktestHost, RunsOnFreshCopiesGiveTheSameReturnAndKeepTheStoredSettings) {
    const std::string settings = "select * from sysa049 where 條件編號='S00140'";
    const std::map<std::string, std::string> seeded = RowValues(home_.path(), settings);
    const Outcome first = RunProgram("backtest S00140");
    ASSERT_EQ(first.status, 0) << first.out;
    // The save keeps every stored setting (the columns the seed leaves NULL take the wizard's defaults);
    // only the report it stores is new.
    std::map<std::string, std::string> saved = RowValues(home_.path(), settings);
    EXPECT_NE(saved["報告內容"], seeded.at("報告內容"));
    std::vector<std::string> changed;
    for (const auto& [column, value] : seeded) {
        if (column != "報告內容" && value != "<null>" && saved[column] != value)
            changed.push_back(column + ": " + value + " -> " + saved[column]);
    }
    EXPECT_EQ(changed, std::vector<std::string>{});
    EXPECT_EQ(saved.size(), seeded.size());
    // A capped pick ranks by the stored principle, so a fresh copy gives the same result.
    FreshDatabase();
    const Outcome second = RunProgram("backtest S00140");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(ReportedCumulativeReturn(second.out), ReportedCumulativeReturn(first.out));
}

// The sample's decisions of the other trading modes and scopes and the one computed in the background:
// each runs to a report that names its strategies and a workbook that lists its trades. The system's
// and the administrator's decisions, never overwritten, are reported and exported but not saved.
TEST_F(BacktestHost, EveryTradingModeAndScopeOfTheSampleRunsToAReportAndAWorkbook) {
    struct Case {
        const char* id;
        std::vector<std::string> strategy_lines;
        bool saved;
    };
    const Case cases[] = {
        {"S00142", {"買進策略1：百元以上收盤價", "賣出策略1：二十日新低"}, true},
        {"S00143", {"回補策略1：二十日新高", "券空策略1：二十日新低"}, true},
        {"S00144",
         {"買進策略1：二十日新高", "賣出策略1：五日均線下彎", "回補策略1：收盤價連兩日上漲", "券空策略1：二十日新低"},
         true},
        {"S00145", {"買進策略1：二十日新高", "賣出策略1：二十日新低"}, true},
        {"S00146", {"買進策略1：五日均線在二十日之上", "賣出策略1：五日均線下彎"}, false},
        {"S00147", {"買進策略1：收盤價連兩日上漲", "賣出策略1：二十日新低"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string id = c.id;
        const fs::path workbook = home_.path() / (id + ".xlsx");
        const Outcome outcome = RunProgram("backtest " + id + " --workbook '" + workbook.string() + "'", true);
        ASSERT_EQ(outcome.status, 0) << outcome.out;
        EXPECT_NE(outcome.out.find("計算期間：20240102～20240628"), std::string::npos) << outcome.out;
        for (const std::string& line : c.strategy_lines)
            EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
        EXPECT_EQ(outcome.out.find("：NOT "), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("尚未計算"), std::string::npos) << outcome.out;
        EXPECT_NE(ReportedCumulativeReturn(outcome.out), 0.0);
        // It trades: the workbook lists trades under the headings.
        EXPECT_GT(qv::testing::ReadXlsx(workbook).Sheet("個股操作明細").cells.size(), 12u);
        const std::string days = DatabaseValue(home_.path(), "select count(*) from sysa048 where 代號='" + id + "'");
        EXPECT_EQ(days != "0", c.saved) << days;
        EXPECT_EQ(outcome.out.find("backtest: " + id + ": the results are not saved: a decision of the ") !=
                      std::string::npos,
                  !c.saved)
            << outcome.out;
    }
    // Nothing was saved as a new decision either.
    EXPECT_EQ(DatabaseValue(home_.path(),
                            "select count(*) from sysclece where 條件名稱 in ('均線多頭系統回測', "
                            "'連兩日上漲管理者回測')"),
              "2");
}

// A decision with separate strategies for the two sides that buys and shorts on the same signal (a
// twenty-day high): the same stock is bought and shorted on the same day, and the save stores both
// trades, each with its own side and return. The decision is first computed to the end of May, then continued to the
// end of June: the trades still open at the end of May are completed in place, each on its own side.
TEST_F(BacktestHost, ALongAndAShortTradeOfOneStockOnOneDayAreBothSaved) {
    RunStatement(home_.path(),
                 "UPDATE sysa049 SET 券空條件編號=N'S00161', 期間迄=N'20240531' WHERE 條件編號=N'S00144'");
    const Outcome may = RunProgram("backtest S00144");
    ASSERT_EQ(may.status, 0) << may.out;
    RunStatement(home_.path(), "UPDATE sysa049 SET 期間迄=N'20240628' WHERE 條件編號=N'S00144'");
    const Outcome run = RunProgram("backtest S00144");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(DatabaseValue(home_.path(), "select max(賣出日或回補日) from sysa080 where 條件代號='S00144'"),
              "20240628");
    const std::string pairs =
        "from sysa080 l join sysa080 s on s.條件代號 = l.條件代號 and s.代號 = l.代號 and "
        "s.買進日或券空日 = l.買進日或券空日 where l.條件代號 = 'S00144' and l.作多作空 <> s.作多作空";
    EXPECT_NE(DatabaseValue(home_.path(), "select count(*) " + pairs), "0");
    // Each side keeps its own figures: entered at the same price, a rise is a gain for the long trade and
    // a loss for the short one, so closed trades of the pair never report the same return.
    EXPECT_EQ(DatabaseValue(home_.path(), "select count(*) " + pairs +
                                              " and l.賣出日或回補日 = s.賣出日或回補日 and l.賣出價或回補價 <> "
                                              "l.買進價或券空價 and l.[報酬率(%)] = s.[報酬率(%)]"),
              "0");
}

// The percentages of plain progress lines "COMMAND: STEP  NN % …" that start with `prefix`, in order.
std::vector<int> ProgressPercents(const std::string& errors, const std::string& prefix) {
    std::vector<int> percents;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const std::size_t sign = line.find(" %");
        const std::size_t start = line.find_last_of(' ', sign - 1);
        percents.push_back(std::stoi(line.substr(start + 1, sign - start - 1)));
    }
    return percents;
}

// Off a terminal the back-test prints one plain line per tenth of its days on standard error, the last one
// at 100 %, however often the computation turns the message loop.
TEST_F(BacktestHost, OffATerminalProgressIsOneLinePerTenthAndEndsAtAHundred) {
    const Outcome errors = RunProgramErrors("backtest S00140");
    ASSERT_EQ(errors.status, 0) << errors.out;
    const std::vector<int> percents = ProgressPercents(errors.out, "backtest S00140: computing ");
    ASSERT_GE(percents.size(), 5u) << errors.out;
    EXPECT_LE(percents.size(), 12u) << errors.out;
    EXPECT_EQ(percents.front(), 0) << errors.out;
    EXPECT_EQ(percents.back(), 100) << errors.out;
    for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i] / 10, percents[i - 1] / 10) << errors.out;
    EXPECT_EQ(errors.out.find('\r'), std::string::npos) << "no bar is drawn off a terminal";
    // Each line names the day reached.
    EXPECT_NE(errors.out.find("backtest S00140: computing   0 % 2023"), std::string::npos) << errors.out;
}

// Each moment of the back-test's progress shown in `shown` (plain lines or drawings of the bar): its
// percentage and the day it names.
std::vector<std::pair<int, std::string>> ProgressMoments(const std::string& shown) {
    static const std::regex kMoment(R"((\d+) % (?:computing )?(\d{8}))");
    std::vector<std::pair<int, std::string>> moments;
    for (auto it = std::sregex_iterator(shown.begin(), shown.end(), kMoment); it != std::sregex_iterator(); ++it)
        moments.emplace_back(std::stoi((*it)[1]), (*it)[2]);
    return moments;
}

// A resumed run counts only the days it replays: computed to the end of May and then continued to the end
// of June, its progress runs from 0 % on the first trading day of June to 100 % on the period's last day,
// off a terminal in plain lines and on one (a pseudo-terminal through script) in one bar redrawn in place.
TEST_F(BacktestHost, AResumedRunsProgressRunsOverTheDaysLeftFromNoneToAll) {
    const std::string first_day =
        Lines(RunProgram("--format csv execute 1 \"select min(日期) d from 日收盤表排行 where 日期 > '20240531'\"").out)
            .at(1);
    ASSERT_EQ(first_day.substr(0, 6), "202406") << first_day;
    const std::size_t days_left = std::stoul(
        Lines(RunProgram("--format csv execute 1 \"select count(distinct 日期) n from 日收盤表排行 where 日期 > "
                         "'20240531' and 日期 <= '20240628'\"")
                  .out)
            .at(1));
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "on a terminal" : "off a terminal");
        FreshDatabase();
        RunStatement(home_.path(), "UPDATE sysa049 SET 期間迄=N'20240531' WHERE 條件編號=N'S00140'");
        ASSERT_EQ(RunProgram("backtest S00140").status, 0);
        RunStatement(home_.path(), "UPDATE sysa049 SET 期間迄=N'20240628' WHERE 條件編號=N'S00140'");
        std::string shown;
        if (terminal) {
            const ProgramRun run = RunIn(
                home_.path(), "script", {"-qec", std::string("'") + QVLINK_PROGRAM + "' backtest S00140", "/dev/null"});
            ASSERT_EQ(run.status, 0) << run.out;
            shown = run.out;
            EXPECT_NE(shown.find("\r[" + std::string(30, '#') + "] 100 % computing 20240628"), std::string::npos)
                << shown;
            EXPECT_EQ(shown.find("backtest S00140: computing"), std::string::npos) << "no plain lines on a terminal";
            // However often the computation turns the message loop, the bar is drawn at most once a day
            // replayed and once more at the end.
            std::size_t drawings = 0;
            for (std::size_t at = shown.find("\r["); at != std::string::npos; at = shown.find("\r[", at + 1))
                ++drawings;
            EXPECT_LE(drawings, days_left + 1) << shown;
        } else {
            const Outcome errors = RunProgramErrors("backtest S00140");
            ASSERT_EQ(errors.status, 0) << errors.out;
            shown = errors.out;
            EXPECT_NE(shown.find("backtest S00140: computing   0 % " + first_day + "\n"), std::string::npos) << shown;
        }
        const auto moments = ProgressMoments(shown);
        ASSERT_GE(moments.size(), 2u) << shown;
        EXPECT_EQ(moments.front(), std::make_pair(0, first_day)) << shown;
        EXPECT_EQ(moments.back(), std::make_pair(100, std::string("20240628"))) << shown;
        for (std::size_t i = 1; i < moments.size(); ++i) {
            EXPECT_GE(moments[i].first, moments[i - 1].first) << shown;
            EXPECT_GE(moments[i].second, first_day) << shown;
        }
    }
}

TEST_F(HostProgram, SampleDbOffATerminalPrintsOneLinePerStepAndTenth) {
    const fs::path folder = home_.path() / "built";
    const Outcome errors = RunProgramErrors("sample-db --folder '" + folder.string() +
                                            "' --login-password Demo-Pass1 --stocks 12 --from 20240501 --to 20240628");
    ASSERT_EQ(errors.status, 0) << errors.out;
    for (const char* step : {"sample-db: schema   0 %\n", "sample-db: catalogue ", "sample-db: market data ",
                             "sample-db: indexes  90 %\n", "sample-db: done 100 %\n"})
        EXPECT_NE(errors.out.find(step), std::string::npos) << step << "\n" << errors.out;
    // The two long steps, the market data (3 % to 90 % of the build) and the indexes (from 90 %), each
    // report their tenths: at most one line per tenth of the step, within the step's share of the build.
    const struct {
        const char* step;
        int from;
        int to;
    } long_steps[] = {{"market data", 3, 90}, {"indexes", 90, 99}};
    for (const auto& step : long_steps) {
        const std::vector<int> percents = ProgressPercents(errors.out, std::string("sample-db: ") + step.step + " ");
        EXPECT_GE(percents.size(), 5u) << step.step << "\n" << errors.out;
        EXPECT_LE(percents.size(), 11u) << step.step << "\n" << errors.out;
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << step.step;
        for (const int percent : percents) {
            EXPECT_GE(percent, step.from) << step.step;
            EXPECT_LE(percent, step.to) << step.step;
        }
    }
    EXPECT_EQ(errors.out.find('\r'), std::string::npos);
}

TEST_F(BacktestHost, RefusesBadArgumentsAndUnknownDecisions) {
    EXPECT_EQ(RunProgram("backtest").status, 2);
    EXPECT_EQ(RunProgram("backtest \"S0';drop table sysBkCount--\"").status, 2);
    EXPECT_EQ(RunProgram("backtest S00140 --queued").status, 2);
    EXPECT_EQ(RunProgram("backtest --queued --workbook x.xlsx").status, 2);
    EXPECT_EQ(RunProgram("backtest S99999").status, 1);
    // A saved condition that is no decision: its buy condition.
    const Outcome condition = RunProgram("backtest S00166", true);
    EXPECT_EQ(condition.status, 1);
    EXPECT_EQ(condition.out, "backtest: S00166: no saved decision has this id\n");
}

TEST_F(BacktestHost, QueuedServesEachWaitingRequestOnceAndStoresItsWorkbookOrMarksItFailed) {
    // S00141's period now lies after the data, so its request fails.
    RunStatement(
        home_.path(),
        "update sysa049 set 期間起='20300102', 期間迄='20300329' where 條件編號='S00141' "
        "DELETE FROM sysVerifySv WHERE 條件編號 in ('S00140','S00141') "
        "INSERT INTO sysVerifySv (條件編號) Values ('S00140') INSERT INTO sysVerifySv (條件編號) Values ('S00141') "
        "DELETE FROM sysBkCount WHERE 條件編號 in ('S00140','S00141') "
        "INSERT INTO sysBkCount (條件編號,排入時間) Values ('S00140','2024-07-01 10:00') "
        "INSERT INTO sysBkCount (條件編號,排入時間) Values ('S00141','2024-07-01 10:05')");
    const Outcome served = RunProgram("backtest --queued");
    EXPECT_EQ(served.status, 1) << served.out;
    EXPECT_EQ(served.out, "S00140\t1\nS00141\t3\n");
    EXPECT_EQ(DatabaseValue(home_.path(), "select 狀態 from sysBkCount where 條件編號='S00140'"), "1");
    EXPECT_EQ(DatabaseValue(home_.path(), "select 狀態 from sysBkCount where 條件編號='S00141'"), "3");
    EXPECT_EQ(
        DatabaseValue(home_.path(), "select count(*) from sysVerifySv where 條件編號='S00140' and 檔案 is not null"),
        "1");
    EXPECT_EQ(DatabaseValue(home_.path(), "select count(*) from sysVerifySv where 條件編號='S00141' and 檔案 is null"),
              "1");
    // Served once: nothing waits any more.
    const Outcome again = RunProgram("backtest --queued");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
}

}  // namespace
}  // namespace qv::app

namespace qv::app {
namespace {

// `texts` as one row's CSV line and as its table line: each text padded to its column's width (the wider of
// the text and the column's name cN), two blanks between columns, the last one not padded.
std::string CsvLine(const std::vector<std::string>& texts) {
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) line += (i > 0 ? "," : "") + texts[i];
    return line;
}

std::string TableLine(const std::vector<std::string>& texts) {
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t width = std::max(texts[i].size(), ("c" + std::to_string(i)).size());
        line +=
            (i > 0 ? "  " : "") + texts[i] + (i + 1 < texts.size() ? std::string(width - texts[i].size(), ' ') : "");
    }
    return line;
}

// Reads one row of the expressions of `printed_as` (named c0, c1 …) from the daily close table's row of 1101
// on 20240628 in every format, checks that its CSV line and its table line hold the texts of `printed_as`,
// and returns the whole JSON answer.
std::string JsonOfOneRowPrintedAs(const std::vector<std::pair<std::string, std::string>>& printed_as) {
    std::string select = "select ";
    std::vector<std::string> printed;
    for (std::size_t i = 0; i < printed_as.size(); ++i) {
        select += std::string(i > 0 ? ", " : "") + printed_as[i].first + " c" + std::to_string(i);
        printed.push_back(printed_as[i].second);
    }
    select += " from 日收盤表排行 where 日期 = '20240628' and 股票代號 = '1101'";
    const Outcome csv = RunProgram("--format csv execute 1 \"" + select + "\"");
    EXPECT_EQ(csv.status, 0) << csv.out;
    const std::vector<std::string> csv_lines = Lines(csv.out);
    EXPECT_EQ(csv_lines.size(), 2u) << csv.out;
    if (csv_lines.size() == 2) {
        EXPECT_EQ(csv_lines[1], CsvLine(printed));
    }
    const Outcome table = RunProgram("--format table execute 1 \"" + select + "\"");
    EXPECT_EQ(table.status, 0) << table.out;
    const std::vector<std::string> table_lines = Lines(table.out);
    EXPECT_EQ(table_lines.size(), 4u) << table.out;
    if (table_lines.size() == 4) {
        EXPECT_EQ(table_lines[2], TableLine(printed));
    }
    const Outcome json = RunProgram("--format json execute 1 \"" + select + "\"");
    EXPECT_EQ(json.status, 0) << json.out;
    return json.out;
}

// Dates and times as the host writes them: yyyy/mm/dd, with hh:mm:ss when there is a time of day; the same
// text in every format.
TEST_F(HostProgram, DatesArePrintedAsTheDatabaseHoldsThemInEveryFormat) {
    const struct {
        const char* stored;  // a datetime literal
        const char* printed;
    } cases[] = {
        {"17530101", "1753/01/01"},
        {"18991229 06:00:00", "1899/12/29 06:00:00"},  // before day 0, the time still counts forward
        {"18991230", "1899/12/30"},
        {"18991231 23:59:59", "1899/12/31 23:59:59"},
        {"19000101", "1900/01/01"},
        {"19000228 12:00:00", "1900/02/28 12:00:00"},
        {"19000301", "1900/03/01"},  // 1900 has no 29 February
        {"19040229", "1904/02/29"},
        {"20000229 00:00:01", "2000/02/29 00:00:01"},
        {"21000301", "2100/03/01"},
        {"20240229", "2024/02/29"},
        {"20240628", "2024/06/28"},
        {"20240628 13:04:05", "2024/06/28 13:04:05"},
        {"20240628 13:04:05.003", "2024/06/28 13:04:05"},
        {"20241231 23:59:59", "2024/12/31 23:59:59"},
        {"99991231", "9999/12/31"},
    };
    std::vector<std::pair<std::string, std::string>> printed_as;
    for (const auto& c : cases) printed_as.emplace_back(std::string("cast('") + c.stored + "' as datetime)", c.printed);
    const std::string json = JsonOfOneRowPrintedAs(printed_as);
    const auto json_row = nlohmann::json::parse(json)["rows"].at(0);
    ASSERT_EQ(json_row.size(), printed_as.size()) << json;
    for (std::size_t i = 0; i < printed_as.size(); ++i) EXPECT_EQ(json_row[i], printed_as[i].second) << cases[i].stored;
}

// bigint, decimal, numeric and money values keep every digit in every format; JSON writes them as numbers
// (whole numbers as integers), floating-point values in their shortest form that reads back the same.
TEST_F(HostProgram, NumbersArePrintedWithAllTheirDigitsInEveryFormat) {
    const std::vector<std::pair<std::string, std::string>> printed_as = {
        {"cast(123456789012345678 as bigint)", "123456789012345678"},
        {"cast(-9223372036854775807 as bigint) - 1", "-9223372036854775808"},
        {"cast(7114623 as bigint)", "7114623"},
        {"cast(成交量 as bigint) * 0 + 7114623", "7114623"},
        {"cast(12345678901234.5678 as decimal(20,4))", "12345678901234.5678"},
        {"cast(-0.0001 as numeric(10,4))", "-0.0001"},
        {"cast(12.50 as decimal(5,2))", "12.5"},
        {"cast(1234567890123456789012345678 as decimal(28,0))", "1234567890123456789012345678"},
        {"cast(922337203685477.5807 as money)", "922337203685477.5807"},
        {"cast(-12.5 as smallmoney)", "-12.5"},
        {"cast(1.5 as float)", "1.5"},
        {"cast(0.1 as float)", "0.1"},
        {"cast(-2.25 as real)", "-2.25"},
        {"cast(3 as int)", "3"},
    };
    const std::string json = JsonOfOneRowPrintedAs(printed_as);
    // JSON: each value is the number token as printed; whole numbers parse as integers.
    std::string json_row = "[";
    for (std::size_t i = 0; i < printed_as.size(); ++i)
        json_row += std::string(i > 0 ? "," : "") + "\n      " + printed_as[i].second;
    EXPECT_NE(json.find(json_row + "\n    ]"), std::string::npos) << json;
    const auto parsed = nlohmann::json::parse(json);
    EXPECT_TRUE(parsed["rows"][0][0].is_number_integer());
    EXPECT_EQ(parsed["rows"][0][0].get<std::int64_t>(), 123456789012345678);
    EXPECT_EQ(parsed["rows"][0][1].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(parsed["rows"][0][3].is_number_integer()) << parsed["rows"][0][3];
    EXPECT_TRUE(parsed["rows"][0][8].is_number()) << "money is a number, not a string";
    EXPECT_EQ(parsed["columns"][4]["type"], 131) << "decimal is adNumeric";
}

TEST_F(HostProgram, QvExecute3sCountGoesToStandardErrorOrIntoTheJsonObject) {
    const Outcome csv = RunProgram("--format csv execute --member QvExecute3 TREE ''");
    ASSERT_EQ(csv.status, 0) << csv.out;
    EXPECT_EQ(csv.out, "股票代號,股票名稱\n版本：25.2,\n");
    EXPECT_NE(RunProgramErrors("--format csv execute --member QvExecute3 TREE ''").out.find("count: 1\n"),
              std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(RunProgram("--format json execute --member QvExecute3 TREE ''").out)["count"], 1);
}

TEST_F(HostProgram, HelpSaysThatADoubleReaderMayLoseDigits) {
    const Outcome help = RunProgram("--help");
    EXPECT_NE(help.out.find("a JSON reader that parses numbers as doubles may lose"), std::string::npos) << help.out;
}

// What a newcomer may name, listed through the system's lookups and scopes as this computer (PC01) sees them.
TEST_F(HostProgram, ListShowsTheNamesThisComputerMayUse) {
    const auto lines_of = [](const std::string& arguments) {
        const Outcome listed = RunProgram("--format csv list " + arguments);
        EXPECT_EQ(listed.status, 0) << arguments << "\n" << listed.out;
        return Lines(listed.out);
    };
    const auto has = [](const std::vector<std::string>& lines, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };

    const std::vector<std::string> tables = lines_of("tables");
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(tables[0], "名稱,代號");
    for (const char* table : {"日收盤表排行,M002", "月營收表,M009", "全部代號表,A058"})
        EXPECT_TRUE(has(tables, table)) << table;

    // A table's fields, custom formula columns included; every name listed answers in a command.
    const std::vector<std::string> fields = lines_of("fields 日收盤表排行");
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields[0], "欄位,型態,型態名稱");
    for (const char* field : {"股票代號,", "日期,", "收盤價,", "成交值估算,", "[漲幅(%)],"})
        EXPECT_TRUE(has(fields, field)) << field;
    std::string selected_fields, header;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string name = fields[i].substr(0, fields[i].find(','));
        selected_fields += std::string(i > 1 ? ", " : "") + name;
        header += std::string(i > 1 ? "," : "") + (name.front() == '[' ? name.substr(1, name.size() - 2) : name);
    }
    const Outcome selected = RunProgram("--format csv execute 1 \"select top 1 " + selected_fields +
                                        " from 日收盤表排行 where 日期 = '20240628'\"");
    EXPECT_EQ(selected.status, 0) << selected.out;
    EXPECT_EQ(selected.out.substr(0, selected.out.find('\n')), header);
    const Outcome unknown = RunProgramErrors("list fields 沒有這張表");
    EXPECT_EQ(unknown.status, 3);
    EXPECT_NE(unknown.out.find("see `qvlink list tables`"), std::string::npos) << unknown.out;

    // Saved conditions by category and name as a kind 3 command finds them on this computer: the system's,
    // the administrator's and PC01's own, protected ones unlocked for PC01 included; neither PC02's private
    // ones nor those hidden on PC01 (a system condition hidden on PC011 is not hidden on PC01).
    const auto listed_by = [](const std::string& computer) {
        const Outcome listed = RunProgram("--format csv list conditions", false, "QVLINK_COMPUTERNAME=" + computer);
        EXPECT_EQ(listed.status, 0) << computer << "\n" << listed.out;
        return Lines(listed.out);
    };
    const auto holds = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    const struct {
        const char* line;
        bool on_pc01;
        bool on_pc02;
    } conditions_cases[] = {
        {"組合篩選,非營收或外資,S00114,\\系統的", true, true},
        {"基本面篩選,累計營收逾十億,S00101,\\系統的", true, true},
        {"消息面篩選,成交量放大,S00104,\\系統的", true, true},
        {"技術面篩選,他機名稱相近,S00128,\\系統的", true, true},
        {"技術面篩選,管理者保護條件,S00129,\\管理者", true, true},
        {"技術面篩選,收盤價百元以上,S00103,\\使用者", true, false},
        {"基本面篩選,本機保護條件,S00121,\\使用者", true, false},
        {"技術面篩選,他機自訂條件,S00123,\\使用者", false, true},
        {"基本面篩選,他機保護條件,S00126,\\使用者", false, true},
        {"基本面篩選,本機不顯示條件,S00122,\\系統的", false, true},
        {"基本面篩選,保護且不顯示,S00127,\\系統的", false, false},
    };
    const std::vector<std::string> conditions = listed_by("PC01");
    const std::vector<std::string> pc02_conditions = listed_by("PC02");
    ASSERT_FALSE(conditions.empty());
    EXPECT_EQ(conditions[0], "類別,名稱,編號,權限");
    for (const auto& c : conditions_cases) {
        EXPECT_EQ(holds(conditions, c.line), c.on_pc01) << c.line;
        EXPECT_EQ(holds(pc02_conditions, c.line), c.on_pc02) << c.line;
    }
    // Each condition listed is found by a kind 3 command of its category and name.
    for (std::size_t i = 1; i < conditions.size(); ++i) {
        const std::string& line = conditions[i];
        const std::size_t comma = line.find(',');
        const std::string name = line.substr(comma + 1, line.find(',', comma + 1) - comma - 1);
        const Outcome screened =
            RunProgram("--format csv execute 3 '" + line.substr(0, comma) + "/" + name + "/20240628'", true);
        EXPECT_EQ(screened.out.find("找不到指定的進階篩選"), std::string::npos) << line << "\n" << screened.out;
    }

    // Custom reports: one 上櫃收盤一覽, this computer's, though another computer has one of the same name.
    const std::vector<std::string> reports = lines_of("reports");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0], "名稱,權限");
    EXPECT_TRUE(has(reports, "台積電月營收,"));
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "上櫃收盤一覽,\\使用者"), 1);

    const std::vector<std::string> decisions = lines_of("decisions");
    ASSERT_FALSE(decisions.empty());
    EXPECT_EQ(decisions[0], "編號,名稱,哪一面,權限,使用者");
    for (const char* decision : {"S00140,百元股週檢查回測,B,\\使用者,PC01", "S00141,百元股資金模擬,V,\\使用者,PC01"})
        EXPECT_TRUE(has(decisions, decision)) << decision;

    // The same choice of formats as the other commands.
    const auto json = nlohmann::json::parse(RunProgram("--format json list decisions").out);
    EXPECT_EQ(json["columns"][1]["name"], "名稱");
    EXPECT_EQ(json["rows"][0][0], "S00140");
    EXPECT_EQ(RunProgram("list fields").status, 2);
    EXPECT_EQ(RunProgram("list nothing").status, 2);
}

// On standard error the useful lines come first: the kind the member left, the host's one-line explanation,
// then the member's ErrorMessage, whose enciphered query text only --verbose prints; JSON keeps it all.
TEST_F(HostProgram, TheExplanationComesFirstAndTheCipherTextOnlyWhenVerbose) {
    const std::string failing = "execute 1 'select 沒有 from 日收盤表排行'";
    const Outcome errors = RunProgramErrors(failing);
    EXPECT_EQ(errors.status, 3);
    const std::size_t kind = errors.out.find("kind: ");
    const std::size_t explanation = errors.out.find("qvlink: the database could not run the query");
    const std::size_t record = errors.out.find("特殊記錄：");
    ASSERT_EQ(kind, 0u) << errors.out;
    ASSERT_NE(explanation, std::string::npos) << errors.out;
    ASSERT_NE(record, std::string::npos) << errors.out;
    EXPECT_LT(explanation, record);
    EXPECT_NE(errors.out.find("　　記錄原因：有查詢錯誤訊息"), std::string::npos) << errors.out;
    EXPECT_NE(errors.out.find("　　查詢錯誤："), std::string::npos) << errors.out;
    EXPECT_EQ(errors.out.find("查詢語法"), std::string::npos) << errors.out;

    const Outcome verbose = RunProgramErrors("--verbose " + failing);
    EXPECT_EQ(verbose.status, 3);
    EXPECT_NE(verbose.out.find("　　查詢語法："), std::string::npos) << verbose.out;
    EXPECT_LT(verbose.out.find("qvlink: the database could not run the query"), verbose.out.find("特殊記錄："));

    const Outcome json = RunProgram("--format json " + failing);
    EXPECT_NE(nlohmann::json::parse(json.out)["errorMessage"].get<std::string>().find("　　查詢語法："),
              std::string::npos);

    // The version probe succeeds; its special record is shown only when verbose.
    const Outcome probe = RunProgramErrors("--verbose execute TREE ''");
    EXPECT_EQ(probe.status, 0);
    EXPECT_NE(probe.out.find("特殊記錄："), std::string::npos) << probe.out;
    EXPECT_EQ(probe.out.find("qvlink:"), std::string::npos) << probe.out;

    // A table the computer cannot use keeps the system's error row and points at the list of tables.
    const Outcome unknown = RunProgram("--format csv execute 1 'select 股票代號 from 沒有這張表'");
    EXPECT_EQ(unknown.status, 3);
    EXPECT_NE(unknown.out.find("Error_SQL語法錯誤!找不到資料表"), std::string::npos) << unknown.out;
    // Each name a command may not use points first at the list that holds the names it may.
    const struct {
        const char* arguments;
        const char* hint;
    } unknown_names[] = {
        {"execute 1 'select 股票代號 from 沒有這張表'",
         "qvlink: the command names a table this computer cannot use; see `qvlink list tables`, which shows each "
         "name as a command writes it (a name with parentheses in brackets, such as [季稅後純益表(IFRS)])\n"},
        {"execute 5 'select 股票代號 from 沒有這張表'",
         "qvlink: the command names a table this computer cannot use; see `qvlink list tables`, which shows each "
         "name as a command writes it (a name with parentheses in brackets, such as [季稅後純益表(IFRS)])\n"},
        {"execute 2 'select * from 沒有這個報表'",
         "qvlink: no custom report has this name; see `qvlink list reports`\n"},
        {"execute 3 '基本面篩選/沒有這個條件/20240628'",
         "qvlink: no saved condition has this category and name; see `qvlink list conditions`\n"},
        {"execute 3 '基本面篩選/本機不顯示條件/20240628'",  // hidden on this computer
         "qvlink: no saved condition has this category and name; see `qvlink list conditions`\n"},
    };
    for (const auto& c : unknown_names) {
        const Outcome errors = RunProgramErrors(c.arguments);
        EXPECT_EQ(errors.status, 3) << c.arguments;
        EXPECT_EQ(errors.out.rfind(c.hint, 0), 0u) << c.arguments << "\n" << errors.out;
    }
}

// A command laid out on lines, with line breaks or tabs next to a table name, answers as the same command
// on one line does, read from standard input or from a file.
TEST_F(HostProgram, LineBreaksAndTabsNextToATableNameSeparateWords) {
    const Outcome one_line = RunProgram(
        "--format csv execute 1 \"select top 1 股票代號 from 日收盤表排行 where 日期 = '20240628' order by 股票代號\"");
    ASSERT_EQ(one_line.status, 0) << one_line.out;
    ASSERT_EQ(Lines(one_line.out).size(), 2u) << one_line.out;
    const char* laid_out[] = {
        "select top 1 股票代號 from 日收盤表排行\nwhere 日期 = '20240628'\norder by 股票代號",
        "select top 1 股票代號 from 日收盤表排行\r\nwhere 日期 = '20240628'\r\norder by 股票代號\r\n",
        "select top 1 股票代號 from\t日收盤表排行\twhere 日期 = '20240628' order by 股票代號",
        "select top 1 股票代號\nfrom\n\t日收盤表排行\n\twhere 日期 = '20240628'\norder by 股票代號\n",
        "select top 1 股票代號 from 日收盤表排行\rwhere 日期 = '20240628' order by 股票代號",
    };
    const fs::path file = home_.path() / "laid-out.sql";
    for (const char* command : laid_out) {
        std::ofstream(file, std::ios::binary) << command;
        const Outcome piped = RunProgram("--format csv execute 1 - < '" + file.string() + "'", true);
        EXPECT_EQ(piped.status, 0) << command << "\n" << piped.out;
        EXPECT_EQ(piped.out, one_line.out) << command;
        const Outcome read = RunProgram("--format csv execute 1 '@" + file.string() + "'", true);
        EXPECT_EQ(read.status, 0) << command << "\n" << read.out;
        EXPECT_EQ(read.out, one_line.out) << command;
    }
}

}  // namespace
}  // namespace qv::app
