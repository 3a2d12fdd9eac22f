// What the host program answers a newcomer's wrong arguments (the status and the first line that says what
// to do instead), how it lists fields for pasting into commands, how it prints numbers, and what it keeps
// off standard error when a call succeeds.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sample_home.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class NewcomerArguments : public ::testing::Test {
protected:
    ProgramRun Run(const std::vector<std::string>& arguments) const { return Host(home_.path(), arguments); }

    SampleHome home_;
};

// Each wrong argument ends the program with its status before any call, and the first line of standard
// error names what is wrong and what to write instead.
TEST_F(NewcomerArguments, WrongArgumentsAreRefusedWithTheWayOut) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* first_line;  // what the first line of standard error holds
    } cases[] = {
        {{"data", "日收盤表排行", "收盤價", "2330", "2024/06/27"}, 2, "the date 2024/06/27 is written in digits only"},
        {{"data", "日收盤表排行", "收盤價", "2330", "20240632"}, 2, "yyyymmdd for a day"},
        {{"execute", "7", "select 1"}, 2, "the kind 7 is none of TREE, 1, 2, 3 and 5"},
        {{"execute", "9", "x"}, 2, "kind 9 is translate's"},
        {{"execute", "e1", "select 1"}, 2, "the kind e1 is none of"},
        {{"translate", "5", "x"}, 2, "the kind 5 is none of TREE, 1, 2, 3 and 9"},
        {{"execute", "3", "技術面篩選/二十日新高/20240632"},
         3,
         "qvlink: the command is malformed: the day 20240632 of a kind 3 command is no day of the calendar"},
        {{"execute", "3", "技術面篩選/二十日新高/20230229"}, 3, "the day 20230229 of a kind 3 command"},
        {{"execute", "1", "select", "top", "5", "股票代號", "from", "日收盤表排行"}, 2, "not expected"},
        {{"execute", "--ip", "10.0.0.1", "1", "select top 1 股票代號 from 日收盤表排行"},
         2,
         "only the member QvExecuteWithIP takes a server"},
        {{"translate", "9", "x", "--stocks", "2330 2603"}, 2, "give codes of letters and digits separated by commas"},
        {{"translate", "9", "x", "--date", "2024/06/28"}, 2, "the day 2024/06/28 is no day of the calendar"},
        {{"translate", "1", "select 1", "--date", "20240628"}, 2, "belong to kind 9 only"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments[1] << "\n" << run.err;
        EXPECT_NE(FirstLine(run.err).find(c.first_line), std::string::npos) << c.arguments[1] << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.arguments[1];
    }
    // An unquoted command is told to be quoted.
    const ProgramRun unquoted = Run({"execute", "1", "select", "top", "5", "股票代號", "from", "日收盤表排行"});
    EXPECT_NE(unquoted.err.find("qvlink: a command is one argument: put it in quotes"), std::string::npos)
        << unquoted.err;
    // The same arguments written right answer.
    for (const std::vector<std::string>& right :
         {std::vector<std::string>{"data", "日收盤表排行", "收盤價", "2330", "20240627"},
          {"execute", "3", "技術面篩選/二十日新高/20240628"},
          {"translate", "9",
           "6^;^概念編號@=@S00202^;^前多少名@=@top 5^;^期間計算方式@=@0^;^期間種類@=@1^;^期間@=@^;^期間數目@=@1^;^"
           "選股樣本方式@=@1",
           "--date", "20240628", "--stocks", "2330,2603,'2882'"}}) {
        const ProgramRun run = Run(right);
        EXPECT_EQ(run.status, 0) << right[0] << "\n" << run.err;
    }
}

// A plain stock list is taken as the list the kind 9 screening starts from: stocks outside it are not
// ranked.
TEST_F(NewcomerArguments, AKindNineStockListNarrowsTheScreening) {
    const std::string items =
        "6^;^概念編號@=@S00202^;^前多少名@=@top 5^;^期間計算方式@=@0^;^期間種類@=@1^;^期間@=@^;^期間數目@=@1^;^"
        "選股樣本方式@=@1";
    const ProgramRun all = Run({"translate", "9", items, "--date", "20240628"});
    const ProgramRun two = Run({"translate", "9", items, "--date", "20240628", "--stocks", "1101,2330"});
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_NE(two.out, all.out);
    EXPECT_EQ(two.out.find("'2603'"), std::string::npos) << two.out;
}

// QVLINK_HOME naming a plain file is named as the problem, by the commands that read the folder and by the
// one that builds it.
TEST_F(NewcomerArguments, ADataFolderThatIsAFileIsNamed) {
    const fs::path file = home_.path() / "not-a-folder";
    std::ofstream(file) << "x";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"execute", "TREE", ""}, {"list", "tables"}, {"sample-db"}}) {
        const ProgramRun run = RunIn(file, QVLINK_PROGRAM, arguments);
        EXPECT_EQ(run.status, 2) << arguments[0] << "\n" << run.err;
        EXPECT_EQ(FirstLine(run.err), "qvlink: the data folder " + file.string() +
                                          " is a file, not a folder: point QVLINK_HOME at a folder (one that does "
                                          "not exist yet is made by `qvlink sample-db`)")
            << run.err;
    }
}

