// Texts that differ only in the names of a caller's scratch tables (made, read and dropped call after
// call under new names): one kept translation serves them all, each reads its own table's rows, and a
// table made with other columns, types, collations or keys, or named so that its text could be read
// otherwise, is translated afresh. The batches that make such a table (SELECT … INTO, after an IF that drops
// one of its name) share one translation too, while the objects they read are the same and the IF finds no
// table of that name. So does a call's clean-up, which drops each of its tables when the object list holds
// its name.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/tsql/scratch_names.h"
#include "platform/tsql/translation_cache.h"
#include "platform/vb/conversions.h"
#include "sqlite_test_support.h"
#include "support/other_process.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::ProviderSettings;
using testing::Scalar;

// The scratch tables of these tests carry "(call" in their names, as a caller's carry its call's tag.
bool CallScratchName(std::string_view name) {
    return name.find("(call") != std::string_view::npos;
}

// `name` written as a bracketed T-SQL name.
std::string Bracketed(const std::string& name) {
    std::string text = "[";
    for (const char c : name) text += c == ']' ? std::string("]]") : std::string(1, c);
    return text + "]";
}

class ScratchNameTranslations : public ::testing::Test {
protected:
    ScratchNameTranslations() : provider_(OpenEmbeddedProvider(ProviderSettings(home_, "QvLink"))) {
        tsql::SetScratchNameTest(&CallScratchName);
    }
    ~ScratchNameTranslations() override {
        tsql::SetScratchNameTest(nullptr);
        provider_->Close();
    }

    // Makes scratch table `name` with `columns` and the rows `values`, reads it with `query` (whose "@"
    // stands for the table), drops it as a call's clean-up does, and answers what the query gave; counts
    // the query in queries_translated_ when it was translated afresh.
    std::string Call(const std::string& name, const std::string& columns, const std::string& values,
                     const std::string& query) {
        const std::string table = Bracketed(name);
        provider_->Execute("CREATE TABLE " + table + " (" + columns + ") INSERT INTO " + table + " VALUES " + values);
        std::string text = query;
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + table.size()))
            text.replace(at, 1, table);
        const std::uint64_t translated = tsql::BatchesTranslated();
        const std::string answer = Scalar(*provider_, text);
        queries_translated_ += tsql::BatchesTranslated() - translated;
        provider_->Execute("DROP TABLE " + table);
        return answer;
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
    std::uint64_t queries_translated_ = 0;
};

constexpr const char* kColumns = "代號 nvarchar(10), 收盤 int";
constexpr const char* kSumOf2330 = "SELECT SUM(收盤) AS 合計 FROM (SELECT * FROM @) [1] WHERE 代號 = '2330'";

TEST_F(ScratchNameTranslations, CallsOfOtherNamesShareOneTranslationAndReadTheirOwnRows) {
    const auto call = [&](int n) {
        const std::string value = std::to_string(n * 100);
        return Call("PC01_temp2026/12/16 01:31:32(call-" + std::to_string(n) + ")新高1", kColumns,
                    "('2330', " + value + "), ('2317', 7), ('2330', 1)", kSumOf2330);
    };
    EXPECT_EQ(call(1), "101");
    EXPECT_EQ(call(2), "201");
    queries_translated_ = 0;
    for (int n = 3; n <= 6; ++n) EXPECT_EQ(call(n), std::to_string(n * 100 + 1));
    EXPECT_EQ(queries_translated_, 0u);
}

