// The command translator end to end: commands written with display names and sample placeholders,
// translated against the small sample database's catalogue and run on it through the embedded engine.
#include "catalogue/command_translator.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue_state.h"
#include "catalogue/saved_command_sources.h"
#include "foundation/request_context.h"
#include "translator_database.h"

namespace qv::catalogue::testing {
namespace {

// Passes command texts through GFun_ConvertToSql and checks what comes back: SQL with view names
// in place of display names, or an error text where the SQL would be. Beside the text, the usage
// string collects the menu ids of the tables a command reads. Some tests compare the text alone,
// others also run SQL on the database and compare the codes it selects. The catalogue, the saved
// command sources and the trace are state shared with the translator, so a test prepares them
// before it translates, and the test that installs its own source puts the former one back.
class CommandTranslatorTest : public TranslatorDatabase {
protected:
    // The command is taken by value, so the translator rewrites this copy and the caller's text
    // stays as written. The comparison covers refused commands too: the copy then has to hold the
    // same error text that is returned. Ids already in usage are passed on, which lets a test
    // start from a filled list.
    static std::string Translate(std::string command, std::string& usage, const std::string& kind = "SQL1") {
        const std::string result = GFun_ConvertToSql(kind, command, usage);
        EXPECT_EQ(result, command) << "the command is left as it is returned";
        return result;
    }
    // For tests that look at the text alone: translates as kind SQL1 with an empty usage list and
    // drops the ids collected.
    static std::string Translate(const std::string& command) {
        std::string usage;
        return Translate(command, usage);
    }
};

// The whole text is compared, so the doubled blanks inside the sample selects, as in "from
// sysindicall", belong to the expected result. Blanks, letter case and line breaks outside the
// replaced names must come through unchanged.
TEST_F(CommandTranslatorTest, TranslatesDisplayNamesAndPlaceholdersByteForByte) {
    const struct {
        const char* command;
        const char* sql;
        // Each id is led by a comma, and the order follows the replacement of names, longest
        // first, not their order in the command. For "月營收表,日收盤表排行" the six characters of 日收盤表排行 go
        // before the four of 月營收表, which gives ",M002,M009".
        const char* usage;
    } cases[] = {
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv代號,1>",
         "select 股票代號 from sysindicall where 股票代號 in (Select 股票代號 from  sysindicall where 上市上櫃='1' )",
         ",A058"},
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv代號,指數>",
         "select 股票代號 from sysindicall where 股票代號 in (Select 股票代號 from  sysindicall where 上市上櫃 in "
         "('6','3','8','9','0','A','C')  )",
         ",A058"},
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv代號,權證>",
         "select 股票代號 from sysindicall where 股票代號 in (Select 股票代號 from  sysindicall where 上市上櫃 in "
         "('4')   )",
         ",A058"},
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv代號,24>",
         "select 股票代號 from sysindicall where 股票代號 in (Select 股票代號 from  sysa109 where 產業代號 = '24' )",
         ",A058"},
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv產業,2>",
         "select 股票代號 from sysindicall where 股票代號 in ('2330','3105','6488','2454')", ",A058"},
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv產業,5,M>",
         "select 股票代號 from sysindicall where 股票代號 in ('2317','2603')", ",A058"},
        {"select 代號 from 概念股樣本 where 代號 in <Qv一般,AI,概念股樣本,題材>",
         "select 代號 from sysa059 where 代號 in (select top 100 percent 代號 from sysa059 where '、'+概念股+'、' like "
         "'%、AI、%' )",
         ",A059"},
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv特殊,NONE>",
         "select 股票代號 from sysindicall where 股票代號 in (select 股票代號 from sysindex where 條件編號='NONE' )",
         ",A058"},
        // A bracketed name after FROM in capitals keeps its brackets around the view.
        {"SELECT 股票代號 FROM [日收盤還原表排行(還原分紅)] WHERE 日期='20240102'",
         "SELECT 股票代號 FROM [sysdbasere2] WHERE 日期='20240102'", ",M154"},
        // Names used three times: every use replaced, the menu id listed once.
        {"select 月營收表.股票代號 from 月營收表 where 月營收表.年月 = (select max(年月) from 月營收表)",
         "select sysmian.股票代號 from sysmian where sysmian.年月 = (select max(年月) from sysmian)", ",M009"},
        // A name inside a longer name: the longer one is replaced first.
        {"select a.股票代號 from [日收盤還原表排行(還原分紅)] a join 日收盤還原表排行 b on a.股票代號=b.股票代號 and "
         "a.日期=b.日期",
         "select a.股票代號 from [sysdbasere2] a join sysdbasere b on a.股票代號=b.股票代號 and a.日期=b.日期",
         ",M154,M061"},
        // Two names written together with a comma between them are both names.
        {"select count(*) from 月營收表,日收盤表排行 where 1=0", "select count(*) from sysmian,sysdbase where 1=0",
         ",M002,M009"},
        // A former table name reaches the table of its current name.
        {"select count(*) from 日收盤表", "select count(*) from sysdbase", ",M002"},
        // A placeholder written twice becomes the same replacement twice.
        {"select 股票代號 from 全部代號表 where 股票代號 in <Qv產業,3> or 股票代號 in <Qv產業,3>",
         "select 股票代號 from sysindicall where 股票代號 in ('2454','3105') or 股票代號 in ('2454','3105')", ",A058"},
        // A command laid out on lines: a line break or a tab ends a name as a space does.
        {"select 股票代號\nfrom 日收盤表排行\nwhere 日期 = '20240628'",
         "select 股票代號\nfrom sysdbase\nwhere 日期 = '20240628'", ",M002"},
        {"select count(*)\r\nfrom\t月營收表\r\njoin\r\n\t日收盤表排行 on 1=0",
         "select count(*)\r\nfrom\tsysmian\r\njoin\r\n\tsysdbase on 1=0", ",M002,M009"},
        // A derived table reads the view it names.
        {"select x.股票代號 from (select 股票代號 from 全部代號表) x",
         "select x.股票代號 from (select 股票代號 from sysindicall) x", ",A058"},
    };
    for (const auto& c : cases) {
        for (const char* kind : {"SQL1", "SQL5"}) {
            // A fresh list for each kind. An id the list already holds is not added again, so a
            // list kept from the SQL1 pass would let SQL5 pass without adding anything.
            std::string usage;
            EXPECT_EQ(Translate(c.command, usage, kind), c.sql) << kind << ": " << c.command;
            EXPECT_EQ(usage, c.usage) << kind << ": " << c.command;
        }
        // Runs the expected text once, since both kinds must have produced exactly this text. It
        // catches an expectation that matches the translator but that the engine cannot execute.
        EXPECT_NO_THROW(Rows(c.sql)) << c.sql;
    }
}

