// The interpreter on the real embedded database: T-SQL meaning of queries, changes and batches.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace qv::tsql {
namespace {

using Rows = std::vector<std::string>;

constexpr const char* kStocks =
    "CREATE TABLE [dbo].[股價] ([股票代號] [nvarchar] (10) COLLATE Chinese_Taiwan_Stroke_CI_AS NOT NULL, "
    "[日期] [nvarchar] (8) NOT NULL, [收盤價] [real] NULL, [成交量] [int] NULL, "
    "CONSTRAINT [PK_股價] PRIMARY KEY CLUSTERED ([股票代號] ASC, [日期] ASC)) ON [PRIMARY] "
    "INSERT INTO 股價 VALUES ('2330', '20240102', 593.5, 100) "
    "INSERT INTO 股價 VALUES ('2330', '20240103', 578, 200) "
    "INSERT INTO 股價 VALUES ('2317', '20240102', 104.5, 300) "
    "INSERT INTO 股價 VALUES ('2317', '20240103', 105, NULL) "
    "INSERT INTO 股價 VALUES ('1101', '20240102', 32.1, 50)";

struct Case {
    const char* sql;
    Rows rows;
};

void ExpectCases(testing::Engine& db, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(db.Rows(c.sql), c.rows) << c.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.sql << "\n  failed: " << e.what();
        }
    }
}

TEST(TsqlInterpreter, SelectsWithoutFrom) {
    testing::Engine db;
    ExpectCases(
        db, {
                {"SELECT 1, 'a', N'中文', NULL", {"1 | a | 中文 | NULL"}},
                {"SELECT 7 / 2, 7 % 3, 7.0 / 2, -7 / 2", {"3 | 1 | 3.5 | -3"}},
                // a double minus must never become an SQL comment
                {"SELECT - -3, -(-3), 5 - -3, 1--2\n+ 4", {"3 | 3 | 8 | 5"}},
                {"SELECT 'a' + 'b', 1 + 2, 'x' + NULL", {"ab | 3 | NULL"}},
                {"SELECT CASE WHEN 'abc' = 'ABC' THEN 1 ELSE 0 END", {"1"}},
                {"SELECT CASE WHEN 'abc' LIKE 'A%' THEN 1 ELSE 0 END, CASE WHEN 'abc' NOT LIKE '%B%' THEN 1 ELSE 0 END",
                 {"1 | 0"}},
                {"SELECT CASE WHEN '10' > 9 THEN 1 ELSE 0 END", {"1"}},
                {"SELECT ISNULL(NULL, 5), COALESCE(NULL, NULL, 'z'), NULLIF(3, 3)", {"5 | z | NULL"}},
            });
}

TEST(TsqlInterpreter, QueriesATable) {
    testing::Engine db;
    db.Run(kStocks);
    ExpectCases(
        db,
        {
            {"SELECT TOP 2 股票代號, 日期 FROM 股價 ORDER BY 日期 DESC, 股票代號",
             {"2317 | 20240103", "2330 | 20240103"}},
            {"SELECT TOP 40 PERCENT 股票代號 FROM dbo.股價 ORDER BY 收盤價 DESC", {"2330", "2330"}},
            {"SELECT TOP 0 * FROM 股價", {}},
            {"SELECT COUNT(*), COUNT(成交量), COUNT(DISTINCT 股票代號), SUM(成交量) FROM 股價", {"5 | 4 | 3 | 650"}},
            {"SELECT 股票代號, MAX(收盤價) m FROM 股價 GROUP BY 股票代號 HAVING COUNT(*) > 1 ORDER BY m",
             {"2317 | 105", "2330 | 593.5"}},
            {"SELECT a.股票代號 FROM 股價 a WHERE a.日期 = (SELECT MAX(b.日期) FROM 股價 b WHERE b.股票代號 = "
             "a.股票代號) "
             "ORDER BY 1",
             {"1101", "2317", "2330"}},
            {"SELECT DISTINCT 股票代號 FROM 股價 WHERE 股票代號 IN ('2330', '1101') ORDER BY 股票代號",
             {"1101", "2330"}},
            {"SELECT x.c FROM (SELECT TOP 1 股票代號 c FROM 股價 ORDER BY 成交量 DESC) x", {"2317"}},
            {"SELECT 股票代號 FROM 股價 WHERE 日期 = '20240102' UNION SELECT 'zzz' ORDER BY 股票代號 DESC",
             {"zzz", "2330", "2317", "1101"}},
            {"SELECT COUNT(*) FROM 股價 a INNER JOIN 股價 b ON a.股票代號 = b.股票代號 AND a.日期 < b.日期", {"2"}},
            {"SELECT COUNT(*) FROM 股價 a LEFT JOIN 股價 b ON a.股票代號 = b.股票代號 AND a.日期 < b.日期 "
             "WHERE b.日期 IS NULL",
             {"3"}},
            {"SELECT 股票代號 FROM 股價 WHERE 收盤價 BETWEEN 100 AND 110 AND EXISTS (SELECT 1 FROM 股價 WHERE 成交量 > "
             "250)",
             {"2317", "2317"}},
        });
}

