// The runtime's session as the interpreter uses it: tables with keys and IDENTITY columns, views
// over other databases, system objects, transactions, errors worded as the server words them.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ado/provider.h"
#include "platform/sqlite/database_files.h"
#include "platform/sqlite/session.h"
#include "qvlink/variant.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"

namespace qv::sqlite {
namespace {

using testing::OptionsIn;
using testing::Rows;
using tsql::TableColumn;
using tsql::TableSchema;
using tsql::TypeKind;

TableColumn Column(std::string name, TypeKind kind, int length = 0, int key = 0) {
    TableColumn c;
    c.name = std::move(name);
    c.type.kind = kind;
    c.type.length = length;
    c.key_ordinal = key;
    c.nullable = key == 0;
    return c;
}

TableSchema Stocks(std::string database = "") {
    TableSchema t;
    t.database = std::move(database);
    t.name = "Stocks";
    t.key_name = "PK_Stocks";
    TableColumn id = Column("id", TypeKind::Int);
    id.identity = true;
    id.identity_seed = 100;
    t.columns = {id, Column("代號", TypeKind::NVarChar, 20, 1), Column("price", TypeKind::Real),
                 Column("day", TypeKind::DateTime)};
    return t;
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ado::ProviderError& e) {
        return e.what();
    }
    return "no error";
}

class RuntimeSession : public ::testing::Test {
protected:
    qv::testing::TempHome home_;
    SqliteConnection connection_{OptionsIn(home_)};
    EmbeddedSession session_{connection_};

