// Tables made and dropped again and again (a call's scratch tables): a table made after another of the same
// columns was dropped holds only its own rows, is seen under its own name by every connection, and making and
// dropping it leaves the statements compiled against the database valid; views keep reading what they read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

class KeptTables : public ::testing::Test {
protected:
    KeptTables() : provider_(OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))) {
        provider_->Execute(
            "CREATE TABLE 行情(代號 nvarchar(10), 漲幅 real) INSERT INTO 行情 VALUES ('2330', 1.5), ('2317', -0.5), "
            "('1101', 3)");
    }
    ~KeptTables() override { provider_->Close(); }

    // Every row of `sql` on `provider`, values joined by "," and rows by ";", or the error it fails with.
    static std::string RowsOf(ado::Provider& provider, const std::string& sql) {
        try {
            std::string text;
            for (const auto& result : provider.Execute(sql))
                for (const auto& row : result.rows) {
                    std::string line;
                    for (const auto& value : row)
                        line += (line.empty() ? "" : ",") + (value.IsNull() ? std::string("NULL") : vb::CStr(value));
                    text += (text.empty() ? "" : ";") + line;
                }
            return text;
        } catch (const ado::ProviderError& e) {
            return e.what();
        }
    }
    std::string RowsOf(const std::string& sql) { return RowsOf(*provider_, sql); }

    // Makes and drops a scratch table of the changes once, as a call does (replacing a table of its name),
    // so that one of its columns is kept.
    void MakeAndDrop(const std::string& name) {
        provider_->Execute(" if exists(SELECT * FROM sysobjects WHERE (name='" + name + "')) drop table [" + name +
                           "] SELECT * Into [" + name +
                           "] FROM (SELECT 代號, 漲幅 FROM 行情 WHERE 漲幅 > 0) [加入的資料內容] ");
        provider_->Execute("if exists(SELECT * FROM sysobjects WHERE (name = '" + name + "')) drop table [" + name +
                           "]");
    }

    // The kept tables' names, as FileTables takes a filter of them.
    static constexpr const char* kKeptNames =
        "(name LIKE 'tsql\\_table.%' ESCAPE '\\' OR name LIKE 'tsql\\_rows.%' ESCAPE '\\')";

    // The first value of `sql` run on the main database file as another program sees it.
    std::string FileValue(const std::string& sql) {
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open((home_.path() / "database" / "northwind.db").c_str(), &handle), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        std::string value = "(none)";
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(handle);
        return value;
    }

    // The tables of the main database file, as another program sees them.
    std::string FileTables(const std::string& filter) {
        return FileValue("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND " + filter);
    }

    // The catalogue rows kept with kept tables, as another program sees them.
    std::string KeptRows(const std::string& filter = "1") {
        return FileValue("SELECT count(*) FROM tsql_objects WHERE xtype = 'kept' AND " + filter);
    }

    // Runs `sql` on the main database file from another process.
    void RunInOtherProcess(const std::string& sql) {
        ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(home_.path() / "database" / "northwind.db", sql)) << sql;
    }

    // Runs the T-SQL `batch` through the engine of another process on the same files.
    void RunThroughEngineInOtherProcess(const std::string& batch) {
        ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
            auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
            other->Execute(batch);
            other->Close();
            return true;
        })) << batch;
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(KeptTables, ATableMadeAfterADropOfTheSameColumnsHoldsOnlyWhatItIsMadeWith) {
    struct Case {
        const char* name;
        const char* made;   // makes 新表 (舊表 in its place before) and writes its rows
        const char* fill;   // more rows of 舊表
        const char* check;  // read afterwards
        const char* answer;
    };
    const Case cases[] = {
        {"SelectInto", "SELECT 代號, 漲幅 INTO 新表 FROM 行情 WHERE 漲幅 < 0", "INSERT INTO 舊表 VALUES ('9999', 9)",
         "SELECT * FROM 新表", "2317,-0.5"},
        {"CreateTable", "CREATE TABLE 新表(代號 nvarchar(10), 漲幅 real)", "INSERT INTO 舊表 VALUES ('9999', 9)",
         "SELECT count(*) FROM 新表", "0"},
        {"Identity",
         "CREATE TABLE 新表(編號 int IDENTITY(1,1), 代號 nvarchar(10)) INSERT INTO 新表(代號) VALUES ('2330')",
         "INSERT INTO 舊表(代號) VALUES ('9999')", "SELECT 編號, 代號 FROM 新表", "1,2330"},
        {"Key", "CREATE TABLE 新表(代號 nvarchar(10) PRIMARY KEY, 漲幅 real) INSERT INTO 新表 VALUES ('2330', 1)",
         "INSERT INTO 舊表 VALUES ('9999', 9)", "SELECT * FROM 新表", "2330,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table dropped first had the same declaration and rows of its own.
        std::string first = c.made;
        for (std::size_t at = first.find("新表"); at != std::string::npos; at = first.find("新表"))
            first.replace(at, std::string("新表").size(), "舊表");
        provider_->Execute(first);
        provider_->Execute(c.fill);
        MakeAndDrop("暫存");
        provider_->Execute("DROP TABLE 舊表");
        provider_->Execute(c.made);
        EXPECT_EQ(RowsOf(c.check), c.answer);
        EXPECT_EQ(RowsOf("SELECT name FROM sysobjects WHERE name IN ('舊表', '新表', '暫存')"), "新表");
        EXPECT_EQ(RowsOf("SELECT * FROM 舊表"), "Invalid object name '舊表'.");
        provider_->Execute("DROP TABLE 新表");
    }
}

TEST_F(KeptTables, MakingAndDroppingATableAgainCompilesNoStatementAgain) {
    const std::string read = "SELECT count(*) FROM 行情 WHERE 漲幅 > 1";
    // The first drop keeps the table (renaming it once); the next cycle compiles the catalogue's statements
    // against the database as it is since.
    MakeAndDrop("暫存一");
    MakeAndDrop("暫存二");
    // Kept from its second run on, the read runs in a snapshot of its own.
    for (int run = 0; run < 3; ++run) EXPECT_EQ(Scalar(*provider_, read), "2");
    const StatementTally before = Statements();
    for (const char* name : {"暫存三", "暫存四"}) {
        MakeAndDrop(name);
        EXPECT_EQ(Scalar(*provider_, read), "2");
    }
    EXPECT_EQ(Statements().reprepares, before.reprepares);
    EXPECT_EQ(Statements().prepares, before.prepares);
}

TEST_F(KeptTables, MakingAndDroppingATableAgainReadsTheFileSchemaTableNoMore) {
    MakeAndDrop("暫存甲");
    MakeAndDrop("暫存乙");
    StatementTally& tally = Statements();
    tally = {};
    tally.keep_texts = true;
    MakeAndDrop("暫存丙");
    const StatementTally again = tally;
    tally = {};
    EXPECT_FALSE(again.executed_texts.empty());
    for (const std::string& text : again.executed_texts)
        EXPECT_EQ(text.find("sqlite_master"), std::string::npos) << text;
}

// What the file's schema table lists is read again once another process changed it, and never kept from
// inside a transaction: a change rolled back leaves its schema version to the next change committed.
TEST_F(KeptTables, TablesAndIndexesAnotherProcessMakesAreSeenThoughTheSchemaWasListedBefore) {
    const std::string missing = "Invalid object name '未有'.";
    EXPECT_EQ(RowsOf("SELECT * FROM 未有"), missing);  // a look for a table the file does not hold lists it
    RunInOtherProcess("CREATE TABLE 外部甲(x int); INSERT INTO 外部甲 VALUES (5)");
    EXPECT_EQ(RowsOf("SELECT * FROM 外部甲"), "5");

    provider_->BeginTrans();
    provider_->Execute("SELECT 代號 INTO 結果 FROM 行情");
    EXPECT_EQ(RowsOf("SELECT * FROM 未有"), missing);  // listed inside the transaction, after its change
    provider_->RollbackTrans();
    RunInOtherProcess("CREATE TABLE 外部乙(x int); INSERT INTO 外部乙 VALUES (6)");
    EXPECT_EQ(RowsOf("SELECT * FROM 外部乙"), "6");
    EXPECT_EQ(RowsOf("SELECT 代號 INTO 外部乙 FROM 行情"),
              "There is already an object named '外部乙' in the database.");

    // A table another process gave an index is dropped, not kept for reuse with its index.
    provider_->Execute("SELECT 代號, 漲幅 INTO 表甲 FROM 行情");
    EXPECT_EQ(RowsOf("SELECT * FROM 未有"), missing);
    RunInOtherProcess("CREATE INDEX 表甲_代號 ON 表甲(代號)");
    provider_->Execute("DROP TABLE 表甲");
    EXPECT_EQ(FileTables("name = '表甲'"), "0");
    EXPECT_EQ(FileTables(kKeptNames), "0");
}

// The tables a connection's catalogue rows store tables in are kept with the file's data version: another
// process that takes a kept table over changes no schema, only rows, and the connection reads the names again
// rather than read the rows of another table under a dropped table's name.
TEST_F(KeptTables, TheStoredNamesAConnectionKeptAreReadAgainOnceAnotherProcessTakesTheirTableOver) {
    MakeAndDrop("暫存");
    provider_->Execute("SELECT 代號, 漲幅 INTO 甲 FROM 行情 WHERE 代號 = '2330'");
    EXPECT_EQ(RowsOf("SELECT 代號 FROM 甲"), "2330");
    const std::string schema = FileValue("PRAGMA schema_version");
    // 甲's storage is kept when the other process drops it, and 乙, of the same columns, takes it over.
    RunThroughEngineInOtherProcess("DROP TABLE 甲 SELECT 代號, 漲幅 INTO 乙 FROM 行情 WHERE 代號 = '1101'");
    ASSERT_EQ(FileValue("PRAGMA schema_version"), schema) << "乙 took 甲's storage over";
    EXPECT_EQ(RowsOf("SELECT 代號 FROM 甲"), "Invalid object name '甲'.");
    EXPECT_EQ(RowsOf("SELECT 代號 FROM 乙"), "1101");
}

// A table another program made is found under its name in any case of its letters, before and after the
// file's schema was listed, and a name of other letters finds none.
TEST_F(KeptTables, ATableAnotherProcessMadeIsFoundUnderItsNameInAnyCase) {
    EXPECT_EQ(RowsOf("SELECT * FROM 未有"), "Invalid object name '未有'.");  // lists the file's schema
    RunInOtherProcess("CREATE TABLE OutSide表(x int); INSERT INTO OutSide表 VALUES (7)");
    for (const char* name : {"OutSide表", "outside表", "OUTSIDE表"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RowsOf(std::string("SELECT x FROM ") + name), "7");
    }
    EXPECT_EQ(RowsOf("SELECT x FROM OutSide"), "Invalid object name 'OutSide'.");
    EXPECT_EQ(RowsOf("SELECT x INTO outSIDE表 FROM 行情"),
              "There is already an object named 'outSIDE表' in the database.");
}

// A table another process gave an index under another case of its name is dropped, not kept with the index.
TEST_F(KeptTables, ATableIndexedUnderAnotherCaseOfItsNameIsDroppedNotKept) {
    provider_->Execute("SELECT 代號, 漲幅 INTO Mixed表 FROM 行情");
    EXPECT_EQ(RowsOf("SELECT * FROM 未有"), "Invalid object name '未有'.");  // lists the file's schema
    RunInOtherProcess("CREATE INDEX 表_代號 ON MIXED表(代號)");
    provider_->Execute("DROP TABLE mixed表");
    EXPECT_EQ(FileTables("name = 'Mixed表' COLLATE NOCASE"), "0");
    EXPECT_EQ(FileTables(kKeptNames), "0");
}

TEST_F(KeptTables, AnotherConnectionReadsWritesAndDropsTheTableByItsName) {
    MakeAndDrop("暫存");
    provider_->Execute("SELECT 代號, 漲幅 INTO 結果 FROM 行情 WHERE 代號 = '2330'");
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    EXPECT_EQ(RowsOf(*other, "SELECT * FROM 結果"), "2330,1.5");
    other->Execute("INSERT INTO 結果 VALUES ('1101', 3)");
    EXPECT_EQ(RowsOf("SELECT 代號 FROM 結果 ORDER BY 代號"), "1101;2330");
    other->Execute("DROP TABLE 結果");
    EXPECT_EQ(RowsOf("SELECT * FROM 結果"), "Invalid object name '結果'.");
    EXPECT_EQ(RowsOf("SELECT count(*) FROM sysobjects WHERE name = '結果'"), "0");
    other->Close();
}

TEST_F(KeptTables, AViewReadsTheTableOfItsNameAndNeverAnotherTablesRows) {
    // A view over a table made again under its name reads the new table.
    provider_->Execute("CREATE TABLE 組合(代號 nvarchar(10), 漲幅 real) INSERT INTO 組合 VALUES ('2330', 1)");
    provider_->Execute("CREATE VIEW 組合檢視 AS SELECT 代號 FROM 組合");
    MakeAndDrop("暫存");
    provider_->Execute("DROP TABLE 組合");
    provider_->Execute("CREATE TABLE 組合(代號 nvarchar(10), 漲幅 real) INSERT INTO 組合 VALUES ('2317', 2)");
    EXPECT_EQ(RowsOf("SELECT * FROM 組合檢視"), "2317");
    // A view over a dropped table reads no table made later under another name.
    provider_->Execute("DROP VIEW 組合檢視");
    provider_->Execute("DROP TABLE 組合");
    MakeAndDrop("暫存");
    provider_->Execute("SELECT 代號, 漲幅 INTO 甲 FROM 行情 WHERE 代號 = '2330'");
    provider_->Execute("CREATE VIEW 甲檢視 AS SELECT 代號 FROM 甲");
    provider_->Execute("DROP TABLE 甲");
    provider_->Execute("SELECT 代號, 漲幅 INTO 乙 FROM 行情 WHERE 代號 = '1101'");
    EXPECT_NE(RowsOf("SELECT * FROM 甲檢視"), "1101");
}

// Whether a view reads a table is known again from an earlier look only while no view can have changed: a
// view made over a name after a table of that name took over a kept table, by this connection, by another
// process or past a rollback, makes the next table of that name keep a storage of its own that the view reads.
TEST_F(KeptTables, AViewMadeOverANameAfterItsTableTookOverAKeptTableReadsTheNextTableOfThatName) {
    const std::vector<std::string> view_made = {"CREATE TABLE 組合(代號 nvarchar(10))",
                                                "CREATE VIEW 組合檢視 AS SELECT 代號 FROM 組合", "DROP TABLE 組合"};
    std::vector<std::string> view_kept_past_rollback = view_made;
    view_kept_past_rollback.insert(view_kept_past_rollback.end() - 1, {"BEGIN TRANSACTION", "DROP VIEW 組合檢視",
                                                                       "DROP TABLE 組合", "ROLLBACK TRANSACTION"});
    struct Case {
        const char* name;
        std::vector<std::string> change;
        bool other_process;
    };
    const Case cases[] = {
        {"ThisConnection", view_made, false},
        {"OtherProcess", view_made, true},
        {"PastARollback", view_kept_past_rollback, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeAndDrop("暫存");
        // Taken over and given back twice: what the views read of its name and of its storage was looked at.
        for (const char* code : {"2330", "1101"}) {
            provider_->Execute(std::string("SELECT 代號, 漲幅 INTO 組合 FROM 行情 WHERE 代號 = '") + code + "'");
            provider_->Execute("DROP TABLE 組合");
        }
        if (c.other_process) {
            ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
                for (const std::string& batch : c.change) other->Execute(batch);
                other->Close();
                return true;
            }));
        } else {
            for (const std::string& batch : c.change) provider_->Execute(batch);
        }
        provider_->Execute("SELECT 代號, 漲幅 INTO 組合 FROM 行情 WHERE 代號 = '2317'");
        EXPECT_EQ(RowsOf("SELECT * FROM 組合檢視"), "2317");
        provider_->Execute("DROP VIEW 組合檢視");
        provider_->Execute("DROP TABLE 組合");
    }
}