TEST(TsqlInterpreter, AveragesIntegersAsIntegers) {
    testing::Engine db;
    db.Run(kStocks);
    ExpectCases(db, {{"SELECT AVG(成交量), AVG(收盤價 * 2) FROM 股價 WHERE 股票代號 = '2330'", {"150 | 1171.5"}}});
}

TEST(TsqlInterpreter, DescribesColumnsOfEmptyResults) {
    testing::Engine db;
    db.Run(kStocks);
    auto results = db.Run(
        "SELECT TOP 0 股票代號, 收盤價, 成交量, CAST(成交量 AS decimal(10,2)) d, CASE WHEN 1=1 THEN 'x' ELSE N'yy' END "
        "c, "
        "COUNT(*) n, STDEV(收盤價) a, LEN(股票代號) l, GETDATE() g FROM 股價 GROUP BY 股票代號, 收盤價, 成交量");
    ASSERT_EQ(results.size(), 1u);
    const auto& cols = results[0].columns;
    ASSERT_EQ(cols.size(), 9u);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& c : cols) got.emplace_back(c.name, c.type);
    std::vector<std::pair<std::string, int>> want = {
        {"股票代號", ado::adVarWChar}, {"收盤價", ado::adSingle}, {"成交量", ado::adInteger},
        {"d", ado::adNumeric},         {"c", ado::adVarWChar},    {"n", ado::adInteger},
        {"a", ado::adDouble},          {"l", ado::adInteger},     {"g", ado::adDBTimeStamp}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(cols[0].defined_size, 10);
    EXPECT_EQ(cols[0].base_table, "股價");
    EXPECT_TRUE(cols[0].key);
    EXPECT_EQ(cols[3].precision, 10);
    EXPECT_EQ(cols[3].scale, 2);
    EXPECT_TRUE(results[0].rows.empty());
}

TEST(TsqlInterpreter, NamesTheBaseColumnsThatChangesGoBackTo) {
    testing::Engine db;
    db.Run(
        "CREATE TABLE 紀錄 (序號 int IDENTITY(1,1) NOT NULL, 代號 nvarchar(4) NOT NULL, 值 real NULL, "
        "CONSTRAINT PK_紀錄 PRIMARY KEY (代號)) CREATE VIEW V紀錄 AS SELECT * FROM 紀錄");
    auto results = db.Run("SELECT TOP 0 r.序號, r.代號 AS 別名, r.值, r.值 * 2 AS 兩倍 FROM 紀錄 r");
    const auto& c = results.at(0).columns;
    ASSERT_EQ(c.size(), 4u);
    struct Want {
        const char* name;
        const char* base_table;
        const char* base_column;
        bool key, identity, nullable;
    } want[] = {{"序號", "紀錄", "序號", false, true, false},
                {"別名", "紀錄", "代號", true, false, false},
                {"值", "紀錄", "值", false, false, true},
                {"兩倍", "", "", false, false, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(c[i].name, want[i].name);
        EXPECT_EQ(c[i].base_table, want[i].base_table);
        EXPECT_EQ(c[i].base_column, want[i].base_column);
        EXPECT_EQ(c[i].key, want[i].key);
        EXPECT_EQ(c[i].identity, want[i].identity);
        EXPECT_EQ(c[i].nullable, want[i].nullable);
    }
    EXPECT_EQ(db.Run("SELECT TOP 0 代號 FROM V紀錄").at(0).columns.at(0).base_table, "");
}

TEST(TsqlInterpreter, RunsBatchesWithVariablesAndIfElse) {
    testing::Engine db;
    db.Run(kStocks);
    ExpectCases(db,
                {
                    {"DECLARE @n int, @s nvarchar(20) SET @n = 2 SELECT @s = 股票代號 FROM 股價 WHERE 成交量 = 300 "
                     "SELECT @n * 10, @s",
                     {"20 | 2317"}},
                    {"IF EXISTS (SELECT * FROM 股價 WHERE 股票代號 = '2330') SELECT 'yes' ELSE SELECT 'no'", {"yes"}},
                    {"IF NOT EXISTS (SELECT * FROM 股價 WHERE 股票代號 = '9999') BEGIN IF 1 = 2 SELECT 'a' ELSE BEGIN "
                     "SELECT 'b' "
                     "END END ELSE SELECT 'c'",
                     {"b"}},
                    {"DECLARE @x int SET @x = 7.9 SELECT @x", {"7"}},
                    {"DECLARE @d int SELECT @d = COUNT(*) FROM 股價 WHERE 1 = 0 SELECT ISNULL(@d, -1)", {"0"}},
                });
}

TEST(TsqlInterpreter, ChangesRowsWithTsqlMeaning) {
    testing::Engine db;
    db.Run(kStocks);
    ExpectCases(
        db,
        {
            {"SET NOCOUNT ON UPDATE 股價 SET 成交量 = 成交量 + 1 WHERE 股票代號 = '2330' SELECT SUM(成交量) FROM 股價",
             {"652"}},
            {"UPDATE 股價 SET 成交量 = o.n FROM 股價 AS p, (SELECT 股票代號 k, COUNT(*) n FROM 股價 GROUP BY 股票代號) "
             "AS o "
             "WHERE p.股票代號 = o.k SELECT 股票代號, SUM(成交量) FROM 股價 GROUP BY 股票代號 ORDER BY 1",
             {"1101 | 1", "2317 | 4", "2330 | 4"}},
            {"DELETE FROM 股價 WHERE 日期 = (SELECT MAX(日期) FROM 股價) SELECT COUNT(*) FROM 股價", {"3"}},
            {"SELECT 股票代號, 收盤價 INTO 快照 FROM 股價 WHERE 收盤價 > 100 SELECT * FROM 快照 ORDER BY 1",
             {"2317 | 104.5", "2330 | 593.5"}},
            {"CREATE TABLE 序號 (id int IDENTITY(1,1) NOT NULL, 代號 nvarchar(10) NULL, 量 int NULL) "
             "INSERT INTO 序號 SELECT 股票代號, 收盤價 FROM 股價 ORDER BY 收盤價 DESC SELECT id, 代號, 量 FROM 序號 "
             "ORDER BY id",
             {"1 | 2330 | 593", "2 | 2317 | 104", "3 | 1101 | 32"}},
        });
    auto results = db.Run("SET NOCOUNT OFF UPDATE 股價 SET 成交量 = 0 DELETE FROM 股價 WHERE 1 = 0");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].has_rows);
    EXPECT_EQ(results[0].records_affected, 3);
    EXPECT_EQ(results[1].records_affected, 0);
}