// Here the selected codes count, not the SQL that selects them, so the form of a sample select may
// change as long as it finds the same rows.
TEST_F(CommandTranslatorTest, PlaceholdersSelectTheirSamplesOnTheDatabase) {
    const struct {
        const char* placeholder;
        // In ascending order, as the command sorts them. An empty list means that the SQL ran and
        // found no row, which is not an error: "<Qv產業,4,S>" finds 2882, while "<Qv產業,4,s>" with a
        // small letter finds nothing.
        std::vector<std::string> codes;
    } cases[] = {
        {"<Qv產業,1>", {"1101", "1216", "2330", "2454", "3105", "6488"}},
        {"<Qv產業,1,U>", {"1101", "1216", "2330", "2454", "3105", "6488"}},
        {"<Qv產業,4,S>", {"2882"}},
        {"<Qv產業,4,s>", {}},
        {"<Qv產業,99>", {}},
        {"<Qv代號,Y1>", {"7402"}},
        {"<Qv代號,證>", {"030001"}},
        {"<Qv代號,數>", {"TWA00", "TWC00"}},
        {"<Qv一般,電動車,概念股樣本,題材>", {"2330", "3105"}},
        {"<Qv一般,AI,概念股樣本,沒有的次分類>", {}},
    };
    for (const auto& c : cases) {
        const std::string sql = Translate(std::string("select 股票代號 from 全部代號表 where 股票代號 in ") +
                                          c.placeholder + " order by 股票代號");
        // rfind from position 0 matches only at the start of the text. The check is an ASSERT
        // because an error text must not be sent to the database as if it were SQL; it ends the
        // whole test, so the remaining cases are not tried.
        ASSERT_EQ(sql.rfind("Error_", 0), std::string::npos) << c.placeholder << ": " << sql;
        EXPECT_EQ(Column(sql), c.codes) << c.placeholder;
    }
}

