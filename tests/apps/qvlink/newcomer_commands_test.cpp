// What a newcomer meets first on the sample database: every name the lists show can be used as listed, the
// decisions the README runs are listed with their owners, a command file written by a Windows editor reads,
// a workbook that cannot be written is refused before the run, and each command's help says its own statuses.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sample_home.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// The first field of a CSV line (the lists' names hold no comma).
std::string FirstField(const std::string& line) {
    return line.substr(0, line.find(','));
}

// This process's computer name for the runs that follow, put back when it ends.
class ComputerName {
public:
    explicit ComputerName(const std::string& name) {
        if (const char* old = std::getenv("QVLINK_COMPUTERNAME")) old_ = old;
        ::setenv("QVLINK_COMPUTERNAME", name.c_str(), 1);
    }
    ~ComputerName() {
        if (old_)
            ::setenv("QVLINK_COMPUTERNAME", old_->c_str(), 1);
        else
            ::unsetenv("QVLINK_COMPUTERNAME");
    }
    ComputerName(const ComputerName&) = delete;
    ComputerName& operator=(const ComputerName&) = delete;

private:
    std::optional<std::string> old_;
};

class NewcomerCommands : public ::testing::Test {
protected:
    ProgramRun Run(const std::vector<std::string>& arguments) const { return Host(home_.path(), arguments); }

    SampleHome home_;
};

// Every table `list tables` shows lists its fields, and one kind 1 command selects all of them, pasted as the
// list writes them, from the table written as the list writes it; a name with parentheses is listed in
// brackets.
TEST_F(NewcomerCommands, EveryListedTableListsFieldsThatAKindOneCommandSelects) {
    const ProgramRun tables = Run({"--format", "csv", "list", "tables"});
    ASSERT_EQ(tables.status, 0) << tables.err;
    const std::vector<std::string> lines = Lines(tables.out);
    ASSERT_GT(lines.size(), 20u);
    bool bracketed_seen = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string table = FirstField(lines[i]);
        if (table.find('(') != std::string::npos) {
            EXPECT_EQ(table.front(), '[') << table;
            bracketed_seen = true;
        }
        const ProgramRun fields = Run({"--format", "csv", "list", "fields", table});
        ASSERT_EQ(fields.status, 0) << table << "\n" << fields.err;
        const std::vector<std::string> field_lines = Lines(fields.out);
        ASSERT_GE(field_lines.size(), 2u) << table << " lists no field\n" << fields.out;
        std::string columns;
        for (std::size_t f = 1; f < field_lines.size(); ++f) {
            const std::string field = FirstField(field_lines[f]);
            EXPECT_FALSE(field.empty()) << table << ": " << field_lines[f];
            columns += (columns.empty() ? "" : ", ") + field;
        }
        const ProgramRun selected =
            Run({"--format", "csv", "execute", "1", "select top 1 " + columns + " from " + table});
        EXPECT_EQ(selected.status, 0) << table << ": " << columns << "\n" << selected.out << selected.err;
    }
    EXPECT_TRUE(bracketed_seen) << "the sample lists no table whose name holds parentheses";

    // Unbracketed, such a name ends at its parenthesis: the hint says to bracket it.
    const ProgramRun unbracketed = Run({"execute", "1", "select top 1 * from 季稅後純益表(IFRS)"});
    EXPECT_EQ(unbracketed.status, 3);
    EXPECT_NE(unbracketed.err.find("a name with parentheses in brackets"), std::string::npos) << unbracketed.err;
}