TEST(TsqlInterpreter, KeepsSetOptionsForTheConnection) {
    testing::Engine db;
    db.Run(kStocks);
    EXPECT_EQ(db.Run("UPDATE 股價 SET 成交量 = 1").size(), 1u);
    db.Run("SET NOCOUNT ON");
    EXPECT_TRUE(db.Run("UPDATE 股價 SET 成交量 = 2 DELETE FROM 股價 WHERE 1 = 0").empty());
    db.Run("SET NOCOUNT OFF SET XACT_ABORT ON");
    EXPECT_EQ(db.ErrorOf("BEGIN TRAN DELETE FROM 股價 SELECT 1 / 0"), "Divide by zero error encountered.");
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM 股價"), (Rows{"5"}));
}

TEST(TsqlInterpreter, DefinesAndDropsObjects) {
    testing::Engine db;
    db.Run(kStocks);
    ExpectCases(
        db,
        {
            {"CREATE VIEW [dbo].V貴 WITH ENCRYPTION AS SELECT 股票代號 代號, 收盤價 FROM 股價 WHERE 收盤價 > 100 "
             "SELECT COUNT(*) FROM V貴",
             {"4"}},
            {"CREATE TABLE T (a int NOT NULL, b nvarchar(5) NULL) ALTER TABLE [dbo].[T] WITH NOCHECK ADD CONSTRAINT "
             "[PK_T] PRIMARY KEY CLUSTERED ([a] DESC) ON [PRIMARY] CREATE INDEX IX_T ON T (b) EXEC D06..sp_pkeys "
             "@table_name = 'T'",
             {}},
            {"sp_pkeys @table_name = 'T'", {"Northwind | dbo | T | a | 1 | PK_T"}},
            {"DROP VIEW V貴 IF object_id(N'[dbo].[V貴]') IS NULL SELECT 'gone'", {"gone"}},
        });
}

TEST(TsqlInterpreter, RefusesWithTheServersWording) {
    testing::Engine db;
    db.Run(kStocks);
    struct Failure {
        const char* sql;
        const char* message;
    } cases[] = {
        {"SELECT * FROM 無此表", "Invalid object name '無此表'."},
        {"SELECT 無此欄 FROM 股價", "Invalid column name '無此欄'."},
        {"SELECT 1 / 0", "Divide by zero error encountered."},
        {"SELECT x.a FROM 股價", "The multi-part identifier \"x.a\" could not be bound."},
        {"SELECT 日期 FROM 股價 a, 股價 b", "Ambiguous column name '日期'."},
        {"SELECT @nope", "Must declare the scalar variable \"@nope\"."},
        {"SELECT NOSUCH(1)", "'NOSUCH' is not a recognized built-in function name."},
        {"CREATE TABLE 股價 (a int)", "There is already an object named '股價' in the database."},
        {"DROP TABLE 無此表",
         "Cannot drop the table '無此表', because it does not exist or you do not have permission."},
        {"INSERT INTO 股價 (股票代號) VALUES ('1', '2')",
         "There are fewer columns in the INSERT statement than values specified in the VALUES clause. The number of "
         "values in the VALUES clause must match the number of columns specified in the INSERT statement."},
        {"SELECT * FROM Nowhere.dbo.T",
         "Database 'Nowhere' does not exist. Make sure that the name is entered correctly."},
        {"EXEC sp_who", "The system procedure sp_who is not supported by the embedded database."},
        {"EXEC 無此程序", "Could not find stored procedure '無此程序'."},
        {"COMMIT", "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
    };
    for (const auto& c : cases) EXPECT_EQ(db.ErrorOf(c.sql), c.message) << c.sql;
}

}  // namespace
}  // namespace qv::tsql