// A query over a table made with another definition than the tables before it (another type, collation or
// key) is translated for it: where the change decides the answer, the translation kept for the tables
// before would answer otherwise.
TEST_F(ScratchNameTranslations, ATableOfAnotherDefinitionIsTranslatedAfresh) {
    struct Case {
        const char* what;
        const char* columns;  // instead of kColumns
        const char* values;
        const char* query;
        const char* kept_answer;  // over kColumns
        const char* answer;       // over `columns`
    };
    const Case cases[] = {
        {"a column's type", "代號 nvarchar(10), 收盤 float", "('ab', 1.25), ('ab', 1.5)", "SELECT SUM(收盤) FROM @",
         "2", "2.75"},
        {"a column's collation", "代號 nvarchar(10) COLLATE Latin1_General_CI_AS, 收盤 int", "('ab', 1), ('AB', 2)",
         "SELECT COUNT(*) FROM @ WHERE 代號 = 'ab'", "2", "2"},
        {"a key", "代號 nvarchar(10) NOT NULL PRIMARY KEY, 收盤 int", "('ab', 1), ('AC', 2)",
         "SELECT COUNT(*) FROM @ WHERE 代號 = 'ab'", "1", "1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto name = [&] { return "PC01_temp(call-" + std::to_string(++n) + ")表"; };
        for (int run = 0; run < 3; ++run) EXPECT_EQ(Call(name(), kColumns, c.values, c.query), c.kept_answer);
        queries_translated_ = 0;
        EXPECT_EQ(Call(name(), c.columns, c.values, c.query), c.answer);
        EXPECT_EQ(queries_translated_, 1u);
        EXPECT_EQ(Call(name(), kColumns, c.values, c.query), c.kept_answer);
    }
}

// Names that must be quoted in T-SQL ("]" written "]]") share the translation as well; a name that holds a
// quote, which SQL text writes doubled, is translated afresh every time. Each reads its own rows.
TEST_F(ScratchNameTranslations, NamesThatNeedQuoting) {
    struct Case {
        const char* base;
        std::uint64_t translated;  // by the last three calls
    };
    for (const Case& c : {Case{"甲 ]表[ (call-", 0}, Case{"乙 \"表' (call-", 3}}) {
        SCOPED_TRACE(c.base);
        const auto call = [&](int n) {
            return Call(c.base + std::to_string(n) + ")]", kColumns, "('2330', " + std::to_string(n) + ")", kSumOf2330);
        };
        EXPECT_EQ(call(1), "1");
        EXPECT_EQ(call(2), "2");
        queries_translated_ = 0;
        for (int n = 3; n <= 5; ++n) EXPECT_EQ(call(n), std::to_string(n));
        EXPECT_EQ(queries_translated_, c.translated);
    }
}

// Two places that name one table in one text and two tables in the next: the next is translated afresh
// and joins its two tables.
TEST_F(ScratchNameTranslations, ATextThatNamesItsTablesOtherwiseIsTranslatedAfresh) {
    const auto make = [&](const std::string& name, int value) {
        provider_->Execute("CREATE TABLE [" + name + "] (代號 nvarchar(10), 收盤 int) INSERT INTO [" + name +
                           "] VALUES ('2330', " + std::to_string(value) + ")");
    };
    const auto joined = [&](const std::string& first, const std::string& second) {
        return Scalar(*provider_,
                      "SELECT a.收盤 * 10 + b.收盤 FROM [" + first + "] a JOIN [" + second + "] b ON a.代號 = b.代號");
    };
    make("A(call-1)", 1);
    make("B(call-2)", 2);
    make("C(call-3)", 3);
    EXPECT_EQ(joined("A(call-1)", "A(call-1)"), "11");
    EXPECT_EQ(joined("B(call-2)", "B(call-2)"), "22");
    EXPECT_EQ(joined("C(call-3)", "C(call-3)"), "33");
    EXPECT_EQ(joined("B(call-2)", "C(call-3)"), "23");
    EXPECT_EQ(joined("c(CALL-3)", "A(call-1)"), "31");
}

// A call's name written where it names no table (a result column, a derived table, a text literal, a
// column of the table) shapes what the text answers: each call's answer carries its own name.
TEST_F(ScratchNameTranslations, ACallsNameElsewhereThanAsItsTableIsReadAsThatCallsName) {
    struct Case {
        const char* what;
        const char* columns;  // "$" stands for the call's name
        const char* query;    // "@" stands for the table, "$" for its name
        const char* column;   // the answer's column; "$" stands for the call's name
    };
    const Case cases[] = {
        {"a result column", "代號 nvarchar(10), 張數 int", "SELECT SUM(張數) AS @ FROM @", "$"},
        {"a derived table qualifying its column", "代號 nvarchar(10), 張數 int",
         "SELECT SUM(@.張數) AS 合計 FROM (SELECT * FROM @) AS @", "合計"},
        {"a text literal", "代號 nvarchar(10), 張數 int",
         "SELECT SUM(張數) AS 合計 FROM @ WHERE OBJECT_ID('$') IS NOT NULL AND OBJECT_ID('$x') IS NULL", "合計"},
        {"a column of the table", "代號 nvarchar(10), [張數$] int", "SELECT SUM([張數$]) AS 合計 FROM @", "合計"},
    };
    const auto with_name = [](std::string text, const std::string& mark, const std::string& name) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + name.size()))
            text.replace(at, mark.size(), name);
        return text;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int run = 1; run <= 4; ++run) {
            const std::string name = "PC01_temp(call-" + std::to_string(++n) + ")表";
            const std::string table = Bracketed(name);
            const auto named = [&](const std::string& text) {
                return with_name(with_name(text, "@", table), "$", name);
            };
            provider_->Execute(named("CREATE TABLE @ (" + std::string(c.columns) + ")"));
            provider_->Execute("INSERT INTO " + table + " VALUES ('2330', " + std::to_string(run) + "), ('2317', 1)");
            const auto results = provider_->Execute(named(c.query));
            ASSERT_EQ(results.size(), 1u);
            ASSERT_EQ(results[0].rows.size(), 1u);
            EXPECT_EQ(results[0].columns.at(0).name, with_name(c.column, "$", name));
            EXPECT_EQ(vb::CStr(results[0].rows[0].at(0)), std::to_string(run + 1));
            provider_->Execute("DROP TABLE " + table);
        }
    }
}