// A table made while another table of the same columns holds the one kept table of those columns takes a
// storage of its own, whoever made the other: this connection (in a transaction of its caller or not), another
// connection of the process or another process; once both are dropped, the next table takes a kept one over.
TEST_F(KeptTables, ATableNeverTakesOverTheStorageOfATableThatHoldsItStill) {
    enum class Maker { ThisConnection, InATransaction, OtherConnection, OtherProcess };
    struct Case {
        const char* name;
        Maker maker;
        const char* column;  // the tables' first column, of their own for each case
    };
    const Case cases[] = {{"ThisConnection", Maker::ThisConnection, "欄一"},
                          {"InATransaction", Maker::InATransaction, "欄二"},
                          {"OtherConnection", Maker::OtherConnection, "欄三"},
                          {"OtherProcess", Maker::OtherProcess, "欄四"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto make = [&](const char* table, const char* code) {
            return std::string("SELECT 代號 AS [") + c.column + "], 漲幅 INTO " + table + " FROM 行情 WHERE 代號 = '" +
                   code + "'";
        };
        provider_->Execute(make("暫存", "2330"));
        provider_->Execute("DROP TABLE 暫存");
        const int kept_before = std::stoi(FileTables(kKeptNames));
        const std::string hold = make("甲", "2330");
        switch (c.maker) {
            case Maker::ThisConnection: provider_->Execute(hold); break;
            case Maker::InATransaction:
                provider_->BeginTrans();
                provider_->Execute(hold);
                provider_->CommitTrans();
                break;
            case Maker::OtherConnection: {
                auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
                other->Execute(hold);
                other->Close();
                break;
            }
            case Maker::OtherProcess:
                ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
                    other->Execute(hold);
                    other->Close();
                    return true;
                }));
                break;
        }
        EXPECT_EQ(FileTables("name = '甲'"), "0");
        provider_->Execute(make("乙", "1101"));
        EXPECT_EQ(FileTables("name = '乙'"), "1");
        provider_->Execute("INSERT INTO 乙 VALUES ('2317', -0.5)");
        EXPECT_EQ(RowsOf("SELECT * FROM 甲"), "2330,1.5");
        EXPECT_EQ(RowsOf("SELECT * FROM 乙"), "1101,3;2317,-0.5");
        provider_->Execute("DROP TABLE 甲");
        provider_->Execute("DROP TABLE 乙");
        EXPECT_EQ(FileTables(kKeptNames), std::to_string(kept_before + 1));
        provider_->Execute(make("丙", "2317"));
        EXPECT_EQ(FileTables("name = '丙'"), "0");
        EXPECT_EQ(RowsOf("SELECT * FROM 丙"), "2317,-0.5");
        provider_->Execute("DROP TABLE 丙");
    }
}