// The two stored lists differ in form: T9001 holds its codes already quoted, T9002 holds them
// bare, and both must come out as quoted codes. T9001 is asked for by its name 測試指數, T9002 by its
// number.
TEST_F(CommandTranslatorTest, StoredIndexAndConditionListsBecomeQuotedCodes) {
    // Doubled quotes inside an SQL text stand for one, so the row of T9001 stores '2330','2317'
    // with its quotes. T9002 gets a row in sysindex alone, which is enough for a lookup by number.
    Rows(
        "INSERT INTO sysclece (條件編號, 條件名稱, 權限, 使用者名稱) VALUES (N'T9001', N'測試指數', N'\\系統的', "
        "N'\\系統的')\n"
        "INSERT INTO sysdisher (條件編號, 哪一面) VALUES (N'T9001', N'H')\n"
        "INSERT INTO sysindex (條件編號, 股票代號) VALUES (N'T9001', N'''2330'',''2317''')\n"
        "INSERT INTO sysindex (條件編號, 股票代號) VALUES (N'T9002', N'2454,1101')");
    // The lists are read while the command is translated and their codes are written into the SQL,
    // so the three translations have to run between the insert and the delete.
    const std::string index_sql = Translate("select 股票代號 from 全部代號表 where 股票代號 in <Qv指數,測試指數>");
    const std::string condition_sql = Translate("select 股票代號 from 全部代號表 where 股票代號 in <Qv特殊,T9002>");
    const std::string missing_sql = Translate("select 股票代號 from 全部代號表 where 股票代號 in <Qv指數,沒有的指數>");
    // Deletes the inserted rows before the texts are checked, so a wrong text does not decide
    // whether they are removed.
    Rows(
        "DELETE FROM sysindex WHERE 條件編號 IN (N'T9001', N'T9002')\nDELETE FROM sysdisher WHERE 條件編號 = N'T9001'\n"
        "DELETE FROM sysclece WHERE 條件編號 = N'T9001'");
    EXPECT_EQ(index_sql, "select 股票代號 from sysindicall where 股票代號 in ('2330','2317')");
    EXPECT_EQ(condition_sql, "select 股票代號 from sysindicall where 股票代號 in ('2454','1101')");
    // An unknown index is no error. It becomes a list with one empty text, which keeps the SELECT
    // valid, whereas "()" would be refused as a syntax error.
    EXPECT_EQ(missing_sql, "select 股票代號 from sysindicall where 股票代號 in ('')");
}