// Another connection drops a call's table and makes the next call's with other columns: the text over the
// next table, run here, is translated for the table as it is made.
TEST_F(ScratchNameTranslations, ATableAnotherConnectionMakesWithOtherColumnsIsTranslatedAfresh) {
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    const char* query = "SELECT SUM(收盤) FROM @";
    EXPECT_EQ(Call("PC01_temp(call-1)表", kColumns, "('2330', 1), ('2330', 2)", query), "3");
    EXPECT_EQ(Call("PC01_temp(call-2)表", kColumns, "('2330', 1), ('2330', 2)", query), "3");
    other->Execute(
        "CREATE TABLE [PC01_temp(call-3)表] (代號 nvarchar(10), 收盤 float) "
        "INSERT INTO [PC01_temp(call-3)表] VALUES ('2330', 1.25), ('2330', 1.5)");
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(收盤) FROM [PC01_temp(call-3)表]"), "2.75");
    other->Execute("DROP TABLE [PC01_temp(call-3)表]");
    EXPECT_EQ(Call("PC01_temp(call-4)表", kColumns, "('2330', 1), ('2330', 2)", query), "3");
    other->Close();
}

// A call's scratch table that another connection reads while the call's connection makes it, makes it again
// with other columns or drops it: each reading, on either connection, finds the table as it stands then.
TEST_F(ScratchNameTranslations, AScratchTableIsReadAsItStandsOnEveryConnection) {
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    const std::string table = Bracketed("PC01_temp2026/12/16 01:31:32(call-1)新高1");
    const std::string read = "SELECT SUM(收盤) FROM " + table;
    const auto answer = [&](ado::Provider& provider) {
        try {
            const auto results = provider.Execute("SELECT * FROM " + table);
            return Scalar(provider, read) + " in " + std::to_string(results.at(0).columns.size()) + " columns";
        } catch (const ado::ProviderError& error) {
            return std::string("error: ") + error.what();
        }
    };
    struct Step {
        const char* batch;  // run by the call's connection; "@" stands for the table
        const char* read;   // by either connection after it
    };
    const Step steps[] = {
        {"", "error: Invalid object name 'PC01_temp2026/12/16 01:31:32(call-1)新高1'."},
        {"CREATE TABLE @ (代號 nvarchar(10), 收盤 int) INSERT INTO @ VALUES ('2330', 3)", "3 in 2 columns"},
        {"DROP TABLE @ SELECT 收盤 INTO @ FROM (SELECT 5 AS 收盤) [1]", "5 in 1 columns"},
        {"DROP TABLE @", "error: Invalid object name 'PC01_temp2026/12/16 01:31:32(call-1)新高1'."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.batch);
        std::string batch = step.batch;
        for (std::size_t at = batch.find('@'); at != std::string::npos; at = batch.find('@', at + table.size()))
            batch.replace(at, 1, table);
        if (!batch.empty()) provider_->Execute(batch);
        for (int reading = 0; reading < 2; ++reading) {
            EXPECT_EQ(answer(*other), step.read);
            EXPECT_EQ(answer(*provider_), step.read);
        }
    }
    other->Close();
}

