// Kind "2" commands end to end on the small sample database: main-table reports over days, months,
// quarters and years, a classification column and a market comparison, the code and dates of the WHERE
// part, and what bad input answers, always without a scratch table left behind; the report over the
// compiled indices, which the user's option compiles on the way.
#include <gtest/gtest.h>

#include "platform/settings/vb_settings.h"
#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "service/custom_report_command.h"

namespace qv::service::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

class CustomReport : public RoadDatabase {
protected:
    // The header and the rows of the answer to kind "2" `command`.
    Table Answer(const std::string& command) {
        QvConnection connection;
        std::string kind = "2";
        auto rs = connection.QvExecute(kind, command);
        Table table;
        if (!rs) return table;
        std::vector<std::string> header;
        for (long i = 0; i < rs->Fields().Count(); ++i) header.push_back(rs->Fields(i).Name());
        table.push_back(header);
        for (; !rs->Eof(); rs->MoveNext()) {
            std::vector<std::string> row;
            for (long i = 0; i < rs->Fields().Count(); ++i) row.push_back(vb::TextOf(rs->Fields(i).Value()));
            table.push_back(row);
        }
        return table;
    }

    std::string ScratchTables() { return Value("select count(*) from sysobjects where name like 'PC01[_]temp%'"); }
};

TEST_F(CustomReport, MonthlyReportAnswersItsLatestMonthsOfTheReportsCode) {
    const Table answer = Answer("select * from 台積電月營收");
    ASSERT_EQ(answer.size(), 13u);
    EXPECT_EQ(answer[0], (std::vector<std::string>{"年月", "單月營收(千)", "累計營收(千)"}));
    const Table expected = Rows(
        "select top 12 年月, [單月營收(千)], [累計營收(千)] from sysmian where 股票代號 = '2330' order by 年月 desc");
    EXPECT_EQ(Table(answer.begin() + 1, answer.end()), expected);
    EXPECT_EQ(ScratchTables(), "0");
}

TEST_F(CustomReport, PeriodsOfOtherTablesJoinTheMainRows) {
    const Table daily = Answer("select * from 台積電日收盤");
    ASSERT_EQ(daily.size(), 11u);
    EXPECT_EQ(daily[1][3], Value("select [單月營收(千)] from sysmian where 股票代號 = '2330' and 年月 = '" +
                                 daily[1][0].substr(0, 6) + "'"));
    // One usage row per table of the report.
    EXPECT_EQ(Rows("select QvMenuID from UseTableTime order by QvMenuID"), (Table{{"M002"}, {"M009"}}));
    const Table quarterly = Answer("select * from 台積電季獲利");
    ASSERT_EQ(quarterly.size(), 5u);
    EXPECT_EQ(quarterly[1][0], "202401");
    EXPECT_EQ(quarterly[1][2],
              Value("select top 1 收盤價 from sysdbase where 股票代號 = '2330' and 日期 like '202403%' "
                    "order by 日期 desc"));
    const Table yearly = Answer("select * from 台積電年度股利");
    ASSERT_GE(yearly.size(), 2u);
    EXPECT_EQ(yearly[1][2], Value("select top 1 收盤價 from sysdbase where 股票代號 = '2330' and 日期 like '" +
                                  yearly[1][0] + "%' order by 日期 desc"));
    const Table month_ends = Answer("select * from 台積電月底收盤");
    ASSERT_EQ(month_ends.size(), 7u);
    EXPECT_EQ(month_ends[0], (std::vector<std::string>{"年月", "收盤價"}));
    EXPECT_EQ(month_ends[2][1], Value("select top 1 收盤價 from sysdbase where 股票代號 = '2330' and 日期 like '" +
                                      month_ends[2][0] + "%' order by 日期 desc"));
    EXPECT_EQ(ScratchTables(), "0");
}

TEST_F(CustomReport, AnalysesAnswerTotalsAndPeriodColumns) {
    const Table totals = Answer("select * from 台積電與水泥合計收盤");
    ASSERT_EQ(totals.size(), 6u);
    const std::string both =
        Value("select sum(收盤價) from sysdbase where 股票代號 in ('2330','1101') and 日期 = '" + totals[1][0] + "'");
    EXPECT_DOUBLE_EQ(std::stod(totals[1][2]), std::stod(both));
    const Table compared = Answer("select * from 台積電逐日收盤比較");
    ASSERT_EQ(compared.size(), 2u);
    EXPECT_EQ(compared[0], (std::vector<std::string>{"股票名稱", "2024/06/07", "2024/06/06", "2024/06/05", "2024/06/04",
                                                     "2024/06/03"}));
    EXPECT_EQ(compared[1][5], Value("select 收盤價 from sysdbase where 股票代號 = '2330' and 日期 = '20240603'"));
    EXPECT_EQ(ScratchTables(), "0");
}

TEST_F(CustomReport, TheWhereCodeAndDatesChooseTheRows) {
    const Table answer = Answer("select * from 台積電月營收 where 代號 = '1101' and 年月 >= '202403'");
    ASSERT_EQ(answer.size(), 5u);
    EXPECT_EQ(answer[0][0], "代號");
    EXPECT_EQ(answer[1][0], "1101");
    EXPECT_EQ(answer[4][1], "202403");
    EXPECT_EQ(answer[4][2], Value("select [單月營收(千)] from sysmian where 股票代號 = '1101' and 年月 = '202403'"));
    const Table brackets = Answer("select 年月 from [台積電月營收] where 股票代號 = '2454'");
    ASSERT_EQ(brackets.size(), 13u);
}

