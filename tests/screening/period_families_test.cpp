// New highs and lows, increases and decreases, moving-average comparisons and moving-average rises and
// falls, screened on the sample database whose closing prices of three stocks over the last six trading
// days are set by hand:
//
//   date       1101  1216  2330      (every earlier day: 1101 at 5, the other two at 50)
//   20240621    10    20    30
//   20240624    11    18    35
//   20240625    12    16    28
//   20240626    13    14    32
//   20240627    14    12    31
//   20240628    15    10    33
//
// The expected codes of each case are worked out from this table in the comments, not by the system.
#include <gtest/gtest.h>

#include "catalogue/catalogue_lookups.h"
#include "catalogue/sample_members.h"
#include "catalogue/table_description.h"
#include "catalogue/well_known_views.h"
#include "conditions_database.h"
#include "field_rows.h"
#include "screening/field_condition.h"
#include "screening/screening_failure.h"
#include "screening/screening_lists.h"
#include "support/other_process.h"

namespace qv::screening {
namespace {

// Days are in ascending order and match the columns of the closes table in the constructor by
// index, so a day added here needs a price for each stock there. As yyyymmdd text they also sort
// by date, which the string comparisons in the SQL rely on.
constexpr const char* kDays[] = {"20240621", "20240624", "20240625", "20240626", "20240627", "20240628"};
// Goes as it stands into the brackets of an IN list, so the quotes and the commas without spaces
// are part of the exact statement text expected further down.
constexpr const char* kCandidates = "'1101','1216','2330'";

// googletest constructs a new fixture object for each test, so the prices are set and the
// candidate list is filled again before each test body runs. A test that clears the list or
// changes rows does so after this setup.
class PeriodFamilies : public conditions::testing::ConditionsDatabase {
protected:
    PeriodFamilies() {
        // Rows follow the order of codes and columns the order of kDays: closes[2][1] is 35, the
        // close of 2330 on 20240624.
        const int closes[3][6] = {{10, 11, 12, 13, 14, 15}, {20, 18, 16, 14, 12, 10}, {30, 35, 28, 32, 31, 33}};
        const char* codes[] = {"1101", "1216", "2330"};
        // The flat history makes a whole-history window differ from a short one. 2330's 33 is the
        // highest of its last three days but lies below 50, so it is a new high only in the short
        // window. The strict < leaves 20240621 to the loop below.
        Run("UPDATE sysdbase SET 收盤價 = 50 WHERE 股票代號 IN ('1216','2330') AND 日期 < '20240621'");
        // 1101 gets a history below its six closes instead, so its 15 is a high over any window
        // and its whole-history low stays at 5.
        Run("UPDATE sysdbase SET 收盤價 = 5 WHERE 股票代號 = '1101' AND 日期 < '20240621'");
        for (int c = 0; c < 3; ++c) {
            for (int d = 0; d < 6; ++d) {
                // UPDATE changes rows that are there and adds none, so the table depends on the
                // sample already having a row for each of these stocks and days.
                Run("UPDATE sysdbase SET 收盤價 = " + std::to_string(closes[c][d]) + " WHERE 股票代號 = '" + codes[c] +
                    "' AND 日期 = '" + kDays[d] + "'");
            }
        }
        // Limits the results to the three stocks with known prices. Other stocks of the sample
        // could meet a condition too, and the expected lists would then not hold.
        Screening().CandidateCodeList = kCandidates;
    }

    // 收盤價 of M002 on 20240628, face "3".
    static FieldConditionArgs Row(const std::string& analysis, const std::string& op, const std::string& value) {
        // Gives a complete set of arguments for one day; the tests then overwrite just the fields
        // they vary, such as the kind of period or the averages.
        return testing::OneDayRow("20240628", "M002", "收盤價", "3", analysis, op, value);
    }

