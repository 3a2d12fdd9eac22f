#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded_database.h"
#include "foundation/settings_stores.h"
#include "foundation/sysdata_read_ahead.h"
#include "platform/sqlite/statement_tally.h"
#include "platform/system/clock.h"
#include "platform/ui/message_loop.h"
#include "support/other_process.h"

namespace qv::foundation {
namespace {

class SysDataTest : public ::testing::Test {
protected:
    SysDataTest() {
        db_.Run(
            "create table sysdata (appname nvarchar(50), sectionname nvarchar(50), keyname nvarchar(50), "
            "setting nvarchar(255))");
    }
    testing::EmbeddedDatabase db_;
};

TEST_F(SysDataTest, SavedSettingsReadBackTrimmed) {
    GSub_SaveSysData("DrevonaServer", "TYPE", "MainTable", "  A001,B002 ");
    EXPECT_EQ(GFunStr_GetSysData("DrevonaServer", "TYPE", "MainTable", "x"), "A001,B002");
    GSub_SaveSysData("DrevonaServer", "TYPE", "MainTable", "台積電");
    EXPECT_EQ(GFunStr_GetSysData("DrevonaServer", "TYPE", "MainTable", "x"), "台積電");
    EXPECT_EQ(GFunStr_QueryFirstValue("select count(*) from sysdata", ""), "1");
}

TEST_F(SysDataTest, MissingRowGivesTheDefaultUntrimmedAndNullGivesEmptyText) {
    EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "TIME", " 20 "), " 20 ");
    db_.Run("insert into sysdata values ('QvQuote', 'TYPE', 'News', null)");
    EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "News", "default"), "");
}

TEST_F(SysDataTest, QuotesInValuesStayInsideTheirLiterals) {
    GSub_SaveSysData("Drevona", "TYPE", "Owner's", "O'Brien'); drop table sysdata; --");
    EXPECT_EQ(GFunStr_GetSysData("Drevona", "TYPE", "Owner's", ""), "O'Brien'); drop table sysdata; --");
    EXPECT_TRUE(QueryRunner().QueryOk);
    EXPECT_EQ(GFunStr_GetSysData("Drevona", "TYPE", "Owner' or '1'='1", "none"), "none");
}

// Each call of a request reads the same settings again: every key answers its own row, as it now is after a
// change by this connection and by another process.
TEST_F(SysDataTest, SettingsReadAgainAnswerTheirRowsAsTheyNowAre) {
    GSub_SaveSysData("QvQuote", "TYPE", "Do", "1");
    GSub_SaveSysData("QvQuote", "TYPE", "TIME", "20");
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "Do", "x"), "1");
        EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "TIME", "x"), "20");
        EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "News", "x"), "x");
    }
    GSub_SaveSysData("QvQuote", "TYPE", "Do", "0");
    EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "Do", "x"), "0");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(db_.Home() / "database" / "northwind.db",
                                                  "UPDATE sysdata SET setting = '25' WHERE keyname = 'TIME'; "
                                                  "INSERT INTO sysdata VALUES ('QvQuote', 'TYPE', 'News', 'N1')"));
    EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "TIME", "x"), "25");
    EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "News", "x"), "N1");
    EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "Do", "x"), "0");
}

TEST_F(SysDataTest, FailedQueryGivesTheDefault) {
    db_.Run("drop table sysdata");
    EXPECT_EQ(GFunStr_GetSysData("DrevonaServer", "TYPE", "TIME", "15"), "15");
    EXPECT_FALSE(QueryRunner().QueryOk);
    GSub_SaveSysData("DrevonaServer", "TYPE", "TIME", "15");
    EXPECT_FALSE(QueryRunner().QueryOk);
}

// A clock whose every reading is two seconds after the one before, so every statement reaches the
// slow-query log and its exact text can be read there.
class SlowClock final : public platform::Clock {
public:
    platform::LocalTime Now() const override {
        seconds_ += 2;
        return {2024, 3, 5, 10, seconds_ / 60 % 60, seconds_ % 60, 0};
    }
    std::uint32_t TickCount() const override { return 0; }

private:
    mutable int seconds_ = 0;
};

TEST_F(SysDataTest, StatementsAreSentExactlyAsWritten) {
    platform::SetClock(std::make_shared<SlowClock>());
    GSub_SaveSysData("Drevona", "TYPE", "Date", "20240105");
    GFunStr_GetSysData("Drevona", "TYPE", "Date", "");
    platform::SetClock(nullptr);
    const std::string log = db_.Read("qvlink_Spend.log");
    EXPECT_NE(log.find("\r\nif exists(SELECT * FROM Northwind.dbo.sysdata where appname='Drevona' and "
                       "sectionname='TYPE' and keyname='Date')  begin UPDATE Northwind.dbo.sysdata SET  "
                       "setting='20240105' where appname='Drevona' and sectionname='TYPE' and keyname='Date' end  "
                       "else  begin insert into Northwind.dbo.sysdata(appname,sectionname,keyname,setting) "
                       "values('Drevona','TYPE','Date','20240105') end \r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\nselect setting from Northwind.dbo.sysdata where appname='Drevona' and "
                       "sectionname='TYPE' and keyname='Date'\r\n"),
              std::string::npos)
        << log;
}