    ado::ResultSet Query(const std::string& sql, std::vector<ado::ColumnInfo> columns,
                         const std::vector<vb::Variant>& params = {}) {
        return session_.Execute(sql, params, &columns);
    }
    long Change(const std::string& sql, const std::vector<vb::Variant>& params = {}) {
        return session_.Execute(sql, params, nullptr).records_affected;
    }
};

TEST_F(RuntimeSession, TablesKeepTheirDeclarationAndFillIdentityColumnsFromTheSeed) {
    session_.CreateTable(Stocks());
    auto found = session_.FindObject("", "STOCKS");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Stocks");
    EXPECT_EQ(found->database, "Northwind");
    EXPECT_EQ(found->sql_name, "\"northwind\".\"Stocks\"");
    EXPECT_EQ(found->key_name, "PK_Stocks");
    ASSERT_EQ(found->columns.size(), 4u);
    EXPECT_TRUE(found->columns[0].identity);
    EXPECT_EQ(found->columns[0].identity_seed, 100);
    EXPECT_EQ(found->columns[1].name, "代號");
    EXPECT_EQ(found->columns[1].type, (tsql::SqlType{TypeKind::NVarChar, 20}));
    EXPECT_EQ(found->columns[1].key_ordinal, 1);
    EXPECT_EQ(found->columns[2].type.kind, TypeKind::Real);

    EXPECT_TRUE(session_.LastIdentity().IsNull());
    EXPECT_EQ(Change("INSERT INTO \"northwind\".\"Stocks\"(\"代號\", price) VALUES (?1, ?2), (?3, ?4)",
                     {vb::Variant("2330"), vb::Variant(1.5), vb::Variant("2317"), vb::Variant(2.25)}),
              2);
    EXPECT_EQ(session_.LastIdentity(), vb::Variant(std::int32_t{101}));
    EXPECT_EQ(Rows(connection_, "SELECT id, \"代號\" FROM northwind.Stocks ORDER BY id"), "100 | 2330\n101 | 2317");
    EXPECT_EQ(Rows(connection_, "SELECT tsql_scope_identity()"), "101");

    // An insert into a table without an IDENTITY column leaves @@IDENTITY NULL.
    TableSchema plain;
    plain.name = "Plain";
    plain.columns = {Column("n", TypeKind::Int)};
    session_.CreateTable(plain);
    Change("INSERT INTO northwind.Plain VALUES (1)");
    EXPECT_TRUE(session_.LastIdentity().IsNull());
}

TEST_F(RuntimeSession, RowsComeBackAsVariantsOfTheirAdoTypes) {
    session_.CreateTable(Stocks());
    Change(
        "INSERT INTO northwind.Stocks(\"代號\", price, day) VALUES ('2330', 0.1, '2024-01-05 13:04:05.000'), "
        "('2317', NULL, NULL)");
    std::vector<ado::ColumnInfo> columns(4);
    columns[0].type = ado::adInteger;
    columns[1].type = ado::adVarWChar;
    columns[2].type = ado::adSingle;
    columns[3].type = ado::adDBTimeStamp;
    const ado::ResultSet result =
        Query("SELECT id, \"代號\", price, day FROM northwind.Stocks WHERE price > ?1 ORDER BY id", columns,
              {vb::Variant(0.0)});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_TRUE(result.has_rows);
    EXPECT_EQ(result.rows[0][0], vb::Variant(std::int32_t{100}));
    EXPECT_EQ(result.rows[0][1], vb::Variant("2330"));
    EXPECT_EQ(result.rows[0][2], vb::Variant(0.1f));
    ASSERT_EQ(result.rows[0][3].Type(), vb::VarType::Date);
    EXPECT_NEAR(result.rows[0][3].Double(), 45296.0 + (13 * 3600 + 4 * 60 + 5) / 86400.0, 1e-9);

    const ado::ResultSet nulls =
        Query("SELECT price, day FROM northwind.Stocks WHERE price IS NULL", {columns[2], columns[3]});
    ASSERT_EQ(nulls.rows.size(), 1u);
    EXPECT_TRUE(nulls.rows[0][0].IsNull());
    EXPECT_TRUE(nulls.rows[0][1].IsNull());

    const ado::ResultSet none = Query("SELECT id FROM northwind.Stocks WHERE 0", {columns[0]});
    EXPECT_TRUE(none.has_rows);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(none.columns[0].type, ado::adInteger);
}

TEST_F(RuntimeSession, KeysRefuseDuplicatesInTheServerWords) {
    session_.CreateTable(Stocks());
    Change("INSERT INTO northwind.Stocks(\"代號\") VALUES ('2330')");
    EXPECT_EQ(ErrorOf([&] { Change("INSERT INTO northwind.Stocks(\"代號\") VALUES ('2330')"); }),
              "Violation of PRIMARY KEY constraint 'PK_Stocks'. Cannot insert duplicate key in object 'dbo.Stocks'. "
              "The duplicate key value is (2330).");
    EXPECT_EQ(ErrorOf([&] { session_.CreateTable(Stocks()); }),
              "There is already an object named 'Stocks' in the database.");
    EXPECT_EQ(ErrorOf([&] { Change("SELECT missing_column FROM northwind.Stocks"); }),
              "Invalid column name 'missing_column'.");
    EXPECT_EQ(ErrorOf([&] { Change("SELECT * FROM northwind.Missing"); }), "Invalid object name 'Missing'.");
    EXPECT_EQ(ErrorOf([&] { Change("DELETE FROM northwind.Stocks; DROP TABLE northwind.Stocks"); }),
              "The embedded engine runs one statement per call; the text holds more than one.");
    EXPECT_EQ(Rows(connection_, "SELECT count(*) FROM northwind.Stocks"), "1");
}

TEST_F(RuntimeSession, SqliteFailuresReachTheCallerInTheServerWords) {
    session_.CreateTable(Stocks());
    session_.CreateTable(Stocks("D06"));
    const struct {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT s.missing FROM northwind.Stocks AS s", "The multi-part identifier \"s.missing\" could not be bound."},
        {"SELECT price FROM northwind.Stocks, d06.Stocks", "Ambiguous column name 'price'."},
        {"SELECT no_such_function(1)", "'no_such_function' is not a recognized built-in function name."},
        {"SELECT FROM WHERE", "Incorrect syntax near 'FROM'."},
        {"INSERT INTO northwind.Stocks(price) VALUES (1)",
         "Cannot insert the value NULL into column '代號', table 'Northwind.dbo.Stocks'; column does not allow nulls. "
         "INSERT fails."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { Change(c.sql); }), c.message) << c.sql;
}