// The batch a call's clean-up runs for each of its scratch tables: drop it when the object list holds its name.
std::string DroppingBatch(const std::string& name) {
    return "if exists(SELECT * FROM sysobjects WHERE (name = '" + name + "')) drop table " + Bracketed(name);
}

// The clean-up of each call's table, made after the last call's was dropped: one kept translation serves
// every call's name, and each run drops that call's own table only.
TEST_F(ScratchNameTranslations, TheCleanUpOfEachCallsTableSharesOneTranslationAndDropsItsOwnTable) {
    const auto name = [](int n) { return "PC01_temp2026/12/16 01:31:32(call-" + std::to_string(n) + ")新高1"; };
    const auto listed = [&](int n) {
        return Scalar(*provider_, "SELECT COUNT(*) FROM sysobjects WHERE name = '" + name(n) + "'");
    };
    const auto make = [&](int n) {
        provider_->Execute("CREATE TABLE " + Bracketed(name(n)) + " (" + kColumns + ") INSERT INTO " +
                           Bracketed(name(n)) + " VALUES ('2330', " + std::to_string(n) + ")");
    };
    make(0);  // another call's, which stays
    for (int n = 1; n <= 6; ++n) {
        make(n);
        if (n == 3) queries_translated_ = 0;
        const std::uint64_t translated = tsql::BatchesTranslated();
        provider_->Execute(DroppingBatch(name(n)));
        queries_translated_ += tsql::BatchesTranslated() - translated;
        EXPECT_EQ(listed(n), "0") << n;
        EXPECT_EQ(listed(0), "1") << n;
    }
    EXPECT_EQ(queries_translated_, 0u);
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(收盤) FROM " + Bracketed(name(0))), "0");
}

// Once the clean-up's batch is served from its kept translation, the next name answers as the batch run
// afresh does: no object of that name leaves everything as it is; a view of that name is refused, as DROP
// TABLE refuses a view, and stays; a table another connection made is dropped for that connection too.
TEST_F(ScratchNameTranslations, TheKeptCleanUpAnswersTheNextNameAsTheBatchRunAfreshDoes) {
    struct Case {
        const char* what;
        const char* make;    // run by `other` before the clean-up; "@" stands for the table
        bool refused;        // the clean-up refuses to drop it
        const char* listed;  // objects of that name after it
    };
    const Case cases[] = {
        {"no object of that name", "", false, "0"},
        {"a view of that name", "CREATE VIEW @ AS SELECT 1 AS 一", true, "1"},
        {"a table another connection made", "CREATE TABLE @ (代號 nvarchar(10), 收盤 int)", false, "0"},
    };
    auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto name = [](int k) { return "PC01_temp(call-" + std::to_string(k) + ")表"; };
        // Calls until one is served the kept batch.
        bool served = false;
        for (int round = 0; round < 5 && !served; ++round) {
            provider_->Execute("CREATE TABLE " + Bracketed(name(++n)) + " (" + kColumns + ")");
            const std::uint64_t translated = tsql::BatchesTranslated();
            provider_->Execute(DroppingBatch(name(n)));
            served = tsql::BatchesTranslated() == translated;
        }
        ASSERT_TRUE(served);
        const std::string table = Bracketed(name(++n));
        std::string make = c.make;
        if (const std::size_t at = make.find('@'); at != std::string::npos) make.replace(at, 1, table);
        if (!make.empty()) other->Execute(make);
        std::string answer;
        try {
            provider_->Execute(DroppingBatch(name(n)));
        } catch (const ado::ProviderError& error) {
            answer = std::string("error: ") + error.what();
        }
        EXPECT_EQ(answer, c.refused ? "error: Cannot use DROP TABLE with '" + name(n) + "' because '" + name(n) +
                                          "' is a view. Use DROP VIEW."
                                    : std::string());
        const std::string count = "SELECT COUNT(*) FROM sysobjects WHERE name = '" + name(n) + "'";
        EXPECT_EQ(Scalar(*provider_, count), c.listed);
        EXPECT_EQ(Scalar(*other, count), c.listed);
        if (std::string_view(c.listed) == "1") other->Execute("DROP VIEW " + table);
    }
    other->Close();
}