TEST_F(KeptTables, ATableMadeInATransactionRolledBackIsGoneAndItsPlaceServesAgain) {
    MakeAndDrop("暫存");
    provider_->BeginTrans();
    provider_->Execute("SELECT 代號, 漲幅 INTO 結果 FROM 行情 WHERE 代號 = '2330'");
    provider_->RollbackTrans();
    EXPECT_EQ(RowsOf("SELECT * FROM 結果"), "Invalid object name '結果'.");
    provider_->Execute("SELECT 代號, 漲幅 INTO 結果 FROM 行情 WHERE 代號 = '2317'");
    EXPECT_EQ(RowsOf("SELECT * FROM 結果"), "2317,-0.5");
}

// Once a table made took a kept table over, the connection keeps its catalogue's names: a name the catalogue
// does not hold is answered without reading the catalogue, and a table made under that name afterwards (by
// this connection, another connection of the process or another process) is found under it in any case of
// its letters, and made once only.
TEST_F(KeptTables, ANameTheCatalogueDoesNotHoldIsFoundOnceATableIsMadeUnderIt) {
    const std::string make = "SELECT 代號 INTO Scratch_A FROM 行情 WHERE 漲幅 > 0";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"this connection", [&] { provider_->Execute(make); }},
        {"another connection", [&] { OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))->Execute(make); }},
        {"another process",
         [&] {
             ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                 OpenEmbeddedProvider(ProviderSettings(home_, "Other"))->Execute(make);
                 return true;
             }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeAndDrop("暫存一");
        MakeAndDrop("暫存二");
        const std::uint64_t reads = Statements().object_reads;
        EXPECT_EQ(RowsOf("SELECT * FROM Scratch_A"), "Invalid object name 'Scratch_A'.");
        EXPECT_EQ(Statements().object_reads, reads);
        c.make();
        for (const char* name : {"Scratch_A", "SCRATCH_a", "scratch_a"})
            EXPECT_EQ(RowsOf(std::string("SELECT count(*) FROM ") + name), "2") << name;
        EXPECT_EQ(RowsOf("SELECT 代號 INTO SCRATCH_A FROM 行情"),
                  "There is already an object named 'SCRATCH_A' in the database.");
        provider_->Execute("DROP TABLE scratch_A");
        EXPECT_EQ(RowsOf("SELECT * FROM Scratch_A"), "Invalid object name 'Scratch_A'.");
    }
}