// In a data folder without settings the advice is the last word: no parse error of the member follows it.
TEST_F(NewcomerArguments, AnEmptyDataFolderGetsTheAdviceAlone) {
    const fs::path empty = home_.path() / "empty";
    fs::create_directories(empty);
    const ProgramRun run = RunIn(empty, QVLINK_PROGRAM, {"execute", "1", "select top 1 股票代號 from 日收盤表排行"});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("run `qvlink sample-db`"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("命令解析錯誤"), std::string::npos) << run.err;
}

// A successful call keeps standard error quiet; --verbose shows its special record.
TEST_F(NewcomerArguments, ASuccessfulCallsSpecialRecordIsShownOnlyWhenVerbose) {
    const ProgramRun probe = Run({"execute", "TREE", ""});
    EXPECT_EQ(probe.status, 0);
    EXPECT_EQ(probe.err, "");
    const ProgramRun verbose = Run({"--verbose", "execute", "TREE", ""});
    EXPECT_EQ(verbose.status, 0);
    EXPECT_NE(verbose.err.find("特殊記錄："), std::string::npos) << verbose.err;
}

// Tables and CSV write a Double with 15 significant digits and a Single with 7, as the system writes them;
// JSON keeps the value that reads back the same.
TEST_F(NewcomerArguments, NumbersArePrintedAsTheSystemWritesThem) {
    const std::string select =
        "select cast(0.1 as float) + cast(0.2 as float) a, cast(1 as float) / 3 b, cast(1 as real) / 3 c, "
        "cast(511484.65 as float) * 1 d, cast(1e20 as float) e from 日收盤表排行 where 日期 = '20240628' and "
        "股票代號 = '1101'";
    const ProgramRun csv = Run({"--format", "csv", "execute", "1", select});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(Lines(csv.out).at(1), "0.3,0.333333333333333,0.3333333,511484.65,1E+20");
    const ProgramRun table = Run({"--format", "table", "execute", "1", select});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(Lines(table.out).at(2), "0.3  0.333333333333333  0.3333333  511484.65  1E+20");
    const ProgramRun json = Run({"--format", "json", "execute", "1", select});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto row = nlohmann::json::parse(json.out)["rows"].at(0);
    EXPECT_EQ(row[0].get<double>(), 0.1 + 0.2);
    EXPECT_EQ(row[1].get<double>(), 1.0 / 3);
}

// `list fields` writes each field as a command writes it, with its type by number and by name, and leaves
// out the fields the catalogue hides or shows as hyperlinks.
TEST_F(NewcomerArguments, FieldsAreListedAsACommandWritesThemWithoutHiddenOnes) {
    const ProgramRun listed = Run({"--format", "csv", "list", "fields", "日收盤表排行"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "欄位,型態,型態名稱");
    const auto listed_line = [&](const std::string& start) {
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0) return line;
        return std::string();
    };
    EXPECT_EQ(listed_line("股票代號,"), "股票代號,202,text");
    EXPECT_EQ(listed_line("[漲幅(%)],"), "[漲幅(%)],5,number");
    EXPECT_EQ(listed_line("漲幅(%),"), "");
    EXPECT_NE(listed_line("開盤價,"), "");

    RunStatement(home_.path(),
                 "update sysqan set 隱藏欄位 = N'開盤價|其他,最高價', 超連結欄位對應 = N'網址|最低價' "
                 "where QvMenuId = 'M002'");
    const std::vector<std::string> hidden = Lines(Run({"--format", "csv", "list", "fields", "日收盤表排行"}).out);
    for (const char* field : {"開盤價,", "最高價,", "最低價,"})
        for (const std::string& line : hidden) EXPECT_NE(line.rfind(field, 0), 0u) << line;
    EXPECT_EQ(hidden.size() + 3, lines.size());
}

// A failed command that names a field bare which must be bracketed is told how to write it.
TEST_F(NewcomerArguments, AFieldWrittenBareIsToldToBeBracketed) {
    const struct {
        const char* command;
        const char* field;
    } cases[] = {
        {"select top 2 股票代號, 稅後純益(千) from [季稅後純益表(IFRS)]", "稅後純益(千)"},
        {"select top 2 股票代號, 漲幅(%) from 日收盤表排行", "漲幅(%)"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Run({"execute", "1", c.command});
        EXPECT_EQ(run.status, 3) << c.command;
        EXPECT_NE(run.err.find(std::string("qvlink: the command writes the field ") + c.field +
                               " bare; a command "
                               "writes it [" +
                               c.field + "], in brackets"),
                  std::string::npos)
            << c.command << "\n"
            << run.err;
    }
    const ProgramRun bracketed = Run({"execute", "1", "select top 2 股票代號, [漲幅(%)] from 日收盤表排行"});
    EXPECT_EQ(bracketed.status, 0) << bracketed.err;
}

}  // namespace
}  // namespace qv::app