// The batch a caller runs to keep the rows of `query` in its scratch table `name`: drop a table of that name
// if one stands, then SELECT … INTO it.
std::string MakingBatch(const std::string& name, const std::string& query) {
    return " if exists(SELECT * FROM sysobjects WHERE (name='" + name + "'))  drop table " + Bracketed(name) +
           "  SELECT * Into " + Bracketed(name) + " FROM (" + query + ") [加入的資料內容] ";
}

// Scratch tables made by SELECT … INTO from the highest close of each code up to a day: the batch that makes
// each (named anew every call) and reads from a source table it does not change.
class ScratchTableMaking : public ScratchNameTranslations {
protected:
    ScratchTableMaking() { MakeSource("收盤 int", "10", "20"); }

    // (Re)makes the source: code 2330 closes at `first` on day 1 and at twice that from day 2 on, 2317 at
    // `other` every day.
    void MakeSource(const std::string& close, const std::string& first, const std::string& other) {
        provider_->Execute("IF EXISTS(SELECT * FROM sysobjects WHERE name = '日收盤') DROP TABLE 日收盤");
        provider_->Execute("CREATE TABLE 日收盤 (代號 nvarchar(10), 日期 nvarchar(8), " + close + ")");
        for (int day = 1; day <= 9; ++day) {
            const std::string value = day == 1 ? first : "(" + first + ") * 2";
            provider_->Execute("INSERT INTO 日收盤 VALUES ('2330', '2024070" + std::to_string(day) + "', " + value +
                               "), ('2317', '2024070" + std::to_string(day) + "', " + other + ")");
        }
    }

    // Runs the batch that makes call `n`'s table from the highest closes up to day `day`, and answers the sum
    // of its rows; counts the batch in makings_translated_ when it was translated afresh.
    std::string Make(int n, int day) {
        const std::string name = Name(n);
        const std::string query = "SELECT MAX(收盤) AS [最大], 代號 FROM 日收盤 WHERE 日期 <= '2024070" +
                                  std::to_string(day) + "' GROUP BY 代號";
        const std::uint64_t translated = tsql::BatchesTranslated();
        provider_->Execute(MakingBatch(name, query));
        makings_translated_ += tsql::BatchesTranslated() - translated;
        return Scalar(*provider_, "SELECT SUM([最大]) FROM " + Bracketed(name));
    }
    static std::string Name(int n) { return "PC01_temp2026/12/16 01:31:32(call-" + std::to_string(n) + ")新高1"; }
    void Drop(int n) { provider_->Execute("DROP TABLE " + Bracketed(Name(n))); }

    std::uint64_t makings_translated_ = 0;
};

TEST_F(ScratchTableMaking, CallsOfOtherNamesShareOneTranslationAndFillTheirOwnTables) {
    for (int n = 1; n <= 6; ++n) {
        if (n == 3) makings_translated_ = 0;
        // Up to day 1 the highest close of 2330 is 10; from day 2 on, 20.
        EXPECT_EQ(Make(n, n % 2 + 1), n % 2 == 0 ? "30" : "40") << n;
        Drop(n);
    }
    EXPECT_EQ(makings_translated_, 0u);
}