TEST_F(RuntimeSession, PrimaryKeysAndIndexesAddedLaterWorkLikeDeclaredOnes) {
    TableSchema day;
    day.name = "DayTable";
    day.columns = {Column("日期", TypeKind::NVarChar, 8), Column("代號", TypeKind::NVarChar, 20)};
    day.columns[0].nullable = day.columns[1].nullable = false;
    session_.CreateTable(day);
    session_.AddPrimaryKey("", "daytable", "PK_DayTable", {{"日期", true}, {"代號", false}});
    session_.CreateIndex("", "DayTable", "IX_DayTable", {{"代號", false}}, false);
    EXPECT_EQ(ErrorOf([&] {
                  session_.AddPrimaryKey("", "DayTable", "PK2", {{"代號", false}});
              }),
              "Table 'DayTable' already has a primary key defined on it.");
    auto found = session_.FindObject("", "DayTable");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->key_name, "PK_DayTable");
    EXPECT_EQ(found->columns[0].key_ordinal, 1);
    EXPECT_TRUE(found->columns[0].key_descending);
    EXPECT_EQ(found->columns[1].key_ordinal, 2);
    Change("INSERT INTO northwind.DayTable VALUES ('20240105', '2330')");
    EXPECT_EQ(
        ErrorOf([&] { Change("INSERT INTO northwind.DayTable VALUES ('20240105', '2330')"); }),
        "Violation of PRIMARY KEY constraint 'PK_DayTable'. Cannot insert duplicate key in object 'dbo.DayTable'. "
        "The duplicate key value is (20240105, 2330).");
    session_.DropObject("", "IX_DayTable", tsql::ObjectKind::Index, "DayTable");
    EXPECT_EQ(ErrorOf([&] { session_.DropObject("", "IX_DayTable", tsql::ObjectKind::Index, "DayTable"); }),
              "Cannot drop the index 'DayTable.IX_DayTable', because it does not exist or you do not have permission.");
}

TEST_F(RuntimeSession, ViewsInOneDatabaseReadAnotherAndReachEveryConnection) {
    session_.CreateTable(Stocks("D06"));
    Change("INSERT INTO d06.Stocks(\"代號\") VALUES ('2330'), ('2317')");
    TableColumn code = Column("代號", TypeKind::NVarChar, 20);
    session_.CreateView("", "View_A020", "SELECT [代號] FROM D06.dbo.Stocks", "SELECT \"代號\" FROM \"d06\".\"Stocks\"",
                        {code});
    auto view = session_.FindObject("Northwind", "view_a020");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->kind, tsql::ObjectKind::View);
    EXPECT_EQ(view->view_definition, "SELECT [代號] FROM D06.dbo.Stocks");
    EXPECT_EQ(Rows(connection_, "SELECT * FROM " + view->sql_name + " ORDER BY 1"), "2317\n2330");

    SqliteConnection other_connection(OptionsIn(home_));
    EmbeddedSession other(other_connection);
    auto seen = other.FindObject("", "View_A020");
    ASSERT_TRUE(seen);
    EXPECT_EQ(Rows(other_connection, "SELECT count(*) FROM " + seen->sql_name), "2");

    // A view dropped and made again by one connection runs its new SELECT on the other.
    session_.DropObject("", "View_A020", tsql::ObjectKind::View, "");
    EXPECT_FALSE(session_.FindObject("", "View_A020"));
    session_.CreateView("", "View_A020", "SELECT 1 AS one", "SELECT 1 AS one", {Column("one", TypeKind::Int)});
    seen = other.FindObject("", "View_A020");
    ASSERT_TRUE(seen);
    EXPECT_EQ(Rows(other_connection, "SELECT * FROM " + seen->sql_name), "1");
    EXPECT_EQ(ErrorOf([&] { session_.DropObject("", "Nothing", tsql::ObjectKind::View, ""); }),
              "Cannot drop the view 'Nothing', because it does not exist or you do not have permission.");
}