// The cases fall under three error texts: a command that fails the form check, one that cannot be
// read as a single SELECT with usable names, and one that reads a table the catalogue does not
// offer to it. The form check also reacts to words inside quoted text, as 'UPDATED' shows.
TEST_F(CommandTranslatorTest, BadCommandsAnswerTheirErrorTexts) {
    const struct {
        const char* command;
        const char* error;
    } cases[] = {
        {"   ", kErrorCommandForm},
        {"show me 月營收表", kErrorCommandForm},
        {"select 股票代號 from 月營收表 where 備註 = 'UPDATED'", kErrorCommandForm},
        {"select * from x", kErrorSyntax},                                     // one-character name only
        {"select 1", kErrorSyntax},                                            // no name at all
        {"select * from 月營收表 where 股票代號 in <Qv代號,1", kErrorSyntax},  // a placeholder never closed
        {"select * from 沒有這張表", kErrorTableNotFound},
        {"select 股票代號 as [data from source] from 月營收表", kErrorTableNotFound},  // "from" inside a column name
        {"select * from 月營收表, 日收盤表排行", kErrorTableNotFound},  // the second table stays untranslated
        // Placeholders that stay in place or become "()" leave no SELECT the parser can read.
        {"select * from 月營收表 where 股票代號 in <Qv> or 股票代號 in <Qv代號,1>", kErrorSyntax},
        {"select * from 月營收表 where 股票代號 in <Qv代號>", kErrorSyntax},    // a body without its value
        {"select * from 月營收表 where 股票代號 in <Qv動態,1>", kErrorSyntax},  // "()" is no list
        {"select * from 月營收表 ; select 1", kErrorSyntax},                    // two statements
        {"select * into 月營收表_copy from 月營收表", kErrorSyntax},            // writes a table
        {"select * from 月營收表 cross apply sysqan", kErrorTableNotFound},
        {"with 近月 as (select * from sysqan) select * from 近月", kErrorTableNotFound},
        {"with 近月 as (select 股票代號 from 月營收表) select * from 近月 a, dbo.近月 b", kErrorTableNotFound},
        {"select * from 系統內部表乙", kErrorTableNotFound},    // a hidden code
        {"select * from 自選股群組樣本", kErrorTableNotFound},  // group samples are not tables of a command
        {"select * from 自訂資料表二", kErrorTableNotFound},    // another computer's custom table
    };
    for (const auto& c : cases) {
        std::string usage;
        EXPECT_EQ(Translate(c.command, usage), c.error) << c.command;
    }
}

// Only table names from the catalogue are replaced; clauses, hints and column names stay as they
// are. A name defined by WITH may be read without a catalogue entry, and its inner SELECT is still
// translated. That holds for the bare name only: dbo.近月 in the error cases above is refused
// although 近月 is defined.
TEST_F(CommandTranslatorTest, PassesEverySelectFormWithItsTablesTranslated) {
    const struct {
        const char* command;
        const char* sql;
    } cases[] = {
        {"with 近月 (代號) as (select 股票代號 from 月營收表) select * from 近月",
         "with 近月 (代號) as (select 股票代號 from sysmian) select * from 近月"},
        {";with 層 as (select 1 n union all select n + 1 from 層 where n < 3), 第二 as (select n from 層) "
         "select * from 第二 join 月營收表 on 1 = 1 option (maxrecursion 10)",
         ";with 層 as (select 1 n union all select n + 1 from 層 where n < 3), 第二 as (select n from 層) "
         "select * from 第二 join sysmian on 1 = 1 option (maxrecursion 10)"},
        // A common table expression hides a table of the same name.
        {"with sysqan as (select 股票代號 from 月營收表) select * from sysqan",
         "with sysqan as (select 股票代號 from sysmian) select * from sysqan"},
        {"select 股票代號, row_number() over (partition by 股票代號 order by 股票代號 desc) n, "
         "sum(1) over (order by 股票代號 rows between 2 preceding and current row) s from 月營收表",
         "select 股票代號, row_number() over (partition by 股票代號 order by 股票代號 desc) n, "
         "sum(1) over (order by 股票代號 rows between 2 preceding and current row) s from sysmian"},
        {"select * from 月營收表 a outer apply (select top 1 * from 日收盤表排行 b where b.股票代號 = a.股票代號) x",
         "select * from sysmian a outer apply (select top 1 * from sysdbase b where b.股票代號 = a.股票代號) x"},
        {"select 股票代號 from 月營收表 with (nolock) intersect select 股票代號 from 日收盤表排行 order by 1 "
         "offset 0 rows fetch next 5 rows only",
         "select 股票代號 from sysmian with (nolock) intersect select 股票代號 from sysdbase order by 1 "
         "offset 0 rows fetch next 5 rows only"},
        {"select top 3 with ties 股票代號 from 月營收表 order by 股票代號 for xml path('r'), root('rows')",
         "select top 3 with ties 股票代號 from sysmian order by 股票代號 for xml path('r'), root('rows')"},
    };
    // Compares the text alone; these statements are not run on the database.
    for (const auto& c : cases) EXPECT_EQ(Translate(c.command), c.sql) << c.command;
}

