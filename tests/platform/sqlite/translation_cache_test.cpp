// Kept translations: a text run again on the same connection gives what a fresh parse and translation
// would give, whatever changed in between - objects changed by another connection or by this one, #tables
// made or dropped, a SET option or IDENTITY_INSERT that the translation reads, a kept connection handed to
// its next client - and objects of other names made and dropped leave the kept translation in use. A
// translation one connection kept serves another connection only where it reads the same objects under
// the same options there.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ado/provider.h"
#include "platform/sqlite/connection_pool.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/tsql/translation_cache.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

// The column names of `result`, joined by ",".
std::string ColumnNames(const ado::ResultSet& result) {
    std::string names;
    for (const auto& column : result.columns) names += (names.empty() ? "" : ",") + column.name;
    return names;
}

// The result columns of the first result of `batch`, joined by ",", or "error: <message>".
std::string ColumnsOf(ado::Provider& provider, const std::string& batch) {
    try {
        return ColumnNames(provider.Execute(batch).at(0));
    } catch (const ado::ProviderError& e) {
        return std::string("error: ") + e.what();
    }
}

// ColumnsOf(batch) from the second of two runs: a query is kept from its second run on, so the next run
// of the same text runs the kept translation when nothing has changed.
std::string KeptColumnsOf(ado::Provider& provider, const std::string& batch) {
    ColumnsOf(provider, batch);
    return ColumnsOf(provider, batch);
}

// Scalar(batch) from the second of two runs (see KeptColumnsOf).
std::string KeptScalar(ado::Provider& provider, const std::string& batch) {
    Scalar(provider, batch);
    return Scalar(provider, batch);
}

// The error `batch` fails with, or "ran".
std::string ErrorOf(ado::Provider& provider, const std::string& batch) {
    try {
        provider.Execute(batch);
        return "ran";
    } catch (const ado::ProviderError& e) {
        return e.what();
    }
}

// Each result of `batch`: its columns, and its first row, joined by ","; results joined by " / ".
// "error: <message>" when it fails.
std::string ResultsOf(ado::Provider& provider, const std::string& batch) {
    try {
        std::string text;
        for (const ado::ResultSet& result : provider.Execute(batch)) {
            std::string row;
            if (!result.rows.empty())
                for (const vb::Variant& value : result.rows[0])
                    row += (row.empty() ? "" : ",") + (value.IsNull() ? std::string("NULL") : vb::CStr(value));
            text += (text.empty() ? "" : " / ") + ColumnNames(result) + ":" + row;
        }
        return text;
    } catch (const ado::ProviderError& e) {
        return std::string("error: ") + e.what();
    }
}

class TranslationCacheTest : public ::testing::Test {
protected:
    TranslationCacheTest() : provider_(Open("QvLink")) {
        provider_->Execute("CREATE TABLE 價格(代號 nvarchar(10), 收盤 int) INSERT INTO 價格 VALUES ('2330', 600)");
    }
    ~TranslationCacheTest() override { provider_->Close(); }