// A name looked up and found missing is looked up again once a table of that name may exist: made by this
// session (asked in another letter case), by another connection, by another process through the engine or
// through a plain SQLite handle; one made in a transaction rolled back stays missing.
TEST_F(RuntimeSession, ANameFoundMissingIsFoundOnceATableOfItIsMade) {
    const auto made_by_engine = [](EmbeddedSession& session, const char* name = "新表") {
        TableSchema table;
        table.name = name;
        table.columns = {Column("代號", TypeKind::NVarChar, 10)};
        session.CreateTable(table);
    };
    struct Case {
        const char* name;
        const char* asked;  // the name asked for, in the letter case of the case
        std::function<void()> make;
        bool found;
    };
    const Case cases[] = {
        {"ThisSession", "FRESH_TABLE", [&] { made_by_engine(session_, "Fresh_Table"); }, true},
        {"AnotherConnection", "新表",
         [&] {
             SqliteConnection other_connection(OptionsIn(home_));
             EmbeddedSession other(other_connection);
             made_by_engine(other);
         },
         true},
        {"AnotherProcess", "新表",
         [&] {
             ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
                 SqliteConnection other_connection(OptionsIn(home_));
                 EmbeddedSession other(other_connection);
                 made_by_engine(other);
                 return true;
             }));
         },
         true},
        {"AnotherProgram", "外部表",
         [&] {
             ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(home_.path() / "database" / "northwind.db",
                                                           "CREATE TABLE 外部表(x int)"));
         },
         true},
        {"RolledBack", "新表",
         [&] {
             session_.BeginTransaction();
             made_by_engine(session_);
             session_.RollbackTransaction();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asked twice before: the second answer may be the one kept from the first.
        for (int look = 0; look < 2; ++look) EXPECT_FALSE(session_.FindObject("", c.asked));
        c.make();
        const auto found = session_.FindObject("", c.asked);
        EXPECT_EQ(found != nullptr, c.found);
        if (found) {
            EXPECT_EQ(found->kind, tsql::ObjectKind::Table);
            session_.DropObject("", c.asked, tsql::ObjectKind::Table, "");
        }
    }
}

// A run of look-ups only answers as the file was at its first look-up; a table another connection makes
// meanwhile is found by the look-ups after the run, and so is a table it makes under a name first asked
// within the run after that commit.
TEST_F(RuntimeSession, LookUpsOnlyAnswerAsAtTheirFirstAndSeeAnotherConnectionsChangeAfter) {
    SqliteConnection other_connection(OptionsIn(home_));
    EmbeddedSession other(other_connection);
    const auto make = [&](const char* name) {
        TableSchema table;
        table.name = name;
        table.columns = {Column("代號", TypeKind::NVarChar, 10)};
        other.CreateTable(table);
    };
    EXPECT_FALSE(session_.FindObject("", "先問"));
    session_.BeginLookupsOnly();
    EXPECT_FALSE(session_.FindObject("", "先問"));
    make("先問");
    make("後問");
    EXPECT_FALSE(session_.FindObject("", "先問"));
    EXPECT_TRUE(session_.FindObject("", "後問"));
    session_.EndLookupsOnly();
    EXPECT_TRUE(session_.FindObject("", "先問"));
    EXPECT_TRUE(session_.FindObject("", "後問"));
    other.DropObject("", "後問", tsql::ObjectKind::Table, "");
    EXPECT_FALSE(session_.FindObject("", "後問"));
}