// The source made again with another type: the table made from it takes that type, as a translation made
// for it now would make it, and the batch is served again from then on.
TEST_F(ScratchTableMaking, ASourceMadeAgainWithOtherColumnsIsTranslatedAfresh) {
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(Make(n, 2), "40");
        Drop(n);
    }
    MakeSource("收盤 float", "1.25", "0.5");
    makings_translated_ = 0;
    EXPECT_EQ(Make(4, 2), "3");
    EXPECT_EQ(makings_translated_, 1u);
    Drop(4);
    EXPECT_EQ(Make(5, 1), "1.75");
    EXPECT_EQ(makings_translated_, 1u);
}

// A table of the call's name stands already: the test that found none when the batch was kept finds one, so
// the batch takes the other branch (drops it and makes it anew, with the query's columns and rows only).
TEST_F(ScratchTableMaking, ABatchWhoseTableStandsAlreadyTakesTheOtherBranch) {
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(Make(n, 2), "40");
        Drop(n);
    }
    provider_->Execute("CREATE TABLE " + Bracketed(Name(4)) + " (代號 nvarchar(10), [最大] int, 舊 int) INSERT INTO " +
                       Bracketed(Name(4)) + " VALUES ('2454', 1000, 1)");
    makings_translated_ = 0;
    EXPECT_EQ(Make(4, 1), "30");
    EXPECT_EQ(makings_translated_, 1u);
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM " + Bracketed(Name(4))), "2");
    const auto made = provider_->Execute("SELECT * FROM " + Bracketed(Name(4)));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].columns.size(), 2u);
    Drop(4);
    EXPECT_EQ(Make(5, 2), "40");
    EXPECT_EQ(makings_translated_, 1u);
}

// Another process changes, between two calls, what the kept batch finds or reads: it makes the next call's
// table, adds a code to the source, or makes the source again with another type. The next call answers as
// the batch translated now would: it drops the table that stands, makes it with the query's two columns only
// and fills it from the source as it is now.
TEST_F(ScratchTableMaking, WhatAnotherProcessChangesBetweenCallsIsReadByTheNextCall) {
    struct Case {
        const char* change;  // the other process's batch; "@" stands for the next call's table
        const char* sum;     // of the highest closes up to day 1 in the table that call makes
        const char* rows;    // in that table
    };
    const Case cases[] = {
        {"CREATE TABLE @ (代號 nvarchar(10), [最大] int, 舊 int) INSERT INTO @ VALUES ('2454', 1000, 1)", "30", "2"},
        {"INSERT INTO 日收盤 VALUES ('2454', '20240701', 100)", "130", "3"},
        {"DROP TABLE 日收盤 CREATE TABLE 日收盤 (代號 nvarchar(10), 日期 nvarchar(8), 收盤 float) "
         "INSERT INTO 日收盤 VALUES ('2330', '20240701', 1.25), ('2317', '20240701', 0.5)",
         "1.75", "2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        MakeSource("收盤 int", "10", "20");
        // Calls until one is served the kept batch.
        bool served = false;
        for (int round = 0; round < 5 && !served; ++round) {
            makings_translated_ = 0;
            EXPECT_EQ(Make(++n, 2), "40");
            Drop(n);
            served = makings_translated_ == 0;
        }
        ASSERT_TRUE(served);
        std::string change = c.change;
        for (std::size_t at = change.find('@'); at != std::string::npos; at = change.find('@', at + 1))
            change.replace(at, 1, Bracketed(Name(n + 1)));
        ASSERT_TRUE(qv::testing::RunInOtherProcess([&] {
            auto other = OpenEmbeddedProvider(ProviderSettings(home_, "Other"));
            other->Execute(change);
            other->Close();
            return true;
        }));
        EXPECT_EQ(Make(++n, 1), c.sum);
        const auto made = provider_->Execute("SELECT * FROM " + Bracketed(Name(n)));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].columns.size(), 2u);
        EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM " + Bracketed(Name(n))), c.rows);
        Drop(n);
    }
}

}  // namespace
}  // namespace qv::sqlite