    std::unique_ptr<ado::Provider> Open(const std::string& program) {
        return OpenEmbeddedProvider(ProviderSettings(home_, program));
    }
    // A table of a day's value (float) and count (int), for the tests of numbers sharing a translation.
    void MakeIndicators() {
        provider_->Execute(
            "CREATE TABLE 指標(日期 nvarchar(8), 值 float, 次數 int) INSERT INTO 指標 VALUES ('20240102', 0, 0)");
    }
    std::string IndicatorRow(const std::string& day) {
        return ResultsOf(*provider_, "SELECT 值, 次數 FROM 指標 WHERE 日期 = '" + day + "'");
    }
    // How many batches running `batch` translated afresh.
    std::uint64_t TranslationsOf(const std::string& batch) {
        const std::uint64_t before = tsql::BatchesTranslated();
        provider_->Execute(batch);
        return tsql::BatchesTranslated() - before;
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(TranslationCacheTest, ATableRemadeByAnotherConnectionIsReadAsItIsNow) {
    const std::string query = "SELECT * FROM 價格";
    EXPECT_EQ(KeptColumnsOf(*provider_, query), "代號,收盤");
    auto other = Open("Other");
    other->Execute("DROP TABLE 價格 CREATE TABLE 價格(代號 nvarchar(10), 收盤 int, 成交量 int)");
    EXPECT_EQ(ColumnsOf(*provider_, query), "代號,收盤,成交量");
    other->Execute("DROP TABLE 價格");
    EXPECT_EQ(ColumnsOf(*provider_, query), "error: Invalid object name '價格'.");
    other->Close();
}

TEST_F(TranslationCacheTest, ATableOrViewRemadeByThisConnectionIsReadAsItIsNow) {
    const std::string query = "SELECT * FROM 價格";
    EXPECT_EQ(KeptColumnsOf(*provider_, query), "代號,收盤");
    provider_->Execute("DROP TABLE 價格 CREATE TABLE 價格(收盤 int, 代號 nvarchar(10))");
    EXPECT_EQ(ColumnsOf(*provider_, query), "收盤,代號");

    provider_->Execute("CREATE VIEW 收盤價 AS SELECT 代號 FROM 價格");
    const std::string view_query = "SELECT * FROM 收盤價";
    EXPECT_EQ(KeptColumnsOf(*provider_, view_query), "代號");
    provider_->Execute("DROP VIEW 收盤價");
    provider_->Execute("CREATE VIEW 收盤價 AS SELECT 代號, 收盤 FROM 價格");
    EXPECT_EQ(ColumnsOf(*provider_, view_query), "代號,收盤");
}

TEST_F(TranslationCacheTest, AViewRemadeByAnotherConnectionIsReadAsItIsNow) {
    provider_->Execute("CREATE VIEW 收盤價 AS SELECT 代號 FROM 價格");
    const std::string query = "SELECT * FROM 收盤價";
    EXPECT_EQ(KeptColumnsOf(*provider_, query), "代號");
    auto other = Open("Other");
    other->Execute("DROP VIEW 收盤價");
    other->Execute("CREATE VIEW 收盤價 AS SELECT 收盤, 代號 FROM 價格");
    EXPECT_EQ(ColumnsOf(*provider_, query), "收盤,代號");
    other->Close();
}

TEST_F(TranslationCacheTest, TemporaryTablesMadeAndDroppedBetweenTwoRunsOfOneText) {
    const std::string query = "SELECT * FROM #暫存";
    EXPECT_EQ(ColumnsOf(*provider_, query), "error: Invalid object name '#暫存'.");
    provider_->Execute("CREATE TABLE #暫存(甲 int)");
    EXPECT_EQ(KeptColumnsOf(*provider_, query), "甲");
    provider_->Execute("DROP TABLE #暫存");
    EXPECT_EQ(ColumnsOf(*provider_, query), "error: Invalid object name '#暫存'.");
    provider_->Execute("CREATE TABLE #暫存(乙 int, 丙 int)");
    EXPECT_EQ(KeptColumnsOf(*provider_, query), "乙,丙");
    // The next client of the kept connection starts with an empty tempdb.
    provider_->Close();
    provider_ = Open("QvLink");
    EXPECT_EQ(ColumnsOf(*provider_, query), "error: Invalid object name '#暫存'.");
}

TEST_F(TranslationCacheTest, ATableRemadeByAConnectionThatNeverRanTheText) {
    const std::string query = "SELECT * FROM 價格";
    EXPECT_EQ(KeptColumnsOf(*provider_, query), "代號,收盤");
    auto other = Open("Other");
    other->Execute("DROP TABLE 價格 CREATE TABLE 價格(成交量 int, 代號 nvarchar(10))");
    EXPECT_EQ(ColumnsOf(*other, query), "成交量,代號");
    auto third = Open("Third");
    EXPECT_EQ(KeptColumnsOf(*third, query), "成交量,代號");
    EXPECT_EQ(ColumnsOf(*provider_, query), "成交量,代號");
    third->Close();
    other->Close();
}

TEST_F(TranslationCacheTest, EachConnectionReadsItsOwnTemporaryTable) {
    const std::string query = "SELECT * FROM #暫存";
    provider_->Execute("CREATE TABLE #暫存(甲 int)");
    EXPECT_EQ(KeptColumnsOf(*provider_, query), "甲");
    auto other = Open("Other");
    EXPECT_EQ(ColumnsOf(*other, query), "error: Invalid object name '#暫存'.");
    other->Execute("CREATE TABLE #暫存(乙 nvarchar(4), 丙 int)");
    EXPECT_EQ(KeptColumnsOf(*other, query), "乙,丙");
    EXPECT_EQ(ColumnsOf(*provider_, query), "甲");
    other->Close();
}

TEST_F(TranslationCacheTest, AnotherConnectionReadsItsOwnWeek) {
    const std::string query = "SELECT DATEPART(weekday, '2024-01-01')";  // a Monday
    provider_->Execute("SET DATEFIRST 1");
    EXPECT_EQ(KeptScalar(*provider_, query), "1");
    auto other = Open("Other");
    EXPECT_EQ(Scalar(*other, query), "2");
    other->Close();
}

TEST_F(TranslationCacheTest, ANewConnectionRunsAKeptTextOverViewsAndSystemObjects) {
    provider_->Execute("CREATE VIEW 收盤價 AS SELECT 代號, 收盤 FROM 價格");
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT 收盤 FROM 收盤價 WHERE 代號 = '2330'", "600"},
        {"SELECT COUNT(*) FROM sysobjects WHERE name = '價格'", "1"},
        {"SELECT COUNT(*) FROM 價格 AS p JOIN 收盤價 AS v ON v.代號 = p.代號", "1"},
    };
    for (const auto& [query, answer] : cases) EXPECT_EQ(KeptScalar(*provider_, query), answer) << query;
    // Each first on an engine connection of its own, where neither the view nor sysobjects is set up yet.
    for (const auto& [query, answer] : cases) {
        CloseKeptConnections();
        auto other = Open("Other");
        EXPECT_EQ(Scalar(*other, query), answer) << query;
        other->Close();
    }
}

TEST_F(TranslationCacheTest, SystemObjectsNamedAgainCompileAndRunNothingFromText) {
    const char* queries[] = {"SELECT COUNT(*) FROM sysobjects WHERE name = '價格'",
                             "SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE program_name = 'QvLink'"};
    for (const char* query : queries) EXPECT_EQ(KeptScalar(*provider_, query), "1") << query;
    const StatementTally before = Statements();
    for (const char* query : queries) EXPECT_EQ(Scalar(*provider_, query), "1") << query;
    EXPECT_EQ(Statements().prepares, before.prepares);
    EXPECT_EQ(Statements().direct, before.direct);
}

// A view stored when the system objects were read through TEMP views of each connection names those views.
TEST_F(TranslationCacheTest, AViewStoredOverTheSystemObjectsTemporaryViewsRunsOnANewConnection) {
    provider_->Execute("CREATE VIEW 物件 AS SELECT name FROM sysobjects");
    provider_->Close();
    CloseKeptConnections();
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open((home_.path() / "database" / "northwind.db").c_str(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle,
                           "UPDATE tsql_objects SET emitted = 'SELECT \"sysobjects\".\"name\" AS \"name\" FROM "
                           "temp.\"northwind.sysobjects\" AS \"sysobjects\"' WHERE name = '物件'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
    provider_ = Open("QvLink");
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM 物件 WHERE name IN ('價格', '物件')"), "2");
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM sysobjects WHERE name IN ('價格', '物件')"), "2");
}

// How many statements the engine ran for `batch`.
std::uint64_t ExecutionsOf(ado::Provider& provider, const std::string& batch) {
    const std::uint64_t before = Statements().executions;
    provider.Execute(batch);
    return Statements().executions - before;
}

TEST_F(TranslationCacheTest, OtherObjectsMadeAndDroppedKeepTheTranslation) {
    const std::string query = "SELECT 收盤 FROM 價格 WHERE 代號 = '2330'";
    EXPECT_EQ(KeptScalar(*provider_, query), "600");
    const std::uint64_t kept = ExecutionsOf(*provider_, query);
    provider_->Execute("CREATE TABLE 新表(甲 int) CREATE TABLE #暫存(乙 int) CREATE INDEX 新索引 ON 新表(甲)");
    provider_->Execute("DROP TABLE 新表 DROP TABLE #暫存");
    // Run as kept: no object is looked up again.
    EXPECT_EQ(ExecutionsOf(*provider_, query), kept);
    EXPECT_EQ(Scalar(*provider_, query), "600");
    // The table itself made again is looked up again: with a number for the code, the text is compared
    // as a number, in a statement of its own.
    provider_->Execute("DROP TABLE 價格 CREATE TABLE 價格(收盤 int, 代號 int) INSERT INTO 價格 VALUES (601, 2330)");
    const std::uint64_t prepared = Statements().prepares;
    EXPECT_EQ(Scalar(*provider_, query), "601");
    EXPECT_GT(Statements().prepares, prepared);
    EXPECT_EQ(Scalar(*provider_, query), "601");
}

// Scalar(batch), or "error: <message>".
std::string AnswerOf(ado::Provider& provider, const std::string& batch) {
    try {
        return Scalar(provider, batch);
    } catch (const ado::ProviderError& e) {
        return std::string("error: ") + e.what();
    }
}

// Texts that differ in their text literals only, run one after the other once the first is kept: each
// answers what it says, also where a literal's value decided the translation (a QUOTENAME quote) or
// where equal literals made equal expressions (GROUP BY) and the next text's literals differ.
TEST_F(TranslationCacheTest, TextsOfOneShapeAnswerTheirOwnLiterals) {
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    struct Case {
        std::vector<std::pair<std::string, std::string>> runs;  // text, answer
    };
    const std::vector<Case> cases = {
        {{{"SELECT 收盤 FROM 價格 WHERE 代號 = '2330'", "600"},
          {"SELECT 收盤 FROM 價格 WHERE 代號 = '2317'", "100"},
          {"SELECT 收盤 FROM 價格 WHERE 代號 = N'2330'", "600"}}},
        {{{"SELECT COUNT(*) FROM 價格 WHERE 代號 = '2330' OR 代號 = '2330'", "1"},
          {"SELECT COUNT(*) FROM 價格 WHERE 代號 = '2330' OR 代號 = '2317'", "2"},
          {"SELECT COUNT(*) FROM 價格 WHERE 代號 = '2317' OR 代號 = '2317'", "1"}}},
        {{{"SELECT TOP 1 代號 + 'x' FROM 價格 GROUP BY 代號 + 'x' ORDER BY 1", "2317x"},
          {"SELECT TOP 1 代號 + 'y' FROM 價格 GROUP BY 代號 + 'y' ORDER BY 1", "2317y"},
          {"SELECT TOP 1 代號 + 'x' FROM 價格 GROUP BY 代號 + 'y' ORDER BY 1",
           "error: Column '價格.代號' is invalid in the select list because it is not contained in either an "
           "aggregate function or the GROUP BY clause."}}},
        {{{"SELECT QUOTENAME(代號, '(') FROM 價格 WHERE 代號 = '2330'", "(2330)"},
          {"SELECT QUOTENAME(代號, '<') FROM 價格 WHERE 代號 = '2330'", "<2330>"},
          {"SELECT QUOTENAME(代號, '(') FROM 價格 WHERE 代號 = '2317'", "(2317)"}}},
        {{{"SELECT COUNT(*) FROM 價格 WHERE 代號 + 'a''b' = '2330a''b'", "1"},
          {"SELECT COUNT(*) FROM 價格 WHERE 代號 + 'c''d' = '2317c''d'", "1"},
          {"SELECT COUNT(*) FROM 價格 WHERE 代號 + 'c''d' = '2330a''b'", "0"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeptScalar(*provider_, c.runs[0].first), c.runs[0].second);
        for (const auto& [text, answer] : c.runs) EXPECT_EQ(AnswerOf(*provider_, text), answer) << text;
    }
}

TEST_F(TranslationCacheTest, ATextOfAKeptShapeCompilesNothing) {
    EXPECT_EQ(KeptScalar(*provider_, "SELECT 收盤 FROM 價格 WHERE 代號 = '2330'"), "600");
    const std::uint64_t before = Statements().prepares;
    EXPECT_EQ(AnswerOf(*provider_, "SELECT COUNT(*) FROM 價格 WHERE 代號 = '2317'"), "0");
    EXPECT_EQ(AnswerOf(*provider_, "SELECT COUNT(*) FROM 價格 WHERE 代號 = '2330'"), "1");
    const std::uint64_t counted = Statements().prepares;
    EXPECT_EQ(AnswerOf(*provider_, "SELECT 收盤 FROM 價格 WHERE 代號 = '1101'"), "(no rows)");
    EXPECT_EQ(AnswerOf(*provider_, "SELECT COUNT(*) FROM 價格 WHERE 代號 = '9999'"), "0");
    EXPECT_GT(counted, before);
    EXPECT_EQ(Statements().prepares, counted);
}

TEST_F(TranslationCacheTest, DateFirstChangedBetweenTwoRunsOfOneText) {
    // 2024-01-01 is a Monday: the second day of a week that starts on Sunday, the first of one that
    // starts on Monday.
    const std::string query = "SELECT DATEPART(weekday, '2024-01-01')";
    EXPECT_EQ(KeptScalar(*provider_, query), "2");
    provider_->Execute("SET DATEFIRST 1");
    EXPECT_EQ(KeptScalar(*provider_, query), "1");
    provider_->Execute("SET DATEFIRST 7");
    EXPECT_EQ(Scalar(*provider_, query), "2");
    // The next client of a kept connection starts with the default week.
    provider_->Execute("SET DATEFIRST 1");
    provider_->Close();
    provider_ = Open("QvLink");
    EXPECT_EQ(Scalar(*provider_, query), "2");
}

TEST_F(TranslationCacheTest, AnsiWarningsChangedBetweenTwoRunsOfOneText) {
    provider_->Execute("CREATE TABLE 短碼(代號 nvarchar(3))");
    const std::string insert = "INSERT INTO 短碼 VALUES ('233000')";
    provider_->Execute("SET ANSI_WARNINGS OFF");
    EXPECT_EQ(ErrorOf(*provider_, insert), "ran");
    EXPECT_EQ(Scalar(*provider_, "SELECT 代號 FROM 短碼"), "233");
    provider_->Execute("SET ANSI_WARNINGS ON");
    EXPECT_EQ(ErrorOf(*provider_, insert), "String or binary data would be truncated.");
}

TEST_F(TranslationCacheTest, IdentityInsertChangedBetweenTwoRunsOfOneText) {
    provider_->Execute("CREATE TABLE 序號(id int IDENTITY(1,1) NOT NULL, n int)");
    const std::string insert = "INSERT INTO 序號(id, n) VALUES (10, 1)";
    provider_->Execute("SET IDENTITY_INSERT 序號 ON");
    EXPECT_EQ(ErrorOf(*provider_, insert), "ran");
    provider_->Execute("SET IDENTITY_INSERT 序號 OFF");
    EXPECT_EQ(ErrorOf(*provider_, insert),
              "Cannot insert explicit value for identity column in table '序號' when IDENTITY_INSERT is set to OFF.");
}

TEST_F(TranslationCacheTest, NoCountChangedBetweenTwoRunsOfOneText) {
    const std::string insert = "INSERT INTO 價格 VALUES ('2317', 100)";
    std::vector<ado::ResultSet> counted = provider_->Execute(insert);
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].records_affected, 1);
    provider_->Execute("SET NOCOUNT ON");
    EXPECT_TRUE(provider_->Execute(insert).empty());
    EXPECT_EQ(Scalar(*provider_, "SELECT count(*) FROM 價格 WHERE 代號 = '2317'"), "2");
}

TEST_F(TranslationCacheTest, RowsWrittenInBetweenAreRead) {
    const std::string query = "SELECT count(*) FROM 價格";
    EXPECT_EQ(KeptScalar(*provider_, query), "1");
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    EXPECT_EQ(Scalar(*provider_, query), "2");
    auto other = Open("Other");
    other->Execute("DELETE FROM 價格");
    EXPECT_EQ(Scalar(*provider_, query), "0");
    other->Close();
}

TEST_F(TranslationCacheTest, KeptQueriesInsideAndOutsideATransaction) {
    const std::string query = "SELECT count(*) FROM 價格";
    EXPECT_EQ(KeptScalar(*provider_, query), "1");
    provider_->BeginTrans();
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    EXPECT_EQ(Scalar(*provider_, query), "2");
    provider_->RollbackTrans();
    EXPECT_EQ(Scalar(*provider_, query), "1");

    // A kept query that fails leaves nothing open: the connection writes and commits as before.
    const std::string failing = "SELECT 1 / (收盤 - 600) FROM 價格";
    for (int run = 0; run < 3; ++run) EXPECT_EQ(ErrorOf(*provider_, failing), "Divide by zero error encountered.");
    provider_->BeginTrans();
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    provider_->CommitTrans();
    auto other = Open("Other");
    EXPECT_EQ(Scalar(*other, query), "2");
    other->Close();
}

// ResultsOf(batch) from the second of two runs (see KeptColumnsOf).
std::string KeptResultsOf(ado::Provider& provider, const std::string& batch) {
    ResultsOf(provider, batch);
    return ResultsOf(provider, batch);
}

TEST_F(TranslationCacheTest, ABatchOfQueriesIsTranslatedOnceForEveryTextOfItsShape) {
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    const auto batch = [](const std::string& code) {
        return "SELECT 收盤 FROM 價格 WHERE 代號 = '" + code + "';SELECT COUNT(*) AS 檔數 FROM 價格 WHERE 代號 <= '" +
               code + "'";
    };
    EXPECT_EQ(KeptResultsOf(*provider_, batch("2330")), "收盤:600 / 檔數:2");
    const std::uint64_t before = tsql::BatchesTranslated();
    EXPECT_EQ(ResultsOf(*provider_, batch("2317")), "收盤:100 / 檔數:1");
    EXPECT_EQ(ResultsOf(*provider_, batch("1101")), "收盤: / 檔數:0");
    EXPECT_EQ(ResultsOf(*provider_, batch("2330")), "收盤:600 / 檔數:2");
    EXPECT_EQ(tsql::BatchesTranslated(), before);
    // Equal literals of one query took one parameter: where they differ, the text is translated again.
    const auto either = [](const std::string& first, const std::string& second) {
        return "SELECT 收盤 FROM 價格 WHERE 代號 = '2330';SELECT COUNT(*) AS 檔數 FROM 價格 WHERE 代號 < '" + first +
               "' OR 代號 = '" + second + "'";
    };
    EXPECT_EQ(KeptResultsOf(*provider_, either("2330", "2330")), "收盤:600 / 檔數:2");
    EXPECT_EQ(ResultsOf(*provider_, either("2317", "2330")), "收盤:600 / 檔數:1");
    EXPECT_EQ(ResultsOf(*provider_, either("2317", "2317")), "收盤:600 / 檔數:1");
}

// Texts of one shape run again and again (the same setting read under several keys, say) are served from
// the kept translation without their literals lifted once more, each with its own values, and answer as a
// fresh translation would after the data, the table or an option changed.
TEST_F(TranslationCacheTest, ATextServedBeforeRunsAgainWithItsOwnValuesAndTheObjectsOfNow) {
    provider_->Execute("INSERT INTO 價格 VALUES ('2317', 100)");
    const auto query = [](const std::string& code) {
        return "SELECT DATEPART(weekday, '2024-01-01') AS 星期, 收盤 FROM 價格 WHERE 代號 = '" + code + "'";
    };
    for (int run = 0; run < 3; ++run) {
        ResultsOf(*provider_, query("2330"));
        ResultsOf(*provider_, query("2317"));
    }
    // How many texts the runs of `codes` lifted, and what they answered.
    const auto lifted = [&](std::initializer_list<const char*> codes) {
        const std::uint64_t before = tsql::TextsLifted();
        std::string answers;
        for (const char* code : codes) answers += ResultsOf(*provider_, query(code)) + "; ";
        return std::to_string(tsql::TextsLifted() - before) + ": " + answers;
    };
    EXPECT_EQ(lifted({"2330", "2317", "2330"}), "0: 星期,收盤:2,600; 星期,收盤:2,100; 星期,收盤:2,600; ");
    // Rows another connection wrote, another table of the name, another option: each is read as it is now,
    // and the texts, translated anew where they must be, are served again from then on.
    auto other = Open("Other");
    other->Execute("UPDATE 價格 SET 收盤 = 601 WHERE 代號 = '2330'");
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(lifted({"2330", "2317"}).substr(1), ": 星期,收盤:2,601; 星期,收盤:2,100; ");
    EXPECT_EQ(lifted({"2330", "2317"}), "0: 星期,收盤:2,601; 星期,收盤:2,100; ");
    other->Execute(
        "DROP TABLE 價格 CREATE TABLE 價格(收盤 float, 代號 nvarchar(10)) INSERT INTO 價格 VALUES (1.5, '2317')");
    EXPECT_EQ(lifted({"2317", "2330"}), "2: 星期,收盤:2,1.5; 星期,收盤:; ");
    provider_->Execute("SET DATEFIRST 1");
    EXPECT_EQ(lifted({"2317", "2317"}), "2: 星期,收盤:1,1.5; 星期,收盤:1,1.5; ");
    EXPECT_EQ(lifted({"2317", "2317"}), "0: 星期,收盤:1,1.5; 星期,收盤:1,1.5; ");
    other->Close();
}

// A text run between many others of its shape (a day's texts, each run once) keeps being served without its
// literals lifted again, and each of the others answers with its own values.
TEST_F(TranslationCacheTest, ATextRunBetweenManyOthersStaysServedWithoutItsLiteralsLifted) {
    const auto query = [](int code) {
        return "SELECT COUNT(*) AS 檔數 FROM 價格 WHERE 代號 <> '" + std::to_string(code) + "'";
    };
    for (int run = 0; run < 3; ++run) ResultsOf(*provider_, query(2330));
    std::uint64_t lifted = 0;
    std::string answers;
    for (int code = 1; code <= 600; ++code) {
        answers += ResultsOf(*provider_, query(code)) == "檔數:1" ? "" : std::to_string(code) + " ";
        const std::uint64_t before = tsql::TextsLifted();
        answers += ResultsOf(*provider_, query(2330)) == "檔數:0" ? "" : "2330 ";
        lifted += tsql::TextsLifted() - before;
    }
    EXPECT_EQ(answers, "");
    EXPECT_EQ(lifted, 0u);
}

TEST_F(TranslationCacheTest, ABatchOfQueriesReadsTheTablesAsAnotherConnectionOrProcessLeftThem) {
    const std::string batch = "SELECT * FROM 價格 WHERE 代號 = '2330';SELECT COUNT(*) AS 檔數 FROM 價格";
    EXPECT_EQ(KeptResultsOf(*provider_, batch), "代號,收盤:2330,600 / 檔數:1");
    auto other = Open("Other");
    other->Execute(
        "DROP TABLE 價格 CREATE TABLE 價格(成交量 int, 代號 nvarchar(10)) INSERT INTO 價格 VALUES (7, '2330')");
    EXPECT_EQ(ResultsOf(*provider_, batch), "成交量,代號:7,2330 / 檔數:1");
    EXPECT_EQ(ResultsOf(*provider_, batch), "成交量,代號:7,2330 / 檔數:1");
    other->Close();
    const auto file = home_.path() / "database" / "northwind.db";
    ASSERT_TRUE(
        qv::testing::RunSqlInOtherProcess(file, "UPDATE 價格 SET 成交量 = 8; INSERT INTO 價格 VALUES (9, '1101')"));
    EXPECT_EQ(ResultsOf(*provider_, batch), "成交量,代號:8,2330 / 檔數:2");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(file, "DROP TABLE 價格"));
    EXPECT_EQ(ResultsOf(*provider_, batch), "error: Invalid object name '價格'.");
}

// Rows another connection or process writes change no object: the kept translations stay in use (they read
// the rows as they are now), until another connection changes an object they read.
TEST_F(TranslationCacheTest, RowsAnotherConnectionOrProcessWritesLeaveKeptTranslationsInUse) {
    const std::string batch = "SELECT * FROM 價格 WHERE 代號 = '2330';SELECT COUNT(*) AS 檔數 FROM 價格";
    EXPECT_EQ(KeptResultsOf(*provider_, batch), "代號,收盤:2330,600 / 檔數:1");
    // What `batch` answers now, after how many translations.
    const auto answer = [&] {
        const std::uint64_t before = tsql::BatchesTranslated();
        const std::string results = ResultsOf(*provider_, batch);
        return std::to_string(tsql::BatchesTranslated() - before) + ": " + results;
    };
    auto other = Open("Other");
    other->Execute("CREATE TABLE 紀錄(甲 int)");
    EXPECT_EQ(answer().substr(1), ": 代號,收盤:2330,600 / 檔數:1");
    other->Execute("INSERT INTO 紀錄 VALUES (1) UPDATE 價格 SET 收盤 = 601 INSERT INTO 價格 VALUES ('1101', 40)");
    EXPECT_EQ(answer(), "0: 代號,收盤:2330,601 / 檔數:2");
    const auto file = home_.path() / "database" / "northwind.db";
    ASSERT_TRUE(
        qv::testing::RunSqlInOtherProcess(file, "INSERT INTO 紀錄 VALUES (2); DELETE FROM 價格 WHERE 代號 = '1101'"));
    EXPECT_EQ(answer(), "0: 代號,收盤:2330,601 / 檔數:1");
    other->Execute(
        "DROP TABLE 價格 CREATE TABLE 價格(代號 nvarchar(10), 收盤 float, 成交量 int) "
        "INSERT INTO 價格 VALUES ('2330', 1.5, 7)");
    EXPECT_EQ(answer(), "1: 代號,收盤,成交量:2330,1.5,7 / 檔數:1");
    other->Close();
}

// A window grouped by a key's codes, its text served again and again, then its table made anew by another
// connection under the same name with the same columns, but codes that may be NULL and no key: the text
// reads the new table, its NULL codes one group, and is not served as it was translated for the key.
TEST_F(TranslationCacheTest, AGroupingByAKeyReadsATableRemadeWithoutTheKeyByAnotherConnection) {
    provider_->Execute(
        "CREATE TABLE 窗表(代號 int NOT NULL, 年度 int NOT NULL, 量 int NULL, PRIMARY KEY (代號, 年度)) "
        "INSERT INTO 窗表 VALUES (1, 2020, 1), (1, 2021, 2), (2, 2021, 4), (2, 2019, 8)");
    const std::string query =
        "SELECT COUNT(*) AS 組數, SUM(總) AS 合計 FROM (SELECT 代號, SUM(量) AS 總 FROM 窗表 WHERE 年度 >= 2020 "
        "GROUP BY 代號) x";
    for (int run = 0; run < 4; ++run) EXPECT_EQ(ResultsOf(*provider_, query), "組數,合計:2,7");
    auto other = Open("Other");
    other->Execute(
        "DROP TABLE 窗表 CREATE TABLE 窗表(代號 int NULL, 年度 int NOT NULL, 量 int NULL) "
        "INSERT INTO 窗表 VALUES (NULL, 2020, 16), (NULL, 2021, 32), (3, 2021, 64)");
    EXPECT_EQ(ResultsOf(*provider_, query), "組數,合計:2,112");
    other->Close();
}

TEST_F(TranslationCacheTest, ABatchOfQueriesReadsTheOptionsAndTemporaryTablesOfNow) {
    const std::string batch = "SELECT DATEPART(weekday, '2024-01-01') AS 星期;SELECT * FROM #暫存";
    provider_->Execute("CREATE TABLE #暫存(甲 int) INSERT INTO #暫存 VALUES (1)");
    // 2024-01-01 is a Monday: the second day of a week that starts on Sunday, the first of one that
    // starts on Monday.
    EXPECT_EQ(KeptResultsOf(*provider_, batch), "星期:2 / 甲:1");
    provider_->Execute("SET DATEFIRST 1");
    EXPECT_EQ(ResultsOf(*provider_, batch), "星期:1 / 甲:1");
    provider_->Execute("DROP TABLE #暫存 CREATE TABLE #暫存(乙 int, 丙 int) INSERT INTO #暫存 VALUES (2, 3)");
    EXPECT_EQ(ResultsOf(*provider_, batch), "星期:1 / 乙,丙:2,3");
    provider_->Execute("DROP TABLE #暫存");
    EXPECT_EQ(ResultsOf(*provider_, batch), "error: Invalid object name '#暫存'.");
}

// A kept UPDATE or INSERT serves every text of its shape, whatever the numbers and texts it stores, and
// each stores its own values; a number that decided the translation (not a stored value of its own) is
// read again.
TEST_F(TranslationCacheTest, ChangesOfOneShapeAreTranslatedOnceAndStoreTheirOwnValues) {
    provider_->Execute(
        "CREATE TABLE 指標(日期 nvarchar(8), 值 float, 次數 int) INSERT INTO 指標 VALUES ('20240102', 0, 0)");
    const auto update = [](const std::string& value, const std::string& count) {
        return "update 指標 set 值 = " + value + ", 次數 = " + count + " WHERE 日期 = '20240102'";
    };
    const auto insert = [](const std::string& day, const std::string& value, const std::string& count) {
        return "INSERT INTO 指標 (日期, 值, 次數) VALUES ('" + day + "', " + value + ", " + count + ")";
    };
    const auto row = [this](const std::string& day) {
        return ResultsOf(*provider_, "SELECT 值, 次數 FROM 指標 WHERE 日期 = '" + day + "'");
    };
    // Each shape run twice: kept from the second run on.
    for (int run = 0; run < 2; ++run) {
        provider_->Execute(update("1.5", "2"));
        provider_->Execute(update("-1.5", "-2"));
        provider_->Execute(insert("2024010" + std::to_string(3 + run), "2.25", "3"));
        provider_->Execute(insert("2024010" + std::to_string(5 + run), "-2.25", "-3"));
    }
    // How many batches `change` had translated afresh.
    const auto translated = [this](const std::string& change) {
        const std::uint64_t before = tsql::BatchesTranslated();
        provider_->Execute(change);
        return tsql::BatchesTranslated() - before;
    };
    EXPECT_EQ(translated(update("12345.678901", "7")), 0u);
    EXPECT_EQ(row("20240102"), "值,次數:12345.678901,7");
    EXPECT_EQ(translated(update("-0.1", "-70000")), 0u);
    EXPECT_EQ(row("20240102"), "值,次數:-0.1,-70000");
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM 指標 WHERE 值 = -0.1"), "1");
    EXPECT_EQ(translated(insert("20240201", "0.3", "0")), 0u);
    EXPECT_EQ(row("20240201"), "值,次數:0.3,0");
    EXPECT_EQ(translated(insert("20240202", "-987.125", "-1")), 0u);
    EXPECT_EQ(row("20240202"), "值,次數:-987.125,-1");

    // A decimal stored in an int column is converted by the statement: each text converts its own.
    provider_->Execute(update("1", "2.5"));
    provider_->Execute(update("1", "2.5"));
    EXPECT_EQ(row("20240102"), "值,次數:1,2");
    provider_->Execute(update("1", "3.7"));
    EXPECT_EQ(row("20240102"), "值,次數:1,3");
    // A number inside an expression is part of what the statement computes.
    const auto rounded = [](const std::string& length) {
        return "update 指標 set 值 = ROUND(1.2345, " + length + "), 次數 = 1 WHERE 日期 = '20240102'";
    };
    provider_->Execute(rounded("2"));
    provider_->Execute(rounded("2"));
    EXPECT_EQ(row("20240102"), "值,次數:1.23,1");
    provider_->Execute(rounded("3"));
    EXPECT_EQ(row("20240102"), "值,次數:1.235,1");
}

// A float column's value written as a whole number in one text and as a decimal one in another: the two
// texts are translated alike, so the translation kept for one serves the other with its own value; a whole
// number that an int column takes where the other text has a decimal one is translated afresh.
TEST_F(TranslationCacheTest, FloatValuesWrittenWholeOrDecimalShareOneTranslation) {
    MakeIndicators();
    const auto update = [](const std::string& value, const std::string& count) {
        return "update 指標 set 值 = " + value + ", 次數 = " + count + " WHERE 日期 = '20240102'";
    };
    const auto insert = [](const std::string& day, const std::string& value, const std::string& count) {
        return "INSERT INTO 指標 (日期, 值, 次數) VALUES ('" + day + "', " + value + ", " + count + ")";
    };
    // Each shape run twice, a minus sign written before a number being part of it: kept from the second run on.
    for (int run = 0; run < 2; ++run) {
        provider_->Execute(update("1.5", "2"));
        provider_->Execute(update("-1.5", "2"));
        provider_->Execute(insert("2024010" + std::to_string(3 + run), "2.25", "3"));
        provider_->Execute(insert("2024010" + std::to_string(5 + run), "-2.25", "3"));
    }
    const struct {
        std::string value, count, stored;
    } updates[] = {
        {"50", "3", "值,次數:50,3"},       {"-7", "4", "值,次數:-7,4"},
        {"0", "0", "值,次數:0,0"},         {"123456789", "5", "值,次數:123456789,5"},
        {"-0.25", "6", "值,次數:-0.25,6"},
    };
    for (const auto& change : updates) {
        EXPECT_EQ(TranslationsOf(update(change.value, change.count)), 0u) << change.value;
        EXPECT_EQ(IndicatorRow("20240102"), change.stored);
    }
    EXPECT_EQ(TranslationsOf(insert("20240301", "100", "5")), 0u);
    EXPECT_EQ(IndicatorRow("20240301"), "值,次數:100,5");
    EXPECT_EQ(TranslationsOf(insert("20240302", "-3", "5")), 0u);
    EXPECT_EQ(IndicatorRow("20240302"), "值,次數:-3,5");

    // The int column converts a decimal itself: that text is translated afresh and stores the whole part.
    EXPECT_EQ(TranslationsOf(update("1.5", "2.5")), 1u);
    EXPECT_EQ(IndicatorRow("20240102"), "值,次數:1.5,2");
}

// A float column's value written with a minus sign before it in one text and without one in another: the
// two texts are translated alike but for the reading of the sign, so the translation kept for either serves
// the other with its own value. An int column's value, and a number inside an expression, still need their
// own translation.
TEST_F(TranslationCacheTest, FloatValuesWrittenWithOrWithoutAMinusSignShareOneTranslation) {
    MakeIndicators();
    const auto update = [](const std::string& value, const std::string& count) {
        return "UPDATE 指標 SET 值 = " + value + ", 次數 = " + count + " WHERE 日期 = '20240102'";
    };
    const auto insert = [](const std::string& day, const std::string& value) {
        return "INSERT INTO 指標 (日期, 值, 次數) VALUES ('" + day + "', " + value + ", 1)";
    };
    // Each shape run twice to be kept: the UPDATE without a sign, the INSERT with one.
    for (int run = 0; run < 2; ++run) {
        provider_->Execute(update("1.5", "2"));
        provider_->Execute(insert("2024010" + std::to_string(3 + run), "-2.25"));
    }
    const struct {
        std::string value, stored;
    } updates[] = {
        {"-1.5", "值,次數:-1.5,2"},    {"-7", "值,次數:-7,2"},
        {"-.125", "值,次數:-0.125,2"}, {"-123456789.75", "值,次數:-123456789.75,2"},
        {"4", "值,次數:4,2"},
    };
    for (const auto& change : updates) {
        EXPECT_EQ(TranslationsOf(update(change.value, "2")), 0u) << change.value;
        EXPECT_EQ(IndicatorRow("20240102"), change.stored) << change.value;
    }
    EXPECT_EQ(TranslationsOf(insert("20240301", "2.25")), 0u);
    EXPECT_EQ(IndicatorRow("20240301"), "值,次數:2.25,1");
    EXPECT_EQ(TranslationsOf(insert("20240302", "8")), 0u);
    EXPECT_EQ(IndicatorRow("20240302"), "值,次數:8,1");
    EXPECT_EQ(TranslationsOf(insert("20240303", "-8")), 0u);
    EXPECT_EQ(IndicatorRow("20240303"), "值,次數:-8,1");

    // The int column reads its value as a whole number: a minus sign before it is translated afresh.
    EXPECT_EQ(TranslationsOf(update("1.5", "-2")), 1u);
    EXPECT_EQ(IndicatorRow("20240102"), "值,次數:1.5,-2");
    // A number inside an expression is no value read on its own: its sign is translated afresh.
    for (int run = 0; run < 2; ++run) provider_->Execute(update("1.5 * 2", "3"));
    EXPECT_EQ(TranslationsOf(update("-1.5 * 2", "3")), 1u);
    EXPECT_EQ(IndicatorRow("20240102"), "值,次數:-3,3");
}

// A text an INSERT or UPDATE writes is a value of its own, whose length no part of the statement reads: texts
// that differ only in the lengths of such values share one translation, each writing its own value, and a
// value too long for its column is still refused. A text whose length gives its type (one compared in a
// WHERE) is translated afresh for another length. A text is kept from the second run of its shape but for
// those lengths on.
TEST_F(TranslationCacheTest, TextValuesWrittenOfAnotherLengthShareOneTranslation) {
    provider_->Execute("CREATE TABLE 名單(代號 nvarchar(6), 名稱 nvarchar(4), 權重 float)");
    const auto insert = [](const std::string& code, const std::string& name) {
        return "INSERT INTO 名單 (代號, 名稱, 權重) VALUES (N'" + code + "', N'" + name + "', 1)";
    };
    const auto update = [](const std::string& name, const std::string& code) {
        return "UPDATE 名單 SET 名稱 = N'" + name + "' WHERE 代號 = N'" + code + "'";
    };
    const auto name_of = [&](const std::string& code) {
        return ResultsOf(*provider_, "SELECT 名稱 FROM 名單 WHERE 代號 = N'" + code + "'");
    };
    // Run twice, with values of other lengths the second time, the INSERT is kept; so is the UPDATE.
    provider_->Execute(insert("1101", "台泥"));
    provider_->Execute(insert("12", "亞洲水泥"));
    provider_->Execute(update("台泥", "1101"));
    provider_->Execute(update("台泥", "1101"));

    const struct {
        std::string code, name;
    } rows[] = {{"2330", "台積電"}, {"2", "鴻"}, {"006208", ""}, {"9", "中華電信"}};
    for (const auto& row : rows) {
        EXPECT_EQ(TranslationsOf(insert(row.code, row.name)), 0u) << row.code;
        EXPECT_EQ(name_of(row.code), "名稱:" + row.name) << row.code;
    }
    EXPECT_EQ(ErrorOf(*provider_, insert("3008", "大立光電")), "ran");
    EXPECT_EQ(ErrorOf(*provider_, insert("2454", "聯發科技股")), "String or binary data would be truncated.");
    EXPECT_EQ(ResultsOf(*provider_, "SELECT COUNT(*) AS 筆數 FROM 名單 WHERE 代號 = N'2454'"), "筆數:0");

    EXPECT_EQ(TranslationsOf(update("台灣水泥", "1101")), 0u);
    EXPECT_EQ(name_of("1101"), "名稱:台灣水泥");
    // The code compared in the WHERE is a text of its length.
    EXPECT_EQ(TranslationsOf(update("台灣水泥", "2")), 1u);
    EXPECT_EQ(name_of("2"), "名稱:台灣水泥");
    // So is a text an INSERT selects: one short enough for its column is written as it is, a longer one is
    // checked against the column's length.
    const auto selected = [](const std::string& code, const std::string& name) {
        return "INSERT INTO 名單 (代號, 名稱, 權重) SELECT N'" + code + "', N'" + name + "', 2";
    };
    provider_->Execute(selected("7", "統一"));
    provider_->Execute(selected("8", "國泰"));
    EXPECT_EQ(ErrorOf(*provider_, selected("1216", "統一企業公司")), "String or binary data would be truncated.");
    EXPECT_EQ(ResultsOf(*provider_, "SELECT COUNT(*) AS 筆數 FROM 名單 WHERE 代號 = N'1216'"), "筆數:0");

    // A translation kept last for a code of another length leaves the one kept for the code's own length
    // serving a float written whole where it was decimal.
    const auto weigh = [](const std::string& weight, const std::string& code) {
        return "UPDATE 名單 SET 權重 = " + weight + " WHERE 代號 = N'" + code + "'";
    };
    for (const char* code : {"1101", "12"})
        for (int run = 0; run < 2; ++run) provider_->Execute(weigh("1.5", code));
    EXPECT_EQ(TranslationsOf(weigh("3", "1101")), 0u);
    EXPECT_EQ(ResultsOf(*provider_, "SELECT 權重 FROM 名單 WHERE 代號 = N'1101'"), "權重:3");
}

TEST_F(TranslationCacheTest, AKeptChangeWritesTheTableAsAnotherConnectionOrProcessLeftIt) {
    provider_->Execute("CREATE TABLE 指標(日期 nvarchar(8), 值 float) INSERT INTO 指標 VALUES ('20240102', 0)");
    const auto update = [](const std::string& value) {
        return "UPDATE 指標 SET 值 = " + value + " WHERE 日期 = '20240102'";
    };
    provider_->Execute(update("1.5"));
    provider_->Execute(update("2.5"));
    auto other = Open("Other");
    other->Execute(
        "DROP TABLE 指標 CREATE TABLE 指標(值 int, 日期 nvarchar(8)) INSERT INTO 指標 VALUES (0, '20240102')");
    EXPECT_EQ(ErrorOf(*provider_, update("3.5")), "ran");
    EXPECT_EQ(ResultsOf(*provider_, "SELECT * FROM 指標"), "值,日期:3,20240102");
    EXPECT_EQ(ErrorOf(*provider_, update("4.5")), "ran");
    EXPECT_EQ(ResultsOf(*provider_, "SELECT * FROM 指標"), "值,日期:4,20240102");
    other->Execute("DROP TABLE 指標");
    EXPECT_EQ(ErrorOf(*provider_, update("5.5")), "Invalid object name '指標'.");
    other->Execute(
        "CREATE TABLE 指標(日期 nvarchar(8), 值 float, 備註 nvarchar(10)) INSERT INTO 指標 VALUES ('20240102', 0, '')");
    other->Close();
    EXPECT_EQ(ErrorOf(*provider_, update("6.5")), "ran");
    EXPECT_EQ(ErrorOf(*provider_, update("7.5")), "ran");
    EXPECT_EQ(ResultsOf(*provider_, "SELECT * FROM 指標"), "日期,值,備註:20240102,7.5,");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(home_.path() / "database" / "northwind.db",
                                                  "DELETE FROM 指標; DROP TABLE 指標"));
    EXPECT_EQ(ErrorOf(*provider_, update("8.5")), "Invalid object name '指標'.");
}

}  // namespace
}  // namespace qv::sqlite