// An existence test of a name in sysobjects answers as names compare in the engine's collation (letter case,
// width and the Kelvin sign not counted, trailing blanks trimmed), whether this connection, another
// connection or another process made the table, and answers as the statement over sysobjects does. A name
// of printable ASCII and ideographs that the connection's kept names of the catalogue do not hold, while every
// name they hold is of those characters too, is answered without running a statement.
TEST_F(KeptTables, AnExistenceTestOfANameAnswersAsTheCollationComparesNames) {
    struct Name {
        const char* made;
        const char* asked;
        bool listed;
    };
    const Name names[] = {
        {"Plain_A", "plain_a", true},   {"Plain_A", "Plain_B", false},    {"Plain_A", "Plain_A  ", true},
        {"Blank_A  ", "BLANK_A", true}, {"ＷＩＤＥ", "Wide", true},       {"Wide_B", "ｗｉｄｅ_b", true},
        {"Kelvin", "kelvin", true},     {"Caſe", "CAſE", true},           {"暫存甲", "暫存甲", true},
        {"暫存甲", "暫存乙", false},    {"混合Mixed", "混合mIXED", true},
    };
    const auto make = [](const std::string& name) {
        return "SELECT 代號 INTO [" + name + "] FROM 行情 WHERE 漲幅 > 0";
    };
    struct Maker {
        const char* who;
        std::function<void(const std::string&)> make;
    };
    const Maker makers[] = {
        {"this connection", [&](const std::string& name) { provider_->Execute(make(name)); }},
        {"another connection",
         [&](const std::string& name) {
             OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))->Execute(make(name));
         }},
        {"another process",
         [&](const std::string& name) {
             ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                 OpenEmbeddedProvider(ProviderSettings(home_, "Other"))->Execute(make(name));
                 return true;
             }));
         }},
    };
    const auto test = [&](const std::string& name) {
        return RowsOf("IF EXISTS (SELECT * FROM sysobjects WHERE name = N'" + name +
                      "') SELECT 'yes' ELSE SELECT 'no'");
    };
    const auto count = [&](const std::string& name) {
        return RowsOf("SELECT count(*) FROM sysobjects WHERE name = N'" + name + "'");
    };
    for (const Maker& maker : makers)
        for (const Name& name : names) {
            SCOPED_TRACE(std::string(maker.who) + ": " + name.made + " asked as " + name.asked);
            MakeAndDrop("暫存一");
            EXPECT_EQ(test(name.asked), "no");
            maker.make(name.made);
            MakeAndDrop("暫存一");  // the connection's kept names of the catalogue hold the name made
            EXPECT_EQ(test(name.asked), name.listed ? "yes" : "no");
            EXPECT_EQ(count(name.asked), name.listed ? "1" : "0");
            provider_->Execute("DROP TABLE [" + std::string(name.made) + "]");
            EXPECT_EQ(test(name.asked), "no");
        }
}

