// A table dropped and made again by the SELECT … INTO that follows the DROP holds what a new table made
// by that SELECT holds (its rows and columns, no index, key or rows of the old one, gone when the SELECT
// fails), and when it is made exactly as before the statements compiled against it stay in use.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ado/provider.h"
#include "platform/sqlite/embedded_provider.h"
#include "platform/sqlite/statement_tally.h"
#include "sqlite_test_support.h"
#include "support/temp_home.h"

namespace qv::sqlite {
namespace {

using testing::Scalar;

// The batch a scratch table is replaced with: dropped when it exists, then made from `query`.
std::string Replace(const std::string& query) {
    return " if exists(SELECT * FROM sysobjects WHERE (name='組合')) drop table [組合] SELECT * Into [組合] FROM (" +
           query + ") [加入的資料內容] ";
}

// The members' changes of day `day`.
std::string DayQuery(const std::string& day) {
    return " select 代號,[漲幅] as [漲幅] from 行情 WHERE 日期 = '" + day + "' AND 代號 in ('2330','2317') ";
}

class ReplacedTable : public ::testing::Test {
protected:
    ReplacedTable() : provider_(OpenEmbeddedProvider(testing::ProviderSettings(home_, "QvLink"))) {
        provider_->Execute(
            "CREATE TABLE 行情(日期 nvarchar(8), 代號 nvarchar(10), 漲幅 real) INSERT INTO 行情 VALUES "
            "('20240627', '2330', 1.5), ('20240627', '2317', -0.5), ('20240628', '2330', 3), ('20240628', '2317', 2), "
            "('20240628', '1101', 9)");
    }
    ~ReplacedTable() override { provider_->Close(); }

    // The error `batch` fails with, or "ran".
    std::string ErrorOf(const std::string& batch) {
        try {
            provider_->Execute(batch);
            return "ran";
        } catch (const ado::ProviderError& e) {
            return e.what();
        }
    }

    qv::testing::TempHome home_;
    std::unique_ptr<ado::Provider> provider_;
};

TEST_F(ReplacedTable, HoldsTheNewRowsAndKeepsTheStatementsCompiledAgainstIt) {
    const std::string average = "SELECT Avg([漲幅]) as 平均漲幅 FROM (select * from [組合]) as [表] ";
    provider_->Execute(Replace(DayQuery("20240627")));
    EXPECT_EQ(Scalar(*provider_, average), "0.5");
    provider_->Execute(Replace(DayQuery("20240627")));
    EXPECT_EQ(Scalar(*provider_, average), "0.5");
    const StatementTally before = Statements();
    provider_->Execute(Replace(DayQuery("20240628")));
    EXPECT_EQ(Scalar(*provider_, average), "2.5");
    EXPECT_EQ(Statements().prepares, before.prepares);
    EXPECT_EQ(Statements().reprepares, before.reprepares);
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM sysobjects WHERE name = '組合'"), "1");
    EXPECT_EQ(Scalar(*provider_, "SELECT COUNT(*) FROM [組合]"), "2");
}

// What the old table had beyond the new SELECT's rows and columns is gone with it.
TEST_F(ReplacedTable, KeepsNothingOfTheOldTable) {
    const std::string both_days = " select 代號, 漲幅 from 行情 WHERE 代號 = '2330' ";
    struct Case {
        const char* change;  // made on the old table after the first replacement
        const char* query;   // of the second replacement
        const char* check;
        const char* answer;
    };
    const Case cases[] = {
        {"CREATE UNIQUE INDEX 唯一 ON [組合](代號)", "", "SELECT COUNT(*) FROM [組合]", "2"},
        {"ALTER TABLE [組合] WITH NOCHECK ADD CONSTRAINT [PK_組合] PRIMARY KEY CLUSTERED (代號)", "",
         "SELECT COUNT(*) FROM [組合]", "2"},
        {"", " select 代號, 漲幅, 日期 from 行情 WHERE 代號 = '2330' ", "SELECT MAX(日期) FROM [組合]", "20240628"},
        {"", " select 代號, 漲幅 * 2 as 漲幅 from 行情 WHERE 代號 = '2330' ", "SELECT SUM(漲幅) FROM [組合]", "9"},
    };
    for (const Case& c : cases) {
        provider_->Execute(Replace(DayQuery("20240627")));
        if (*c.change) provider_->Execute(c.change);
        provider_->Execute(Replace(*c.query ? c.query : both_days));
        EXPECT_EQ(Scalar(*provider_, c.check), c.answer) << c.change << c.query;
        provider_->Execute("DROP TABLE [組合]");
    }
}

TEST_F(ReplacedTable, IsGoneWhenTheSelectFailsOrReadsTheDroppedTable) {
    const std::string gone = "SELECT COUNT(*) FROM sysobjects WHERE name = '組合'";
    provider_->Execute(Replace(DayQuery("20240627")));
    EXPECT_EQ(ErrorOf("drop table [組合] SELECT * Into [組合] FROM [組合]"), "Invalid object name '組合'.");
    EXPECT_EQ(Scalar(*provider_, gone), "0");
    provider_->Execute(Replace(DayQuery("20240627")));
    EXPECT_EQ(ErrorOf(Replace(" select 代號, 沒有 from 行情 ")), "Invalid column name '沒有'.");
    EXPECT_EQ(Scalar(*provider_, gone), "0");
}

TEST_F(ReplacedTable, ARolledBackReplacementLeavesTheOldRows) {
    provider_->Execute(Replace(DayQuery("20240627")));
    provider_->Execute("BEGIN TRANSACTION" + Replace(DayQuery("20240628")) + "ROLLBACK TRANSACTION");
    EXPECT_EQ(Scalar(*provider_, "SELECT SUM(漲幅) FROM [組合]"), "1");
}

}  // namespace
}  // namespace qv::sqlite