    // The codes the statement of `args` gives, joined by ","; the statement itself when it is no SQL.
    std::string Screened(const FieldConditionArgs& args) {
        const std::string sql = FunStr_FieldConditionSql(args);
        // The angle brackets keep a missing statement apart from a statement that finds no stock.
        // Without them an empty statement would equal an expected "" and a case such as a fall of
        // more than 2 would pass without running any SQL.
        if (sql.empty() || sql.starts_with("Error_")) return "<" + sql + ">";
        return testing::FirstColumnJoined(Rows(sql));
    }
};

// One condition with its result. The fields after why are copied into the arguments by the loop,
// and expected lists the codes in ascending order, as the statements sort by 股票代號.
struct Case {
    const char* why;
    const char* analysis;
    const char* op;
    // For 新高 and 新低 this is the window in days, with 0 for the whole history; for the other
    // operators it is the threshold, read in the given unit.
    const char* value;
    const char* unit;
    // "1" takes the last count dates up to the screening date, "2" the single date that lies
    // periods steps back, and "3" the dates listed in periods, with or without quotes.
    const char* kind;     // 期間種類
    const char* periods;  // 期間
    std::int16_t count;   // 期間數目
    // Joins the results of several dates: "1" wants the condition met on all of them, "0" on at
    // least one. With a single date both give the same answer.
    const char* calc;     // 期間計算方式
    // Window lengths in days, with 0 for the whole history. Comparisons use both; 增 and 減 of an
    // average use ma1 alone and compare it with its own value one day earlier.
    std::int16_t ma1, ma2;
    const char* expected;
};

TEST_F(PeriodFamilies, TheHandWorkedCasesGiveTheirCodes) {
    // The edge of the threshold differs by analysis. A close must move by more than the value:
    // 1216 falls by exactly 2, so 減 with "2" finds none. An average may move by exactly the value:
    // MA2 of 1216 goes from 13 to 11 and 減 with "2" finds it. For < and <= the value is a distance
    // below: 11 - 13 = -2 meets <= "2" because it is not above -2.
    const std::vector<Case> cases = {
        // New highs: 1101 15 = max(13,14,15); 1216 10 < 14; 2330 33 = max(32,31,33).
        {"新高 of the last 3 days on the date", "1", "新高", "3", "絕對值", "1", "", 1, "0", 0, 0, "1101,2330"},
        // On 0627 as well: 1101 14 = max(12,13,14); 2330 31 < 32.
        {"新高 on both of the last two dates", "1", "新高", "3", "絕對值", "1", "", 2, "1", 0, 0, "1101"},
        {"新高 on either of the last two dates", "1", "新高", "3", "絕對值", "1", "", 2, "0", 0, 0, "1101,2330"},
        // One period back is 0627.
        {"新高 one period back", "1", "新高", "3", "絕對值", "2", "1", 1, "0", 0, 0, "1101"},
        // Every day: 1101's 15 tops its history of 5; 2330's 33 is below its 50.
        {"新高 over the whole history", "1", "新高", "0", "絕對值", "1", "", 1, "0", 0, 0, "1101"},
        {"新高 with an empty window reads 0", "1", "新高", "", "絕對值", "1", "", 1, "0", 0, 0, "1101"},
        // 1216 10 = min(14,12,10); 1101 15 > 13; 2330 33 > 31.
        {"新低 of the last 3 days", "1", "新低", "3", "絕對值", "1", "", 1, "0", 0, 0, "1216"},
        {"新低 over the whole history", "1", "新低", "0", "絕對值", "1", "", 1, "0", 0, 0, "1216"},
        // On 0626: 1216 14 = min(18,16,14); 2330 32 > 28.
        {"新低 of a listed date", "1", "新低", "3", "絕對值", "3", "'20240626'", 1, "0", 0, 0, "1216"},
        // 0626 and 0625 (2330 28 = min(30,35,28)), either.
        {"新低 of two listed dates", "1", "新低", "3", "絕對值", "3", "20240626,20240625", 1, "0", 0, 0, "1216,2330"},
        {"新低 of two listed dates, both", "1", "新低", "3", "絕對值", "3", "20240626,20240625", 1, "1", 0, 0, "1216"},

        // Increases: 0628 - 0627 is 1101 +1, 1216 -2, 2330 +2; 0627 - 0626 is +1, -2, -1.
        {"增 on the last step", "1", "增", "0", "絕對值", "1", "", 1, "0", 0, 0, "1101,2330"},
        {"增 on both of two steps", "1", "增", "0", "絕對值", "1", "", 2, "1", 0, 0, "1101"},
        {"增 on either of two steps", "1", "增", "0", "絕對值", "1", "", 2, "0", 0, 0, "1101,2330"},
        {"增 by more than 1", "1", "增", "1", "絕對值", "1", "", 1, "0", 0, 0, "2330"},
        // Per cent: 1101 1/14 = 7.1 %, 2330 2/31 = 6.5 %.
        {"增 by more than 5 %", "1", "增", "5", "百分比", "1", "", 1, "0", 0, 0, "1101,2330"},
        {"增 by more than 7 %", "1", "增", "7", "百分比", "1", "", 1, "0", 0, 0, "1101"},
        // Listed 0627 and 0626: 0627-0626 (+1,-2,-1), 0626-0625 (+1,-2,+4).
        {"增 over listed quoted dates, either", "1", "增", "0", "絕對值", "3", "'20240627','20240626'", 1, "0", 0, 0,
         "1101,2330"},
        {"增 over listed bare dates, both", "1", "增", "0", "絕對值", "3", "20240627,20240626", 1, "1", 0, 0, "1101"},
        {"減 by more than 1.5", "1", "減", "1.5", "絕對值", "1", "", 1, "0", 0, 0, "1216"},
        {"減 by more than 2 is none", "1", "減", "2", "絕對值", "1", "", 1, "0", 0, 0, ""},
        // Two periods back is 0626: 0626 - 0625 is +1, -2, +4.
        {"減 two periods back", "1", "減", "0", "絕對值", "2", "2", 1, "0", 0, 0, "1216"},
        // 1216 -2/12 = -16.7 %.
        {"減 by more than 15 %", "1", "減", "15", "百分比", "1", "", 1, "0", 0, 0, "1216"},

        // MA2 and MA4 on 0628: 1101 14.5 and 13.5, 1216 11 and 13, 2330 32 and 31;
        // on 0627: 1101 13.5 and 12.5, 1216 13 and 15, 2330 31.5 and 31.5.
        {"MA2 above MA4", "2", ">", "0", "絕對值", "1", "", 1, "0", 2, 4, "1101,2330"},
        {"MA2 above MA4 on both dates", "2", ">", "0", "絕對值", "1", "", 2, "1", 2, 4, "1101"},
        {"MA2 at least MA4 on both dates", "2", ">=", "0", "絕對值", "1", "", 2, "1", 2, 4, "1101,2330"},
        {"MA2 below MA4 by more than 1", "2", "<", "1", "絕對值", "1", "", 1, "0", 2, 4, "1216"},
        {"MA2 below MA4 by 2 or more", "2", "<=", "2", "絕對值", "1", "", 1, "0", 2, 4, "1216"},
        {"MA2 below MA4 by 3 or more is none", "2", "<=", "3", "絕對值", "1", "", 1, "0", 2, 4, ""},
        {"MA2 within 1.5 of MA4", "2", "差距<", "1.5", "絕對值", "1", "", 1, "0", 2, 4, "1101,2330"},
        // Per cent of MA4: 1101 1/13.5 = 7.4 %, 1216 -2/13 = -15.4 %, 2330 1/31 = 3.2 %.
        {"MA2 above MA4 by more than 7 %", "2", ">", "7", "百分比", "1", "", 1, "0", 2, 4, "1101"},
        {"MA2 within 5 % of MA4", "2", "差距<", "5", "百分比", "1", "", 1, "0", 2, 4, "2330"},
        {"MA2 at least MA4 on a listed date", "2", ">=", "0", "絕對值", "3", "'20240627'", 1, "0", 2, 4, "1101,2330"},
        {"MA2 above MA4 one period back", "2", ">", "0", "絕對值", "2", "1", 1, "0", 2, 4, "1101"},
        // Both windows over the whole history: the averages are equal.
        {"unlimited windows are equal", "2", "差距<", "0.001", "絕對值", "1", "", 1, "0", 0, 0, "1101,1216,2330"},

        // MA2 by date: 1101 12.5 13.5 14.5 (0626-0628), 1216 15 13 11, 2330 30 31.5 32; 0625: 11.5, 17, 31.5.
        {"MA2 rose by 1", "2", "增", "1", "絕對值", "1", "", 1, "0", 2, 0, "1101"},
        {"MA2 rose by 0.5 on both of two steps", "2", "增", "0.5", "絕對值", "1", "", 2, "1", 2, 0, "1101,2330"},
        {"MA2 rose on all of three steps", "2", "增", "0.5", "絕對值", "1", "", 3, "1", 2, 0, "1101"},
        {"MA2 rose by 7 %", "2", "增", "7", "百分比", "1", "", 1, "0", 2, 0, "1101"},
        {"MA2 fell by 2", "2", "減", "2", "絕對值", "1", "", 1, "0", 2, 0, "1216"},
        {"MA2 fell by 2 to a listed date", "2", "減", "2", "絕對值", "3", "'20240627'", 1, "0", 2, 0, "1216"},
        {"MA2 did not rise to a listed date", "2", "減", "", "絕對值", "3", "20240626", 1, "0", 2, 0, "1216,2330"},
        {"MA2 rose to both listed dates", "2", "增", "0.9", "絕對值", "3", "20240628,20240627", 1, "1", 2, 0, "1101"},
        {"MA2 fell two periods back", "2", "減", "0", "絕對值", "2", "1", 1, "0", 2, 0, "1216"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing case by its
    // why text.
    for (const Case& c : cases) {
        FieldConditionArgs args = Row(c.analysis, c.op, c.value);
        args.Str_比較單位 = c.unit;
        args.Str_期間種類 = c.kind;
        args.Str_期間 = c.periods;
        args.Int_期間數目 = c.count;
        args.Str_期間計算方式 = c.calc;
        args.Int_MA1 = c.ma1;
        args.Int_MA2 = c.ma2;
        EXPECT_EQ(Screened(args), c.expected) << c.why;
    }
}

TEST_F(PeriodFamilies, WithoutCandidatesTheResultJoinsTheCodeTable) {
    // An empty list removes the IN condition, and the statement must then limit its codes by
    // joining the code table.
    Screening().CandidateCodeList.clear();
    for (const char* op : {"新高", "增"}) {
        const std::string sql = FunStr_FieldConditionSql(Row("1", op, "3"));
        EXPECT_NE(sql.find(" INNER JOIN "), std::string::npos) << op;
        EXPECT_EQ(sql.find(kCandidates), std::string::npos) << op;
        // The value is "0" here because 1101 rises by just 1 on the last day and would fail 增 with
        // "3"; for 新高 it means the whole history, which 1101's 15 tops. The check looks for 1101
        // within the result, since other stocks may pass once the candidates are gone.
        EXPECT_NE(Screened(Row("1", op, "0")).find("1101"), std::string::npos) << op;
    }
    const std::string sql = FunStr_FieldConditionSql(Row("2", ">", "0"));
    EXPECT_NE(sql.find(" INNER JOIN "), std::string::npos);
}

// Compares the whole text, spaces included, so a change of layout in the builder fails here even
// when the result stays the same.
TEST_F(PeriodFamilies, AListedIncreaseIsWrittenAsItsChainOfPeriods) {
    Screening().CandidateCodeList.clear();
    FieldConditionArgs args = Row("1", "增", "0");
    args.Str_期間種類 = "3";
    args.Str_期間 = "'20240628'";
    // The table and its prefix come from the catalogue, entries 1 and 13, so the expected text
    // follows the description of M002 instead of repeating it.
    const catalogue::TableDescription table = catalogue::FunAry_TableDefDescription("M002");
    const std::string from = " From " + table[13] + " " + table[1];
    const std::string& codes = catalogue::Views().View_B001;
    // [1] holds the listed date and [2] the day before it, found by a subquery as the latest date
    // below 20240628. The left join keeps a stock with no row on that earlier day, but its
    // difference is then null, which is not > 0, so the where clause drops it.
    EXPECT_EQ(FunStr_FieldConditionSql(args),
              "select  [1].股票代號   from (SELECT 日期,股票代號,[收盤價]" + from + " WHERE (日期 = '20240628')) [1]" +
                  " left outer join (SELECT 日期,股票代號,[收盤價]" + from + " WHERE (日期 = (select top 1 日期 from " +
                  table[1] +
                  " where 日期<'20240628' order by 日期 desc ))) [2] on [1].股票代號=[2].股票代號    INNER JOIN  " +
                  codes + " ON " + codes + ".股票代號=[1].股票代號  where (( (cast([1].[收盤價] as real) - " +
                  "cast([2].[收盤價] as real) > 0) ))  ORDER BY  [1].股票代號");
}

// The window starts appear as literal dates, so they are looked up while the statement is built,
// not when it runs. The candidates are still set, so the text ends with the IN list instead of a
// join.
TEST_F(PeriodFamilies, AMovingAverageComparisonIsWrittenWithItsWindowStarts) {
    FieldConditionArgs args = Row("2", ">", "0");
    args.Int_MA1 = 2;
    args.Int_MA2 = 4;
    const catalogue::TableDescription table = catalogue::FunAry_TableDefDescription("M002");
    const std::string from = " From " + table[13] + " " + table[1];
    // The two-day window starts on 0627, the four-day one on 0625.
    const std::string ma2 = " (SELECT AVG(cast([收盤價] as real)) AS [20240628平均MA1],股票代號" + from +
                            " WHERE 日期 <= '20240628' and 日期 >=  '20240627'  GROUP BY 股票代號) [1]  ";
    const std::string ma4 = " left outer join  (SELECT AVG(cast([收盤價] as real)) AS [20240628平均MA2],股票代號" +
                            from +
                            " WHERE 日期 <= '20240628' and 日期 >=  '20240625'  GROUP BY 股票代號) [2]   on "
                            "[1].股票代號=[2].股票代號 ";
    // The inner select takes all of [1], which brings the code and the first average, and adds
    // just the second average from [2]. That leaves one 股票代號 column for the outer filter and sort.
    EXPECT_EQ(FunStr_FieldConditionSql(args),
              " SELECT [條件下的股票].股票代號 FROM (SELECT [1].*  ,[2].[20240628平均MA2]  from " + ma2 + ma4 +
                  ") as [條件下的股票]  where (( (cast([條件下的股票].[20240628平均MA1] as real)- "
                  "cast([條件下的股票].[20240628平均MA2] as real)) > 0)) and    [條件下的股票].[股票代號] in (" +
                  std::string(kCandidates) + ")  ORDER BY  [條件下的股票].股票代號");
}

// The windows of a moving-average comparison start where the view's days now put them, on every build and
// on a build right after it, when this connection (in a transaction too, and after its rollback) or another
// process removes or adds a day.
TEST_F(PeriodFamilies, TheWindowsStartWhereTheDaysNowPutThem) {
    FieldConditionArgs args = Row("2", ">", "0");
    args.Int_MA1 = 2;
    args.Int_MA2 = 4;
    // Steps build on each other, so the expected starts hold only in this order. An empty change
    // checks the untouched sample first.
    struct Step {
        const char* change;
        bool other_process;
        const char* two_days;   // where the two-day window starts
        const char* four_days;  // where the four-day one starts
    };
    // With 0627 gone the days run 0628, 0626, 0625, 0624, so two days start on 0626 and four on
    // 0624. Without 0626 as well they run 0628, 0625, 0624, 0621, giving 0625 and 0621. The
    // rollback restores 0626 but not 0627, which was deleted before the transaction. The last step
    // brings 0627 back with a row for one stock, which is enough for it to count as a day.
    const Step steps[] = {
        {"", false, "20240627", "20240625"},
        {"DELETE FROM sysdbase WHERE 日期 = '20240627'", true, "20240626", "20240624"},
        {"BEGIN TRANSACTION DELETE FROM sysdbase WHERE 日期 = '20240626'", false, "20240625", "20240621"},
        {"ROLLBACK TRANSACTION", false, "20240626", "20240624"},
        {"DELETE FROM sysdbase WHERE 日期 = '20240624'", false, "20240626", "20240621"},
        {"INSERT INTO sysdbase (股票代號, 日期, 收盤價) VALUES ('1101', '20240627', 1)", true, "20240627", "20240625"},
    };
    const auto file = DatabaseFolder() / "northwind.db";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        // ASSERT stops the test at a change that did not happen, because each later step would
        // then be checked against the wrong set of days.
        ASSERT_TRUE(
            qv::testing::MakeChange(file, step.change, step.other_process, [&](const std::string& sql) { Run(sql); }));
        // Nothing changes between the two builds, so both must give the same starts; a list of
        // days kept from the first build must still be right for the second.
        for (int build = 0; build < 2; ++build) {
            const std::string sql = FunStr_FieldConditionSql(args);
            // The closing alias [1] ties the date to the first window. The other start stands in
            // the same text before [2], and a search for the date alone could find the wrong one.
            EXPECT_NE(sql.find("日期 <= '20240628' and 日期 >=  '" + std::string(step.two_days) +
                               "'  GROUP BY 股票代號) [1]"),
                      std::string::npos)
                << sql;
            EXPECT_NE(sql.find("日期 <= '20240628' and 日期 >=  '" + std::string(step.four_days) +
                               "'  GROUP BY 股票代號) [2]"),
                      std::string::npos)
                << sql;
        }
    }
}

TEST_F(PeriodFamilies, SettingsThatCannotGoIntoSqlAreRefused) {
    struct Bad {
        const char* why;
        const char* analysis;
        const char* op;
        const char* value;
        const char* unit;
        const char* kind;
        const char* periods;
        std::int16_t ma1;
    };
    // A value can be a number and still be refused: 2.5 is no count of days, though 減 accepts 1.5
    // as a threshold. An empty list of dates is refused too, while an empty window for 新高 reads as
    // 0.
    const Bad cases[] = {
        {"a window that is not a count", "1", "新高", "3) or (1=1", "絕對值", "1", "", 0},
        {"a fractional window", "1", "新低", "2.5", "絕對值", "1", "", 0},
        {"a listed period that is not digits", "1", "新高", "3", "絕對值", "3", "20240628') or ('1'='1", 0},
        {"an increase that is not a number", "1", "增", "1 or 1=1", "絕對值", "1", "", 0},
        {"an increase of another unit", "1", "增", "1", "倍數", "1", "", 0},
        {"a listed increase period that is not digits", "1", "減", "1", "絕對值", "3", "'2024'+'0628'", 0},
        {"an empty list of periods", "1", "增", "1", "絕對值", "3", "", 0},
        {"periods back that are not a count", "1", "增", "1", "絕對值", "2", "1;drop table sysdbase", 0},
        {"a moving-average operator it does not know", "2", "黃金交叉", "0", "絕對值", "1", "", 2},
        {"a moving-average unit it does not know", "2", ">", "0", "", "1", "", 2},
        {"a negative moving-average window", "2", "增", "0", "絕對值", "1", "", -5},
        {"a listed moving-average period that is not digits", "2", ">", "0", "絕對值", "3", "2024062x", 2},
    };
    for (const Bad& c : cases) {
        FieldConditionArgs args = Row(c.analysis, c.op, c.value);
        args.Str_比較單位 = c.unit;
        args.Str_期間種類 = c.kind;
        args.Str_期間 = c.periods;
        args.Int_MA1 = c.ma1;
        // A valid second window, so in the rows that vary the first one, such as -5, the refusal
        // can come only from that first window.
        args.Int_MA2 = 4;
        EXPECT_EQ(FunStr_FieldConditionSql(args), kFieldSettingError) << c.why;
    }
    // The statements are only built here, never run, so the rows of the day must still be there
    // afterwards.
    EXPECT_NE(Value("select count(*) from sysdbase where 日期 = '20240628'"), "0");
}

// Counting the database's objects before and after the build shows that the maximum is worked out
// inside the statement and no helper table is left behind. The count is compared before Screened
// runs anything.
TEST_F(PeriodFamilies, AnExtremeIsADerivedTableOfTheStatementAndMakesNoTable) {
    const std::string objects = "select count(*) from sysobjects";
    const std::string before = Value(objects);
    const FieldConditionArgs args = Row("1", "新高", "3");
    const std::string sql = FunStr_FieldConditionSql(args);
    EXPECT_NE(sql.find(" (SELECT MAX([收盤價]) AS [20240628最大],股票代號 From "), std::string::npos) << sql;
    EXPECT_EQ(Value(objects), before);
    EXPECT_EQ(Screened(args), "1101,2330");
}

// With the table dropped the lookup of days cannot run. That must give its own error text, because
// an empty statement already stands for a date with no earlier days.
TEST_F(PeriodFamilies, APeriodQueryThatFailsIsAFailureNotAnEmptyWindow) {
    Run("drop table sysdbase");
    for (const char* analysis : {"1", "2"}) {
        // The conversion to std::string makes this compare the text; two const char* would compare
        // addresses.
        FieldConditionArgs args = Row(analysis, analysis == std::string("1") ? "新高" : ">", "3");
        args.Int_MA1 = 2;
        EXPECT_EQ(FunStr_FieldConditionSql(args), kScreeningQueryFailed) << analysis;
    }
}

// The settings are valid and the lookup works, but there is no earlier day to compare with, so the
// result is an empty string and neither of the two error texts.
TEST_F(PeriodFamilies, NoPeriodBeforeTheDateGivesNoStatement) {
    for (const char* op : {"新高", "增"}) {
        FieldConditionArgs args = Row("1", op, "3");
        args.Str_Date = "19990104";
        EXPECT_EQ(FunStr_FieldConditionSql(args), "") << op;
    }
}

TEST_F(PeriodFamilies, ASingleEventKeepsToItsOwnCode) {
    // Takes the arguments by value and returns the changed copy, turning any row into a condition
    // on a single code. The three candidates stay set in the fixture, so the tests below show that
    // the event's code narrows the result further.
    const auto event = [](FieldConditionArgs args, const std::string& code) {
        args.Str_哪一面 = "8";
        args.Str_SampleView = catalogue::Views().View_B001;
        args.Str_事件提示所選代號 = code;
        return args;
    };
    // The extreme's derived table keeps to the event's code too.
    const FieldConditionArgs inline_low = event(Row("1", "新低", "3"), "1216");
    // Looks for the code filter inside the derived table, where it stands before the date limit; a
    // filter on the outer select alone would give the same codes and go unnoticed by the result
    // check.
    EXPECT_NE(FunStr_FieldConditionSql(inline_low).find("WHERE 股票代號='1216' and 日期 <= '20240628'"),
              std::string::npos);
    EXPECT_EQ(Screened(inline_low), "1216");
    // 1216 fell by 2 on the last day, 1101 and 2330 rose.
    EXPECT_EQ(Screened(event(Row("1", "減", "1"), "1216")), "1216");
    // 1216 meets this condition, so an empty result shows that it does not slip in when the event
    // is for 1101. It is also a statement that ran, since a refused one would come back in angle
    // brackets.
    EXPECT_EQ(Screened(event(Row("1", "減", "1"), "1101")), "");
    EXPECT_EQ(Screened(event(Row("1", "增", "0"), "1101")), "1101");
    EXPECT_EQ(Screened(event(Row("1", "增", "0"), "1216")), "");
    EXPECT_EQ(Screened(event(Row("1", "新低", "3"), "1216")), "1216");
    // 2330 closes at 33 after 32 and 31, so it is no low of its last three days.
    EXPECT_EQ(Screened(event(Row("1", "新低", "3"), "2330")), "");
    FieldConditionArgs average = Row("2", "減", "2");
    // Without a window of two days the average would not have the worked values: 1216 falls from
    // 13 to 11, exactly the 2 asked for, while 2330 rises from 31.5 to 32.
    average.Int_MA1 = 2;
    EXPECT_EQ(Screened(event(average, "1216")), "1216");
    EXPECT_EQ(Screened(event(average, "2330")), "");
}

}  // namespace
}  // namespace qv::screening