// A name of printable ASCII the catalogue does not hold is answered without a statement over sysobjects, once
// the connection keeps the catalogue's names; a name of other characters runs it.
TEST_F(KeptTables, AnExistenceTestOfAPlainNameTheCatalogueDoesNotHoldRunsNoStatement) {
    MakeAndDrop("暫存一");
    MakeAndDrop("暫存一");
    Statements().keep_texts = true;
    const auto reads_sysobjects = [&](const std::string& name) {
        Statements().executed_texts.clear();
        EXPECT_EQ(
            RowsOf("IF EXISTS (SELECT * FROM sysobjects WHERE name = N'" + name + "') SELECT 'yes' ELSE SELECT 'no'"),
            "no");
        bool read = false;
        for (const std::string& text : Statements().executed_texts)
            read = read || text.find("sysobjects") != std::string::npos;
        return read;
    };
    EXPECT_FALSE(reads_sysobjects("Absent_Name"));
    EXPECT_FALSE(reads_sysobjects("不在表"));
    EXPECT_TRUE(reads_sysobjects("Absent_Name "));
    EXPECT_TRUE(reads_sysobjects("ａbsent"));
    Statements().keep_texts = false;
    Statements().executed_texts.clear();
}

// A table the connection found under the name asked is listed without a statement over sysobjects while it
// stands as found; dropped since by this connection, another one or another process, it is listed no more.
TEST_F(KeptTables, AnExistenceTestOfATableTheConnectionFoundAnswersAsTheTableStandsNow) {
    const auto test = [&] {
        return RowsOf("IF EXISTS (SELECT * FROM sysobjects WHERE name = N'暫存甲') SELECT 'yes' ELSE SELECT 'no'");
    };
    const std::function<void()> droppers[] = {
        [&] { provider_->Execute("DROP TABLE 暫存甲"); },
        [&] { OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))->Execute("DROP TABLE 暫存甲"); },
        [&] {
            ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                OpenEmbeddedProvider(ProviderSettings(home_, "Other"))->Execute("DROP TABLE 暫存甲");
                return true;
            }));
        },
    };
    for (std::size_t i = 0; i < std::size(droppers); ++i) {
        SCOPED_TRACE("dropper " + std::to_string(i));
        provider_->Execute("SELECT 代號 INTO 暫存甲 FROM 行情 WHERE 漲幅 > 0");
        EXPECT_EQ(RowsOf("SELECT count(*) FROM 暫存甲"), "2");
        Statements().keep_texts = true;
        Statements().executed_texts.clear();
        EXPECT_EQ(test(), "yes");
        for (const std::string& text : Statements().executed_texts)
            EXPECT_EQ(text.find("sysobjects"), std::string::npos) << text;
        Statements().keep_texts = false;
        droppers[i]();
        EXPECT_EQ(test(), "no");
    }
    Statements().executed_texts.clear();
}

