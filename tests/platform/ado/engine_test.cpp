// The connection and recordsets end to end on the embedded engine, in a fresh database folder per test.
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "hand_built.h"
#include "platform/ado/ado_errors.h"
#include "platform/ado/connection.h"
#include "platform/ado/stream.h"
#include "platform/sqlite/database_files.h"
#include "platform/vb/conversions.h"
#include "support/temp_home.h"

namespace qv::ado {
namespace {

using testing::ErrorNumberOf;
using vb::Variant;

class EmbeddedEngine : public ::testing::Test {
protected:
    void SetUp() override {
        sqlite::CreateDatabaseFiles(home.path() / "database");
        conn = Connection::Create();
        conn->Open("Provider=QVDATA;Data Source=(embedded);Initial Catalog=Northwind;Database Folder=" +
                   (home.path() / "database").string());
    }

    // Runs `sql` and returns the first column of every row as text ("NULL" for Null).
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> values;
        auto rs = conn->Execute(sql);
        for (; !rs->Eof(); rs->MoveNext()) {
            const Variant& value = rs->Fields(0).Value();
            values.push_back(value.IsNull() ? "NULL" : vb::CStr(value));
        }
        return values;
    }

    qv::testing::TempHome home;
    ConnectionPtr conn;
};

TEST_F(EmbeddedEngine, ExecuteGivesRowsOrAClosedRecordset) {
    EXPECT_EQ(conn->State(), adStateOpen);
    auto created =
        conn->Execute("CREATE TABLE [dbo].[股票] ([代號] [nvarchar] (10) NOT NULL, [名稱] [nvarchar] (20) NULL)");
    EXPECT_EQ(created->State(), adStateClosed);
    long affected = -1;
    auto inserted = conn->Execute("INSERT INTO 股票 VALUES (N'2330', N'台積電')", &affected);
    EXPECT_EQ(inserted->State(), adStateClosed);
    EXPECT_EQ(affected, 1);
    conn->Execute("INSERT INTO 股票 (代號) VALUES ('2317')");
    auto rs = conn->Execute("SELECT 代號, 名稱 FROM 股票 ORDER BY 代號");
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->CursorType(), adOpenForwardOnly);
    EXPECT_EQ(rs->LockType(), adLockReadOnly);
    EXPECT_EQ(rs->ActiveConnection(), conn);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields("代號").Value(), Variant("2317"));
    EXPECT_TRUE(rs->Fields("名稱").Value().IsNull());
}

TEST_F(EmbeddedEngine, ZeroRowResultsKeepTheFieldTypes) {
    conn->Execute(
        "CREATE TABLE T ([s] nvarchar(10), [v] varchar(8), [c] char(4), [n] ntext, [i] int, [si] smallint, "
        "[ti] tinyint, [bi] bigint, [r] real, [f] float, [m] money, [d] decimal(10,2), [b] bit, [dt] datetime)");
    auto rs = conn->Execute("SELECT TOP 0 * FROM T");
    ASSERT_EQ(rs->State(), adStateOpen);
    EXPECT_TRUE(rs->Eof());
    const std::pair<const char*, int> expected[] = {
        {"s", adVarWChar},  {"v", adVarChar},          {"c", adChar},    {"n", adLongVarWChar}, {"i", adInteger},
        {"si", adSmallInt}, {"ti", adUnsignedTinyInt}, {"bi", adBigInt}, {"r", adSingle},       {"f", adDouble},
        {"m", adCurrency},  {"d", adNumeric},          {"b", adBoolean}, {"dt", adDBTimeStamp}};
    ASSERT_EQ(rs->Fields().Count(), long(std::size(expected)));
    for (const auto& [name, type] : expected) EXPECT_EQ(rs->Fields(name).Type(), type) << name;
    EXPECT_EQ(rs->Fields("s").DefinedSize(), 10);
}

TEST_F(EmbeddedEngine, FailedStatementsRaiseTheEngineDescription) {
    try {
        conn->Execute("SELECT * FROM nosuch");
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.number, kErrStatement);
        EXPECT_NE(error.description.find("Invalid object name 'nosuch'."), std::string::npos) << error.description;
        ASSERT_EQ(conn->Errors().size(), 1u);
        EXPECT_EQ(conn->Errors()[0].description, error.description);
    }
    conn->Execute("SELECT 1");
    EXPECT_TRUE(conn->Errors().empty());
    Recordset rs;
    EXPECT_EQ(ErrorNumberOf([&] { rs.Open("SELECT 1 / 0", conn); }), kErrStatement);
    EXPECT_EQ(rs.State(), adStateClosed);
}