TEST_F(RuntimeSession, SystemObjectsListUserTablesAndOpenConnections) {
    session_.CreateTable(Stocks());
    session_.CreateView("", "V", "SELECT 1 AS one", "SELECT 1 AS one", {Column("one", TypeKind::Int)});
    auto sysobjects = session_.FindObject("", "sysobjects");
    ASSERT_TRUE(sysobjects);
    EXPECT_EQ(Rows(connection_, "SELECT name, xtype FROM " + sysobjects->sql_name + " ORDER BY name"),
              "Stocks | U\nV | V");
    EXPECT_EQ(Rows(connection_,
                   "SELECT tsql_objectproperty(tsql_object_id('[dbo].[Stocks]'), 'IsUserTable'), "
                   "tsql_objectproperty(tsql_object_id('dbo.V'), 'IsUserTable'), "
                   "tsql_objectproperty(tsql_object_id('V'), 'IsView'), "
                   "tsql_object_id('[dbo].[Nothing]'), tsql_object_id('D06..Stocks')"),
              "1 | 0 | 1 | NULL | NULL");
    EXPECT_TRUE(session_.HasDatabase("d06"));
    EXPECT_TRUE(session_.HasDatabase("MASTER"));
    EXPECT_FALSE(session_.HasDatabase("pubs"));
    EXPECT_FALSE(session_.FindObject("pubs", "Stocks"));
    EXPECT_EQ(ErrorOf([&] { session_.CreateTable(Stocks("pubs")); }),
              "Database 'pubs' does not exist. Make sure that the name is entered correctly.");
}

TEST_F(RuntimeSession, TransactionsNestAndRollBackEverything) {
    session_.CreateTable(Stocks());
    session_.BeginTransaction();
    session_.BeginTransaction();
    EXPECT_TRUE(session_.InTransaction());
    Change("INSERT INTO northwind.Stocks(\"代號\") VALUES ('2330')");
    session_.CommitTransaction();
    EXPECT_TRUE(session_.InTransaction());
    session_.RollbackTransaction();
    EXPECT_FALSE(session_.InTransaction());
    EXPECT_EQ(Rows(connection_, "SELECT count(*) FROM northwind.Stocks"), "0");
    EXPECT_EQ(ErrorOf([&] { session_.CommitTransaction(); }),
              "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    EXPECT_EQ(ErrorOf([&] { session_.RollbackTransaction(); }),
              "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
}

TEST_F(RuntimeSession, ManyDistinctStatementsNeverEvictOneStillRunning) {
    // Every text the system sends is a statement of its own; the cache must drop old ones without
    // touching those the catalogue is in the middle of using.
    ado::ColumnInfo number;
    number.type = ado::adInteger;
    for (int i = 0; i < 700; ++i) {
        const ado::ResultSet result = Query("SELECT " + std::to_string(i), {number});
        ASSERT_EQ(result.rows.at(0).at(0), vb::Variant(static_cast<std::int32_t>(i)));
        if (i % 37 == 0) {
            TableSchema t = Stocks();
            t.name = "T" + std::to_string(i);
            session_.CreateTable(t);
            ASSERT_TRUE(session_.FindObject("", t.name)) << t.name;
        }
    }
    EXPECT_EQ(Rows(connection_, "SELECT count(*) FROM northwind.tsql_objects"), "19");
}

TEST(RuntimeConnection, DatabaseNamesNeverLeaveTheDatabaseFolder) {
    qv::testing::TempHome home;
    for (const char* name : {"../outside", "a/b", "x.db"}) {
        EXPECT_THROW(SqliteConnection(OptionsIn(home, name)), ado::ProviderError) << name;
    }
    for (const char* name : {"../outside", "a/b", "x.db"})
        EXPECT_THROW(CreateDatabaseFiles(home.path() / "database", {name}), ado::ProviderError) << name;
    EXPECT_FALSE(std::filesystem::exists(home.path() / "outside.db"));
    SqliteConnection own(OptionsIn(home, "QvTest"));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "database" / "qvtest.db"));
    EXPECT_EQ(own.Context().main_schema, "qvtest");
}

}  // namespace
}  // namespace qv::sqlite