// The settings a read-ahead of the four keys below answers, each with its own read's outcome, and the
// number of statements on sysdata the engine ran for them.
struct ReadSettings {
    std::vector<std::string> values;
    std::vector<bool> outcomes;
    long statements = 0;
};

constexpr SysDataKey kReadAheadKeys[] = {{"QvQuote", "TYPE", "Do"},
                                         {"QvQuote", "TYPE", "News"},
                                         {"DrevonaServer", "TYPE", "TIME"},
                                         {"QvQuote", "TYPE", "X"}};

ReadSettings ReadFourSettings(bool read_ahead) {
    sqlite::StatementTally& tally = sqlite::Statements();
    tally = {};
    tally.keep_texts = true;
    ReadSettings read;
    {
        std::optional<SysDataReadAhead> ahead;
        if (read_ahead) ahead.emplace(kReadAheadKeys);
        for (const SysDataKey& key : kReadAheadKeys) {
            read.values.push_back(GFunStr_GetSysData(key.appname, key.sectionname, key.keyname, "預設"));
            read.outcomes.push_back(QueryRunner().QueryOk);
        }
    }
    read.statements = std::count_if(tally.executed_texts.begin(), tally.executed_texts.end(),
                                    [](const std::string& text) { return text.find("sysdata") != std::string::npos; });
    tally = {};
    return read;
}

// Read ahead, the settings are what each read answers on its own (the first of two rows, Null as the empty
// text, the default for a missing row), read by one statement instead of one each.
TEST_F(SysDataTest, ReadAheadAnswersEachSettingAsItsOwnReadWithOneStatement) {
    db_.Run(
        "insert into sysdata values ('QvQuote', 'TYPE', 'Do', '  1 '); "
        "insert into sysdata values ('QvQuote', 'TYPE', 'News', null); "
        "insert into sysdata values ('DrevonaServer', 'TYPE', 'TIME', '15'); "
        "insert into sysdata values ('DrevonaServer', 'TYPE', 'TIME', '16')");
    const std::vector<std::string> expected = {"1", "", "15", "預設"};
    const ReadSettings one_each = ReadFourSettings(false);
    EXPECT_EQ(one_each.values, expected);
    EXPECT_EQ(one_each.statements, 4);
    const ReadSettings ahead = ReadFourSettings(true);
    EXPECT_EQ(ahead.values, expected);
    EXPECT_EQ(ahead.outcomes, std::vector<bool>(4, true));
    EXPECT_EQ(ahead.statements, 1);
    // A key it does not hold is read on its own.
    SysDataReadAhead again(kReadAheadKeys);
    EXPECT_EQ(GFunStr_GetSysData("QvQuote", "TYPE", "x", "d"), "d");
}

// A read-ahead reads the rows as they are at its first read, after a change by another process; while a turn
// of the message loop could deliver something (a yield hook here), or when its statement fails, each read
// runs its own statement, with the same answers and the failure logged for each read.
TEST_F(SysDataTest, ReadAheadReadsRowsAsTheyNowAreOrLeavesEachReadToItsOwnStatement) {
    db_.Run("insert into sysdata values ('QvQuote', 'TYPE', 'Do', '1')");
    EXPECT_EQ(ReadFourSettings(true).values[0], "1");
    ASSERT_TRUE(qv::testing::RunSqlInOtherProcess(db_.Home() / "database" / "northwind.db",
                                                  "UPDATE sysdata SET setting = '0' WHERE keyname = 'Do'"));
    EXPECT_EQ(ReadFourSettings(true).values[0], "0");

    // A write of the table in between leaves no reading of a single key current: the read-ahead above gives way
    // to a read of each key when the clock's second turns while it runs (as the slow-query log counts a
    // second), and those readings would answer the reads below without a statement.
    db_.Run("update sysdata set setting = '0' where keyname = 'Do'");
    ui::SetYieldHook([] {});
    const ReadSettings with_yield_hook = ReadFourSettings(true);
    ui::SetYieldHook({});
    EXPECT_EQ(with_yield_hook.values, (std::vector<std::string>{"0", "預設", "預設", "預設"}));
    EXPECT_EQ(with_yield_hook.statements, 4);

    db_.Run("drop table sysdata");
    const std::uint64_t failures = QueryRunner().Failures;
    const ReadSettings failed = ReadFourSettings(true);
    EXPECT_EQ(failed.values, std::vector<std::string>(4, "預設"));
    EXPECT_EQ(failed.outcomes, std::vector<bool>(4, false));
    EXPECT_EQ(QueryRunner().Failures - failures, 4u);
}

TEST_F(SysDataTest, RecommendationTextNumberOne) {
    EXPECT_EQ(GFunStr_ReadRecommendText(), "");
    db_.Run("create table sysrecommend (編號 nvarchar(10), 內容 nvarchar(100))");
    EXPECT_EQ(GFunStr_ReadRecommendText(), "");
    db_.Run("insert into sysrecommend values ('2', '其他'); insert into sysrecommend values ('1', '  今日推薦 ')");
    EXPECT_EQ(GFunStr_ReadRecommendText(), "今日推薦");
}

}  // namespace
}  // namespace qv::foundation