TEST_F(EmbeddedEngine, AnEmptyCommandTextIsRefusedButABlankBatchRuns) {
    EXPECT_EQ(ErrorNumberOf([&] { conn->Execute(""); }), kErrNoCommandText);
    ASSERT_EQ(conn->Errors().size(), 1u);
    Recordset rs;
    EXPECT_EQ(ErrorNumberOf([&] { rs.Open("", conn); }), kErrNoCommandText);
    EXPECT_EQ(conn->Execute(" ")->State(), adStateClosed);
}

TEST_F(EmbeddedEngine, BatchResultsComeThroughNextRecordset) {
    auto rs = conn->Execute("SELECT 1 AS a SELECT N'x' AS b, 2 AS c");
    EXPECT_EQ(rs->Fields("a").Value(), Variant(std::int32_t(1)));
    auto next = rs->NextRecordset();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Fields("b").Value(), Variant("x"));
    EXPECT_EQ(next->NextRecordset(), nullptr);
}

TEST_F(EmbeddedEngine, DuplicateFieldNamesFromAJoinAreKept) {
    conn->Execute("CREATE TABLE A (代號 nvarchar(10), x int) CREATE TABLE B (代號 nvarchar(10), y int)");
    conn->Execute("INSERT INTO A VALUES ('1', 10) INSERT INTO B VALUES ('1', 20)");
    auto rs = conn->Execute("SELECT * FROM A INNER JOIN B ON A.代號 = B.代號");
    ASSERT_EQ(rs->Fields().Count(), 4);
    EXPECT_EQ(rs->Fields(0).Name(), "代號");
    EXPECT_EQ(rs->Fields(2).Name(), "代號");
    EXPECT_EQ(rs->FieldIndex("代號"), 0);
    EXPECT_EQ(rs->Fields("Y").Value(), Variant(std::int32_t(20)));
}

TEST_F(EmbeddedEngine, AddNewAndUpdateWriteAtOnceAndReadTheIdentityBack) {
    conn->Execute(
        "CREATE TABLE [dbo].[紀錄] ([id] [int] IDENTITY (1, 1) NOT NULL, [代號] [nvarchar] (10) NOT NULL, "
        "[價格] [float] NULL, [備註] [nvarchar] (50) NULL, CONSTRAINT [PK_紀錄] PRIMARY KEY CLUSTERED ([id]))");
    conn->Execute("INSERT INTO 紀錄 (代號) VALUES ('first')");
    for (int lock : {adLockPessimistic, adLockOptimistic}) {
        const Variant code(lock == adLockPessimistic ? "2330" : "2317");
        Recordset rs;
        rs.Open("select top 1 * from 紀錄 where 代號='" + code.Str() + "'", conn, adOpenKeyset, lock);
        ASSERT_TRUE(rs.Eof());
        rs.AddNew();
        rs.Fields("代號").SetValue(code);
        rs.Fields("備註").SetValue(Variant("O'Neil'; DELETE FROM 紀錄 --"));
        rs.Update();
        EXPECT_EQ(rs.Fields("id").Value(), Variant(std::int32_t(lock == adLockPessimistic ? 2 : 3)));
        EXPECT_TRUE(rs.Fields("價格").Value().IsNull());
        rs.Fields("價格").SetValue(Variant(12.5));
        rs.Update();
    }
    EXPECT_EQ(Column("SELECT 備註 FROM 紀錄 ORDER BY id"),
              (std::vector<std::string>{"NULL", "O'Neil'; DELETE FROM 紀錄 --", "O'Neil'; DELETE FROM 紀錄 --"}));
    EXPECT_EQ(Column("SELECT 價格 FROM 紀錄 ORDER BY id"), (std::vector<std::string>{"NULL", "12.5", "12.5"}));
}

// bigint beyond a Long, decimal and numeric reach the client as the Variant's exact Decimal, money as
// Currency; a bigint that fits a Long stays a Long.
TEST_F(EmbeddedEngine, ExactNumbersReachTheClientWithAllTheirDigits) {
    auto rs = conn->Execute(
        "SELECT CAST(123456789012345678 AS bigint) AS b, CAST(-9223372036854775807 AS bigint) - 1 AS low, "
        "CAST(7114623 AS bigint) AS small, CAST(12345678901234.5678 AS decimal(20,4)) AS d, "
        "CAST(-0.0001 AS numeric(10,4)) AS n, CAST(12.50 AS decimal(5,2)) AS trailing, "
        "CAST(922337203685477.5807 AS money) AS m, CAST(1.5 AS float) AS f");
    const std::pair<const char*, Variant> expected[] = {
        {"b", Variant(vb::Decimal{123456789012345678, 0})},
        {"low", Variant(vb::Decimal{std::numeric_limits<std::int64_t>::min(), 0})},
        {"small", Variant(std::int32_t{7114623})},
        {"d", Variant(vb::Decimal{123456789012345678, 4})},
        {"n", Variant(vb::Decimal{-1, 4})},
        {"trailing", Variant(vb::Decimal{1250, 2})},
        {"m", Variant(vb::Currency{9223372036854775807})},
        {"f", Variant(1.5)},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(rs->Fields(name).Value().Type(), value.Type()) << name;
        EXPECT_EQ(rs->Fields(name).Value(), value) << name;
    }
    EXPECT_EQ(rs->Fields("trailing").Value().Dec().scale, 2) << "the column's scale is kept";
    EXPECT_EQ(vb::CStr(rs->Fields("d").Value()), "12345678901234.5678");
}