// The decisions listed are every one the backtest command runs here, a user's with the computer it belongs
// to, whatever computer lists them.
TEST_F(NewcomerCommands, DecisionsAreListedWithTheirScopesAndOwnersOnAnyComputer) {
    const ComputerName elsewhere("PC09");
    const ProgramRun listed = Run({"--format", "csv", "list", "decisions"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "編號,名稱,哪一面,權限,使用者");
    struct Expected {
        const char* id;
        const char* kind;
        const char* scope_and_owner;
    };
    for (const Expected& e : {Expected{"S00140", "B", "\\使用者,PC01"}, Expected{"S00141", "V", "\\使用者,PC01"},
                              Expected{"S00142", "B", "\\使用者,PC01"}, Expected{"S00143", "B", "\\使用者,PC01"},
                              Expected{"S00144", "B", "\\使用者,PC01"}, Expected{"S00145", "B", "\\使用者,PC01"},
                              Expected{"S00146", "B", "\\系統的,"}, Expected{"S00147", "B", "\\管理者,"}}) {
        bool found = false;
        for (const std::string& line : lines) {
            if (FirstField(line) != e.id) continue;
            found = true;
            EXPECT_NE(line.find(std::string(",") + e.kind + "," + e.scope_and_owner), std::string::npos) << line;
        }
        EXPECT_TRUE(found) << e.id << " is not listed\n" << listed.out;
    }
}

TEST_F(NewcomerCommands, ACommandFileWithAByteOrderMarkReadsAsWithout) {
    const fs::path file = home_.path() / "command.txt";
    std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBFselect top 1 股票代號 from 日收盤表排行\r\n";
    const ProgramRun run = Run({"--format", "csv", "execute", "1", "@" + file.string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(Lines(run.out).front(), "股票代號") << run.out;
}

TEST_F(NewcomerCommands, AKindThreeCommandWithoutItsDayIsMalformed) {
    const ProgramRun run = Run({"--format", "csv", "execute", "3", "技術面篩選/二十日新高"});
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_EQ(run.err.rfind("qvlink: the command is malformed: a kind 3 command is CATEGORY/NAME/YYYYMMDD", 0), 0u)
        << run.err;
    // With its day the same condition answers as before.
    EXPECT_EQ(Run({"--format", "csv", "execute", "3", "技術面篩選/二十日新高/20240628"}).status, 0);
}

// A workbook that cannot be written is refused before anything runs: no report, nothing saved.
TEST_F(NewcomerCommands, AWorkbookThatCannotBeWrittenIsRefusedBeforeTheRun) {
    const fs::path missing_folder = home_.path() / "no-such-folder" / "x.xlsx";
    const ProgramRun missing = Run({"backtest", "S00140", "--workbook", missing_folder.string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(
        missing.err.find("the folder " + missing_folder.parent_path().string() + " of the workbook does not exist"),
        std::string::npos)
        << missing.err;
    const ProgramRun folder = Run({"backtest", "S00140", "--workbook", home_.path().string()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;
    // The decision was not computed meanwhile: its first run still starts from nothing and saves.
    const ProgramRun run = Run({"backtest", "S00140"});
    EXPECT_EQ(run.status, 0) << run.err;
}

// A decision of the system is reported without a save, with the overall statistics a save would complete.
TEST_F(NewcomerCommands, AnUnsavedDecisionIsReportedWithItsOverallStatistics) {
    const ProgramRun run = Run({"backtest", "S00146"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the results are not saved"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("尚未計算"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("---整體統計資訊---"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("平均報酬率"), std::string::npos) << run.out;
}

// Each command's help ends with its own exit statuses and an example; the program's names the data folder.
TEST_F(NewcomerCommands, EachCommandsHelpSaysItsOwnStatusesAndAnExample) {
    struct Case {
        const char* command;
        const char* statuses;
        const char* example;
    };
    for (const Case& c : {Case{"backtest", "0 computed", "Example: qvlink backtest S00140"},
                          Case{"sample-db", "0 built", "Example: qvlink sample-db"},
                          Case{"execute", "0 data or an empty result", "Example: qvlink execute 1"},
                          Case{"list", "0 the list printed", "Example: qvlink list fields"},
                          Case{"login", "0 \"login accepted\"", "Example: qvlink login"}}) {
        const ProgramRun help = Run({c.command, "--help"});
        EXPECT_EQ(help.status, 0) << c.command;
        const std::string text = help.out + help.err;
        EXPECT_NE(text.find(std::string("Exit status: ") + c.statuses), std::string::npos) << c.command << "\n" << text;
        EXPECT_NE(text.find(c.example), std::string::npos) << c.command << "\n" << text;
        if (std::string(c.command) != "execute") {
            EXPECT_EQ(text.find("the member answered with an error row"), std::string::npos) << c.command << "\n"
                                                                                             << text;
        }
    }
    const ProgramRun help = Run({"--help"});
    EXPECT_NE((help.out + help.err).find("$QVLINK_HOME, by default"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace qv::app