// Kind SQL3 does not replace display names, so 月營收表 is still in the command at the table check and
// is refused. The word fromage contains "from", which the name scan of the other kinds would read
// as a keyword followed by the name "age"; here the command comes back unchanged.
TEST_F(CommandTranslatorTest, OtherKindsLeaveNoTableUntranslated) {
    std::string usage;
    EXPECT_EQ(Translate("select * from 月營收表", usage, "SQL3"), kErrorTableNotFound);
    EXPECT_EQ(Translate("select 1 as fromage", usage, "SQL3"), "select 1 as fromage");
    EXPECT_EQ(Translate("select 1 as fromage", usage, "SQL3x"), "select 1 as fromage");
    // The three calls share one list, so this single check shows that none of them added an id.
    EXPECT_EQ(usage, "");
}

// Seven commands of kind SQL2 are translated, but the source is asked five times: the DELETE fails
// the form check and the command with two reports is refused before the source is reached.
TEST_F(CommandTranslatorTest, CustomReportsAreAnsweredByTheInstalledSourceAfterTheFormChecks) {
    const SavedCommandSources installed = SavedCommands();
    // Starts from a copy of the installed sources, so only the custom report source is exchanged.
    SavedCommandSources sources = installed;
    std::vector<std::string> asked;
    std::string answer;  // what the source puts in place of the command
    // Keeps references to the local variables asked and answer, so a test line can choose the next
    // answer by assigning to it. An empty return value means success with the command rewritten in
    // place; any other text is the error to give back.
    sources.custom_report = [&](TranslatedCommand& command, const std::string& name, std::string& usage) {
        asked.push_back(command.text() + "|" + name);
        if (answer.rfind("Error_", 0) == 0) return answer;
        usage += ",M009";
        command = TranslatedCommand("");
        // The last argument names the views that the inserted text may read. With sysmian listed,
        // "select * from sysmian" passes, while "select * from sysdbase" is refused although that
        // view belongs to a catalogue table.
        command.InsertAt(0, answer, TranslatedPlace::Kind::Sample, {"sysmian"});
        return std::string();
    };
    SetSavedCommandSources(sources);
    std::string usage;
    answer = "select 1 as 自訂報表";
    EXPECT_EQ(Translate("select * from [自訂報表甲]", usage, "SQL2"), "select 1 as 自訂報表");
    // Checked after the first call only, because the source appends ",M009" again on each later
    // success.
    EXPECT_EQ(usage, ",M009");
    EXPECT_EQ(Translate("delete from 自訂報表甲", usage, "SQL2"), kErrorCommandForm);
    EXPECT_EQ(Translate("select * from 自訂報表甲, 自訂報表乙", usage, "SQL2"), kErrorSyntax);
    // What the source puts in passes the one-SELECT check: only the tables it names may be read.
    answer = "select * from sysmian";
    EXPECT_EQ(Translate("select * from 自訂報表甲", usage, "SQL2"), "select * from sysmian");
    answer = "select * from sysdbase";
    EXPECT_EQ(Translate("select * from 自訂報表甲", usage, "SQL2"), kErrorTableNotFound);
    answer = "select 1; select 2";
    EXPECT_EQ(Translate("select * from 自訂報表甲", usage, "SQL2"), kErrorSyntax);
    answer = "Error_找不到指定的自訂報表！";
    EXPECT_EQ(Translate("select * from 自訂報表甲", usage, "SQL2"), answer);
    // The source sees the command with its brackets still in place, but gets the report name
    // without them.
    EXPECT_EQ(asked.front(), "select * from [自訂報表甲]|自訂報表甲");
    EXPECT_EQ(asked.size(), 5u);
    // Must be reached before the test returns, because the source refers to local variables that
    // end with it. For that reason the checks above are EXPECT and not ASSERT, which would leave
    // early.
    SetSavedCommandSources(installed);
}