TEST_F(EmbeddedEngine, ExactNumbersAreWrittenBackWithAllTheirDigits) {
    conn->Execute("CREATE TABLE 數 ([id] int NOT NULL PRIMARY KEY, [d] decimal(20,4) NULL, [b] bigint NULL)");
    Recordset rs;
    rs.Open("select * from 數 where id = 0", conn, adOpenKeyset, adLockOptimistic);
    rs.AddNew();
    rs.Fields("id").SetValue(Variant(std::int32_t{1}));
    rs.Fields("d").SetValue(Variant(vb::Decimal{123456789012345678, 4}));
    rs.Fields("b").SetValue(Variant("123456789012345678"));
    rs.Update();
    EXPECT_EQ(Column("SELECT CAST(d AS varchar(30)) + ' ' + CAST(b AS varchar(30)) FROM 數"),
              std::vector<std::string>{"12345678901234.5678 123456789012345678"});
}

TEST_F(EmbeddedEngine, UpdateBatchWritesEveryPendingChange) {
    conn->Execute(
        "CREATE TABLE 持股 (id int IDENTITY(1,1) NOT NULL, 代號 nvarchar(10) NOT NULL, 股數 int NULL, "
        "CONSTRAINT PK_持股 PRIMARY KEY (id))");
    conn->Execute("INSERT INTO 持股 (代號, 股數) VALUES ('A', 1) INSERT INTO 持股 (代號, 股數) VALUES ('B', 2)");
    Recordset rs;
    rs.Open("SELECT id, 代號, 股數 FROM 持股 ORDER BY id", conn, adOpenKeyset, adLockBatchOptimistic);
    rs.Fields("股數").SetValue(Variant(std::int32_t(10)));
    rs.MoveNext();
    rs.Delete();
    rs.AddNew();
    rs.Fields("代號").SetValue(Variant("C"));
    rs.AddNew();
    rs.Fields("代號").SetValue(Variant("D"));
    rs.Fields("股數").SetValue(Variant(std::int32_t(4)));
    rs.Update();
    EXPECT_EQ(Column("SELECT 代號 FROM 持股 ORDER BY id"),
              (std::vector<std::string>{"A", "B"}));  // nothing written yet
    rs.UpdateBatch();
    EXPECT_EQ(Column("SELECT 代號 + ':' + ISNULL(CAST(股數 AS nvarchar(10)), 'null') FROM 持股 ORDER BY id"),
              (std::vector<std::string>{"A:10", "C:null", "D:4"}));
    rs.MoveLast();
    EXPECT_EQ(rs.Fields("id").Value(), Variant(std::int32_t(4)));
    rs.UpdateBatch();  // nothing pending: nothing written twice
    EXPECT_EQ(Column("SELECT COUNT(*) FROM 持股"), (std::vector<std::string>{"3"}));
}

TEST_F(EmbeddedEngine, ARowChangedBehindTheRecordsetCannotBeLocated) {
    conn->Execute("CREATE TABLE 無鍵 (a int, b nvarchar(10))");
    conn->Execute("INSERT INTO 無鍵 VALUES (1, 'x')");
    Recordset rs;
    rs.Open("SELECT a, b FROM 無鍵", conn, adOpenKeyset, adLockOptimistic);
    conn->Execute("UPDATE 無鍵 SET b = 'changed'");
    rs.Fields("a").SetValue(Variant(std::int32_t(2)));
    EXPECT_EQ(ErrorNumberOf([&] { rs.Update(); }), kErrRowNotLocated);
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    rs.CancelUpdate();
    EXPECT_EQ(Column("SELECT a FROM 無鍵"), (std::vector<std::string>{"1"}));
}