// A table kept for the first time keeps its columns as they were declared, whatever its name: the next table of
// those columns, stored in it, compares its text as the engine's collation does (case aside), refuses a NULL
// where its column is NOT NULL, and holds none of the dropped table's rows.
TEST_F(KeptTables, ATableKeptForTheFirstTimeKeepsItsColumnsAsDeclared) {
    const char* const names[] = {"[舊表]", "[舊(表)]", "[舊\"表]", "[舊 表]"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        provider_->Execute(std::string("CREATE TABLE ") + name +
                           "(代號 nvarchar(10) NOT NULL, 漲幅 real) INSERT INTO " + name + " VALUES ('9999', 9)");
        provider_->Execute(std::string("DROP TABLE ") + name);
        provider_->Execute(
            "CREATE TABLE 新表(代號 nvarchar(10) NOT NULL, 漲幅 real) INSERT INTO 新表 VALUES ('abc', 1)");
        EXPECT_EQ(FileTables("name = '新表'"), "0");
        EXPECT_EQ(RowsOf("SELECT 漲幅 FROM 新表 WHERE 代號 = 'ABC'"), "1");
        EXPECT_NE(RowsOf("INSERT INTO 新表(漲幅) VALUES (2)"), "");
        EXPECT_EQ(RowsOf("SELECT count(*) FROM 新表"), "1");
        provider_->Execute("DROP TABLE 新表");
    }
}

TEST_F(KeptTables, TheFileKeepsFewerTablesThanWereDropped) {
    constexpr int kDropped = 40;
    for (int i = 0; i < kDropped; ++i) {
        const std::string column = "[值" + std::to_string(i) + "]";
        provider_->Execute("SELECT 代號 AS " + column + " INTO 暫存 FROM 行情");
        provider_->Execute("DROP TABLE 暫存");
    }
    const std::string kept = FileTables(kKeptNames);
    EXPECT_LT(std::stoi(kept), kDropped);
    EXPECT_EQ(FileTables("name = '暫存'"), "0");
    // A kept table dropped takes its row with it.
    EXPECT_EQ(KeptRows(), kept);
    EXPECT_EQ(KeptRows("NOT EXISTS (SELECT 1 FROM sqlite_master AS m WHERE m.name = tsql_objects.name)"), "0");
}