TEST_F(CommandTranslatorTest, ANameWithBlanksFindsItsEntryAndAnotherLetterCaseDoesNot) {
    Catalogue().TablePermissions.push_back(TableDefinition{});
    TableDefinition& spaced = Catalogue().TablePermissions.back();
    spaced.QvMenuId = "M009";
    spaced.DisplayName = "Monthly Sales";
    // The view name brings its own brackets and the command has brackets too, yet the result has
    // one pair: [sysmian], not [[sysmian]].
    spaced.ViewName = "[sysmian]";
    EXPECT_EQ(Translate("SELECT COUNT(*) FROM [Monthly Sales]"), "SELECT COUNT(*) FROM [sysmian]");
    // Keywords are found in either letter case, but a display name must match its entry exactly.
    EXPECT_EQ(Translate("SELECT COUNT(*) FROM [monthly sales]"), kErrorTableNotFound);

    Catalogue().TablePermissions.push_back(TableDefinition{});
    TableDefinition& spaced_view = Catalogue().TablePermissions.back();
    spaced_view.QvMenuId = "M900";
    spaced_view.DisplayName = "空白視圖";
    // A view name with blanks must pass the table check as one name. Only the text is compared;
    // the statement is not run.
    spaced_view.ViewName = "[sys mian view]";
    EXPECT_EQ(Translate("select count(*) from [空白視圖]"), "select count(*) from [sys mian view]");
}

TEST_F(CommandTranslatorTest, UsageListKeepsIdsTheCallerHeldAndAddsEachNewOnce) {
    // M002 is held before the call and its table is used twice in the command, so the only id to
    // add is M009.
    std::string usage = ",M002";
    Translate(
        "select a.股票代號 from 日收盤表排行 a join 月營收表 b on a.股票代號=b.股票代號 join 日收盤表排行 c on "
        "c.股票代號=a.股票代號",
        usage);
    EXPECT_EQ(usage, ",M002,M009");
}

TEST_F(CommandTranslatorTest, StepsOfATranslationAreTraced) {
    // Clears what was traced before, so that the search below sees the steps of this translation
    // alone.
    foundation::Context().Trace.clear();
    Translate("select 股票代號 from 全部代號表 where 股票代號 in <Qv代號,1>");
    const std::string& trace = foundation::Context().Trace;
    std::size_t at = 0;
    for (const char* step : {"準備 取得資料表的名稱", "完成 取得資料表的名稱", "準備 取得Join表的名稱",
                             "完成 取得Join表的名稱", "準備 取得動態樣本Set", "完成 取得動態樣本Set",
                             "準備 處理動態連結", "完成 處理動態連結", "準備 轉換Table名稱", "完成 轉換Table名稱"}) {
        // Each search starts where the last step was found, so the steps must appear in this
        // order. The tab before and the line end after make the whole entry match and not a part
        // of a longer one.
        at = trace.find(std::string("\t") + step + "\r\n", at);
        ASSERT_NE(at, std::string::npos) << step;
    }
    foundation::Context().Trace.clear();
    Translate("delete from 月營收表");
    // The form check refuses the DELETE before the first step starts, so nothing is traced.
    EXPECT_EQ(foundation::Context().Trace, "");
}

}  // namespace
}  // namespace qv::catalogue::testing