TEST_F(EmbeddedEngine, ADisconnectedRecordsetOutlivesItsConnection) {
    conn->Execute("CREATE TABLE T (n int, memo nvarchar(10))");
    conn->Execute("INSERT INTO T VALUES (1, NULL) INSERT INTO T VALUES (2, 'x') INSERT INTO T VALUES (3, NULL)");
    auto rs = conn->Execute("SELECT n, memo FROM T ORDER BY n");
    rs->SetActiveConnection(nullptr);
    conn->Close();
    EXPECT_EQ(conn->State(), adStateClosed);
    EXPECT_EQ(ErrorNumberOf([&] { conn->Execute("SELECT 1"); }), kErrConnectionInvalid);
    rs->SetFilter("memo = null");
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveLast();
    EXPECT_EQ(rs->Fields("n").Value(), Variant(std::int32_t(3)));
    rs->SetFilter("memo <> null");
    EXPECT_EQ(rs->Fields("n").Value(), Variant(std::int32_t(2)));
}

TEST_F(EmbeddedEngine, TransactionsCommitOrRollBack) {
    conn->Execute("CREATE TABLE T (n int)");
    conn->BeginTrans();
    conn->Execute("INSERT INTO T VALUES (1)");
    conn->RollbackTrans();
    conn->BeginTrans();
    conn->Execute("INSERT INTO T VALUES (2)");
    conn->CommitTrans();
    EXPECT_EQ(Column("SELECT n FROM T"), (std::vector<std::string>{"2"}));
}

TEST_F(EmbeddedEngine, StreamMovesAFileIntoABinaryColumnAndBack) {
    conn->Execute("CREATE TABLE sysVerifySv (條件編號 nvarchar(20) NOT NULL PRIMARY KEY, 檔案 varbinary(max) NULL)");
    conn->Execute("INSERT INTO sysVerifySv (條件編號) VALUES ('c1')");
    const std::string bytes(
        "PK\x03\x04\x00\x27\xff"
        "'x",
        9);
    {
        Stream load;
        load.SetType(adTypeBinary);
        load.Open();
        load.Write(std::string_view(bytes));
        load.SaveToFile(home.path() / "c1.zip");
    }
    Stream in;
    in.SetType(adTypeBinary);
    in.Open();
    in.LoadFromFile(home.path() / "c1.zip");
    Recordset rs;
    rs.Open("SELECT 條件編號,檔案 FROM sysVerifySv WHERE 條件編號='c1'", conn, adOpenKeyset, adLockOptimistic);
    rs.Fields("檔案").SetValue(Variant(in.Read(adReadAll)));
    rs.Update();
    rs.Close();

    auto back = conn->Execute("SELECT 檔案 FROM sysVerifySv WHERE 條件編號='c1'");
    EXPECT_EQ(back->Fields("檔案").Type(), adLongVarBinary);
    Stream out;
    out.SetMode(adModeReadWrite);
    out.SetType(adTypeBinary);
    out.Open();
    out.Write(back->Fields("檔案").Value());
    out.SaveToFile(home.path() / "back.zip", adSaveCreateNotExist);
    out.SetPosition(0);
    EXPECT_EQ(out.Read(), bytes);
}

TEST_F(EmbeddedEngine, ConnectionsOnSeveralThreadsWriteThroughRecordsetsAtOnce) {
    conn->Execute("CREATE TABLE 日誌 (id int IDENTITY(1,1) NOT NULL PRIMARY KEY, 執行緒 int NOT NULL)");
    const std::string text = conn->ConnectionString();
    std::vector<std::thread> threads;
    std::vector<std::string> failures(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            try {
                auto own = Connection::Create();
                own->Open(text);
                Recordset rs;
                rs.Open("SELECT TOP 0 * FROM 日誌", own, adOpenKeyset, adLockPessimistic);
                for (int i = 0; i < 25; ++i) {
                    rs.AddNew();
                    rs.Fields("執行緒").SetValue(Variant(std::int32_t(t)));
                    rs.Update();
                }
                rs.Close();
                own->Close();
            } catch (const std::exception& error) {
                failures[t] = error.what();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& failure : failures) EXPECT_EQ(failure, "");
    EXPECT_EQ(Column("SELECT COUNT(DISTINCT id) FROM 日誌"), (std::vector<std::string>{"100"}));
    EXPECT_EQ(Column("SELECT COUNT(*) FROM 日誌 GROUP BY 執行緒"), (std::vector<std::string>(4, "25")));
}

TEST(Connection, ServerDataSourcesNeedTheServerProvider) {
    auto conn = Connection::Create();
    try {
        conn->Open("Provider=SQLOLEDB.1;Data Source=db.example,1433;Initial Catalog=Northwind;User ID=sa;Password=pw");
        FAIL() << "opened";
    } catch (const Error& error) {
        EXPECT_EQ(error.description.rfind("[ODBC]", 0), 0u) << error.description;
        EXPECT_EQ(error.description.find("pw"), std::string::npos);
    }
    EXPECT_EQ(conn->State(), adStateClosed);
    EXPECT_EQ(ErrorNumberOf([&] { conn->Open("Data Source='unclosed"); }), kErrConnectionStringFormat);
}

}  // namespace
}  // namespace qv::ado