TEST_F(KeptTables, TheRowKeptWithAKeptTableIsNoObject) {
    MakeAndDrop("暫存");
    ASSERT_EQ(KeptRows(), "1");
    const std::string kept = FileValue("SELECT name FROM tsql_objects WHERE xtype = 'kept'");
    const std::string id = FileValue("SELECT id FROM tsql_objects WHERE xtype = 'kept'");
    EXPECT_EQ(RowsOf("SELECT count(*) FROM sysobjects WHERE name = '" + kept + "' OR xtype NOT IN ('U', 'V')"), "0");
    EXPECT_EQ(RowsOf("if exists(SELECT * FROM sysobjects WHERE name = '" + kept + "') SELECT 1 ELSE SELECT 0"), "0");
    EXPECT_EQ(RowsOf("SELECT count(*) FROM sysobjects WHERE name LIKE 'tsql%'"), "0");
    EXPECT_EQ(RowsOf("SELECT OBJECT_ID('" + kept + "'), OBJECTPROPERTY(" + id + ", 'IsTable'), COL_LENGTH('" + kept +
                     "', '代號')"),
              "NULL,NULL,NULL");
    EXPECT_EQ(RowsOf("SELECT * FROM [" + kept + "]"), "Invalid object name '" + kept + "'.");
}

TEST_F(KeptTables, ATableTakingOverAKeptTableIsRecordedWithItsOwnColumns) {
    provider_->Execute("CREATE TABLE 甲(代號 nvarchar(10), 漲幅 real) DROP TABLE 甲");
    // Declared alike in the file (text and real), recorded apart.
    provider_->Execute("CREATE TABLE 乙(代號 varchar(30), 漲幅 real)");
    EXPECT_EQ(KeptRows(), "0");
    EXPECT_EQ(FileTables(kKeptNames), "1");
    EXPECT_EQ(RowsOf("SELECT COL_LENGTH('乙', '代號'), COL_LENGTH('乙', '漲幅')"), "30,4");
    EXPECT_EQ(RowsOf("SELECT name FROM sysobjects WHERE name IN ('甲', '乙')"), "乙");
    provider_->Execute("DROP TABLE 乙");
    provider_->Execute("CREATE TABLE 丙(代號 nvarchar(10), 漲幅 real)");
    EXPECT_EQ(RowsOf("SELECT COL_LENGTH('丙', '代號')"), "20");
}

TEST_F(KeptTables, ATableTakingOverAKeptTableAnotherConnectionRecordedAnewIsRecordedWithItsOwnColumns) {
    for (int round = 0; round < 2; ++round)
        provider_->Execute("CREATE TABLE 甲(代號 nvarchar(10), 漲幅 real) DROP TABLE 甲");
    // Between this connection's drop and its next table of those columns, another connection takes the kept
    // table over under other recorded columns (declared alike in the file) and drops it again.
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    other->Execute("CREATE TABLE 乙(代號 varchar(30), 漲幅 real) DROP TABLE 乙");
    other->Close();
    ASSERT_EQ(KeptRows(), "1");
    provider_->Execute("CREATE TABLE 丙(代號 nvarchar(10), 漲幅 real)");
    EXPECT_EQ(KeptRows(), "0");
    EXPECT_EQ(RowsOf("SELECT COL_LENGTH('丙', '代號'), COL_LENGTH('丙', '漲幅')"), "20,4");
}

TEST_F(KeptTables, ATableAnotherConnectionDroppedSinceThisOneMadeItIsNotDroppedAgainNorWhatTookItsPlace) {
    for (int round = 0; round < 2; ++round)
        provider_->Execute("CREATE TABLE 甲(代號 nvarchar(10), 漲幅 real) DROP TABLE 甲");
    provider_->Execute("CREATE TABLE 甲(代號 nvarchar(10), 漲幅 real)");
    // Another connection drops it, and a table of its columns takes its storage and its catalogue row over.
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    other->Execute("DROP TABLE 甲 CREATE TABLE 乙(代號 nvarchar(10), 漲幅 real) INSERT INTO 乙 VALUES ('2330', 1)");
    other->Close();
    EXPECT_EQ(RowsOf("DROP TABLE 甲"),
              "Cannot drop the table '甲', because it does not exist or you do not have permission.");
    EXPECT_EQ(RowsOf("SELECT * FROM 乙"), "2330,1");
    EXPECT_EQ(RowsOf("SELECT name FROM sysobjects WHERE name IN ('甲', '乙')"), "乙");
}

TEST_F(KeptTables, TemporaryTablesKeepTheirRowsInTheConnectionsOwnCatalogueAlike) {
    provider_->Execute("CREATE TABLE #甲(代號 nvarchar(10), 漲幅 real) DROP TABLE #甲");
    EXPECT_EQ(RowsOf("SELECT count(*) FROM tempdb..sysobjects"), "0");
    EXPECT_EQ(RowsOf("SELECT OBJECT_ID('tempdb..#甲')"), "NULL");
    provider_->Execute("CREATE TABLE #乙(代號 varchar(30), 漲幅 real) INSERT INTO #乙 VALUES ('2330', 1)");
    EXPECT_EQ(RowsOf("SELECT count(*) FROM tempdb..sysobjects WHERE xtype <> 'U'"), "0");
    EXPECT_EQ(RowsOf("SELECT COL_LENGTH('tempdb..#乙', '代號'), 代號 FROM #乙"), "30,2330");
}