TEST_F(CustomReport, AFilterBlockNarrowsTheReportsCodesThroughTheScreening) {
    // Of 1101 and 2330 only 2330 closes above 500 in the list report the block reads.
    const Table answer = Answer("select * from 高價股月營收");
    ASSERT_EQ(answer.size(), 7u);
    EXPECT_EQ(answer[1][1], Value("select [單月營收(千)] from sysmian where 股票代號 = '2330' and 年月 = '202406'"));
    Run("update sysa042 set 篩選規則內容 = replace(篩選規則內容, N'比較數值@=@500', N'比較數值@=@5000') where 編號 = "
        "N'S00326'");
    EXPECT_EQ(Answer("select * from 高價股月營收").size(), 1u);
    EXPECT_EQ(ScratchTables(), "0");
}

TEST_F(CustomReport, ListReportsAnswerTheirCodesAndTheWhereKeepsOne) {
    const Table answer = Answer("select * from 收盤漲幅營收一覽 where 股票代號 = '2330'");
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0][0], "股票代號");
    EXPECT_EQ(answer[1][0], "2330");
    EXPECT_EQ(answer[1][2], Value("select 收盤價 from sysdbase where 股票代號 = '2330' and 日期 = '20240628'"));
}

TEST(CustomReportWhere, CodeAndDatesComeFromTheComparisonsAfterWhere) {
    struct Case {
        const char* text;
        const char* code;
        std::vector<std::string> dates;
    };
    const Case cases[] = {
        {"select * from r where 日期 >= '20240102'", "", {"20240102", "99999999"}},
        {"select * from r where 日期 <= '20240105'", "", {"0", "20240105"}},
        {"select * from r where 日期 = '20240103'", "", {"20240103", "20240103"}},
        {"select * from r WHERE 股票代號 = '2330' and 年月 > '202401' and 年月 < '202403'",
         "2330",
         {"202401", "202403"}},
        // The "=" of a code written after the dates ends the scan with the code as both dates.
        {"select * from r where 日期 >= '20240102' and 代號 = '1101'", "1101", {"1101", "1101"}},
        {"20240101-", "", {"20240101", "99999999"}},
        {"-20240105", "", {"0", "20240105"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FunStr_CodeFromWhere(c.text), c.code) << c.text;
        EXPECT_EQ(FunAry_DateRangeFromWhere(c.text), c.dates) << c.text;
    }
}

TEST_F(CustomReport, BadInputAnswersItsErrorRowAndLeavesNoScratchTable) {
    struct Case {
        const char* setup;
        const char* command;
        const char* answer;
    };
    const Case cases[] = {
        {"", "select * from 台積電月營收, 台積電日收盤", "Error_SQL語法錯誤!"},
        {"", "select * from 沒有這個報表", "Error_找不到指定的自訂報表！"},
        {"update sysclece set 權限 = N'\\使用者', 使用者名稱 = N'PC02' where 條件編號 = N'S00321'",
         "select * from 台積電季獲利", "Error_找不到指定的自訂報表！"},
        {"update sysa042 set AllFields = N'not enciphered' where 編號 = N'S00322'", "select * from 台積電年度股利",
         "Error_找不到指定的自訂報表！"},
        {"", "select * from 台積電月營收 where 年月 >= '202405' and 年月 <= '202403'", "Error_SQL語法錯誤!"},
        {"", "select * from 台積電月營收 where 代號 = '11''01'", "Error_SQL語法錯誤!"},
        {"", "select * from 台積電月營收 where 代號 = '1101'; drop table sysmian", "Error_SQL語法錯誤!"},
        {"", "select * from 台積電月營收 where 年月 in (select 年月 from sysmian)", "Error_SQL語法錯誤!"},
        {"", "select * from 台積電月營收 where 年月 in (select 年月 from(sysmian))", "Error_SQL語法錯誤!找不到資料表"},
    };
    for (const Case& c : cases) {
        if (*c.setup) Run(c.setup);
        const Table answer = Answer(c.command);
        ASSERT_EQ(answer.size(), 2u) << c.command;
        EXPECT_EQ(answer[1][0], c.answer) << c.command;
        EXPECT_EQ(ScratchTables(), "0") << c.command;
    }
    EXPECT_NE(Value("select count(*) from sysmian"), "0");
}

TEST_F(CustomReport, TheIndexOptionOnCompilesTheIndicesTheReportLists) {
    ASSERT_EQ(Value("select count(*) from sysindexcomp"), "0");
    // With the option off nothing is computed.
    ASSERT_FALSE(Answer("select * from 指數彙編收盤一覽").empty());
    EXPECT_EQ(Value("select count(*) from sysindexcomp"), "0");
    settings::SaveSetting("Drevona", "ClientOptions", "日指數彙編表自動重算", "1");
    const Table answer = Answer("select * from 指數彙編收盤一覽");
    ASSERT_FALSE(answer.empty());
    // Each fixed index of the sample, with its close on the newest day of the quotes.
    const std::string newest = Value("select max(日期) from sysdbase");
    const Table expected = Rows(
        "select i.代號, h.條件名稱, i.收盤價 from sysindexcomp i inner join sysclece h on h.條件編號=i.代號 where "
        "i.日期=(select max(日期) from sysdbase) order by i.代號");
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(answer[0], (std::vector<std::string>{"代號", "名稱", newest + "收盤價"}));
    EXPECT_EQ(Table(answer.begin() + 1, answer.end()), expected);
}

}  // namespace
}  // namespace qv::service::testing