TEST_F(KeptTables, MakingAndDroppingATableAgainWritesNoColumnsOfTheCatalogue) {
    const std::string counter = "SELECT changes FROM tsql_changes WHERE name = 'tsql_columns'";
    MakeAndDrop("暫存");
    const std::string before = FileValue(counter);
    MakeAndDrop("暫存二");
    MakeAndDrop("暫存");
    EXPECT_EQ(FileValue(counter), before);
    EXPECT_EQ(RowsOf("SELECT count(*) FROM sysobjects WHERE name LIKE '暫存%'"), "0");
}

TEST_F(KeptTables, ARowLeftWithAKeptTableByAnotherBuildGivesWayToTheTableDroppedIntoIt) {
    MakeAndDrop("暫存");
    const std::string kept = FileValue("SELECT name FROM tsql_objects WHERE xtype = 'kept'");
    // A build that knew no rows of kept tables took the kept table over and left its row where it was.
    provider_->Execute("SELECT 代號, 漲幅 INTO 暫存 FROM 行情 WHERE 漲幅 > 0");
    RunInOtherProcess("INSERT INTO tsql_objects(name, xtype, emitted) VALUES ('" + kept + "', 'kept', '" + kept + "')");
    provider_->Execute("DROP TABLE 暫存");
    EXPECT_EQ(KeptRows(), "1");
    EXPECT_EQ(FileValue("SELECT count(*) FROM tsql_columns WHERE object_id NOT IN (SELECT id FROM tsql_objects)"), "0");
    provider_->Execute("SELECT 代號, 漲幅 INTO 暫存 FROM 行情 WHERE 漲幅 < 0");
    EXPECT_EQ(RowsOf("SELECT * FROM 暫存"), "2317,-0.5");
}

TEST_F(KeptTables, ProcessesMakingAndDroppingTablesOfOneShapeTogetherReadTheirOwnRowsAndLeaveTheCatalogueWhole) {
    // Tables of the same columns, each under a name of its own and holding rows of its own process, made and
    // dropped again and again by three processes at once.
    const auto cycles = [this](const std::string& tag, const std::string& code) {
        auto provider = OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"));
        bool right = true;
        for (int i = 0; i < 40 && right; ++i) {
            const std::string name = "暫存" + tag + std::to_string(i);
            provider->Execute("SELECT 代號, 漲幅 INTO [" + name + "] FROM 行情 WHERE 代號 = '" + code + "'");
            right = RowsOf(*provider, "SELECT 代號 FROM [" + name + "]") == code;
            provider->Execute("if exists(SELECT * FROM sysobjects WHERE name = '" + name + "') drop table [" + name +
                              "]");
        }
        provider->Close();
        return right;
    };
    std::vector<pid_t> children;
    for (const std::string code : {"2317", "1101"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool right = false;
            try {
                right = cycles("子" + code, code);
            } catch (...) {
            }
            ::_exit(right ? 0 : 1);
        }
        children.push_back(child);
    }
    EXPECT_TRUE(cycles("父", "2330"));
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(FileValue("SELECT count(*) FROM tsql_objects WHERE name LIKE '暫存%'"), "0");
    EXPECT_EQ(KeptRows(), FileTables(kKeptNames));
    EXPECT_EQ(KeptRows("NOT EXISTS (SELECT 1 FROM sqlite_master AS m WHERE m.name = tsql_objects.name)"), "0");
    EXPECT_EQ(FileValue("SELECT count(*) FROM tsql_columns WHERE object_id NOT IN (SELECT id FROM tsql_objects)"), "0");
    EXPECT_EQ(RowsOf("SELECT count(*) FROM sysobjects WHERE name LIKE '暫存%'"), "0");
}

TEST_F(KeptTables, AViewOfSysobjectsStoredByAnEarlierBuildListsObjectsOnly) {
    provider_->Execute("CREATE VIEW 物件 AS SELECT name, xtype FROM sysobjects");
    // Its SELECT as a build before rows were kept with kept tables stored it.
    RunInOtherProcess(
        "UPDATE tsql_objects SET emitted = replace(emitted, ' WHERE xtype <> ''kept''', '') WHERE name = "
        "'物件'");
    ASSERT_EQ(FileValue("SELECT instr(emitted, 'kept') FROM tsql_objects WHERE name = '物件'"), "0");
    MakeAndDrop("暫存");
    ASSERT_EQ(KeptRows(), "1");
    auto fresh = OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"));
    EXPECT_EQ(RowsOf(*fresh, "SELECT count(*) FROM 物件 WHERE xtype NOT IN ('U', 'V')"), "0");
    EXPECT_EQ(RowsOf(*fresh, "SELECT count(*) FROM 物件 WHERE name = '行情'"), "1");
    fresh->Close();
}

}  // namespace
}  // namespace qv::sqlite
