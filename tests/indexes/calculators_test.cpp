// The incremental calculators and K/D on series rows written straight into the fixed-sample series
// table: each case states the rows before the call and the value the calculator must give.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "index_database.h"
#include "indexes/indicator_calculators.h"
#include "indexes/kd_calculators.h"
#include "qvlink/errors.h"

namespace qv::indexes::testing {
namespace {

constexpr const char* kSeries = "sysindexcomp";

class Calculators : public IndexDatabase {
protected:
    // One stored day of index T1 with the given column assignments ("收盤價=100, [漲跌]=2").
    void Day(const std::string& day, const std::string& assignments) {
        Run("INSERT INTO sysindexcomp (日期, 代號) VALUES (N'" + day + "', N'T1')\nUPDATE sysindexcomp SET " +
            assignments + " WHERE 日期=N'" + day + "' AND 代號=N'T1'");
    }
};

TEST_F(Calculators, TenDayAveragesTakeTheDaysMoveIntoThePreviousAverage) {
    Day("20240620", "[漲跌]=2");
    EXPECT_FLOAT_EQ(GFun_回傳N日漲跌數平均(kSeries, "20240620", "T1", 10, "漲"), 0.2f);
    EXPECT_FLOAT_EQ(GFun_回傳N日漲跌數平均(kSeries, "20240620", "T1", 10, "跌"), 0.0f);
    Run("UPDATE sysindexcomp SET [10漲數平均]=1, [10跌數平均]=0.5");
    Day("20240621", "[漲跌]=-1.5");
    EXPECT_FLOAT_EQ(GFun_回傳N日漲跌數平均(kSeries, "20240621", "T1", 10, "漲"), 0.9f);
    EXPECT_FLOAT_EQ(GFun_回傳N日漲跌數平均(kSeries, "20240621", "T1", 10, "跌"), 0.6f);
    Run("UPDATE sysindexcomp SET [10漲數平均]=1 WHERE 日期='20240621'");
    EXPECT_FLOAT_EQ(GFun_回傳N日漲跌數平均(kSeries, "20240624", "T1", 10, "漲"), 0.9f) << "a day without a row";
    EXPECT_EQ(GFun_回傳N日漲跌數平均(kSeries, "20240621", "T1", 0, "漲"), 0.0f);
    EXPECT_NE(IndexLog().find("input=日期(20240620)、天數(10)、代號(T1)、漲跌(跌)"), std::string::npos);
}

TEST(CalcRSI, UpAndDownAverages) {
    struct Case {
        float up, down, want;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 0}, Case{1, 1, 50}, Case{3, 1, 75}, Case{1, 2, 33.33f}})
        EXPECT_FLOAT_EQ(GFunSingle_CalcRSI(c.up, c.down), c.want) << c.up << " " << c.down;
}

TEST_F(Calculators, WeeklyAveragesStartFromThePreviousWeeksLastDay) {
    Day("20240620", "收盤價=100, 週10漲數平均=2, 週10跌數平均=0");
    Day("20240621", "收盤價=104, 週10漲數平均=3, 週10跌數平均=1");
    Day("20240624", "收盤價=106");
    Day("20240625", "收盤價=101");
    EXPECT_FLOAT_EQ(GFun_回傳週漲跌數平均(kSeries, "20240624", "T1", 10, "漲"), 2.9f);
    EXPECT_FLOAT_EQ(GFun_回傳週漲跌數平均(kSeries, "20240625", "T1", 10, "漲"), 2.7f);
    EXPECT_FLOAT_EQ(GFun_回傳週漲跌數平均(kSeries, "20240625", "T1", 10, "跌"), 1.2f);
}

TEST_F(Calculators, EmaAndMacdStartFromZero) {
    Day("20240620", "最高價=110, 最低價=90, 收盤價=100");
    EXPECT_FLOAT_EQ(GFun_回傳EMA值(kSeries, "20240620", "T1", 12), 15.38462f);
    EXPECT_FLOAT_EQ(GFun_回傳EMA值(kSeries, "20240620", "T1", 26), 7.40741f);
    EXPECT_FLOAT_EQ(GFunSingle_CalcMACD(kSeries, "20240620", "T1", 10, 9), 2.0f);
    Run("UPDATE sysindexcomp SET EMA12=50, MACD=1");
    Day("20240621", "最高價=110, 最低價=90, 收盤價=100");
    EXPECT_FLOAT_EQ(GFun_回傳EMA值(kSeries, "20240621", "T1", 12), 57.69231f);
    EXPECT_FLOAT_EQ(GFunSingle_CalcMACD(kSeries, "20240621", "T1", 6, 9), 2.0f);
    Run("UPDATE sysindexcomp SET EMA12=50 WHERE 日期='20240621'");
    EXPECT_FLOAT_EQ(GFun_回傳EMA值(kSeries, "20240701", "T1", 12), 42.30769f) << "no row: a demand index of 0";
}

TEST_F(Calculators, BetaOverTheStoredWindow) {
    Day("20240620", "[漲幅(%)]=0");
    EXPECT_THROW(GFun_回傳BETA值(kSeries, "20240620", "20240620", "T1", -1), vb::Error)
        << "the base date alone has no market return";
    Run("UPDATE sysindexcomp SET [相對大盤漲跌幅(%)]=-1");
    Day("20240621", "[漲幅(%)]=7.5");
    EXPECT_FLOAT_EQ(GFun_回傳BETA值(kSeries, "20240621", "20240620", "T1", 5), 5.0f);
    EXPECT_EQ(GFun_回傳BETA值(kSeries, "20240621", "20240701", "T1", 5), 0.0f) << "no stored day in the window";
    // A market return of 1 on every day: no variance, Beta 0.
    Run("UPDATE sysindexcomp SET [漲幅(%)]=2, [相對大盤漲跌幅(%)]=1 WHERE 日期='20240621'\n"
        "UPDATE sysindexcomp SET [漲幅(%)]=1, [相對大盤漲跌幅(%)]=0 WHERE 日期='20240620'");
    Day("20240624", "[漲幅(%)]=3");
    EXPECT_EQ(GFun_回傳BETA值(kSeries, "20240624", "20240620", "T1", 2), 0.0f);
    EXPECT_NE(IndexLog().find("　中繼.方差=0"), std::string::npos);
    // The day's own returns head the working lines: its change, and that less its excess change.
    EXPECT_NE(IndexLog().find("　中繼.最新一日個股報酬 = 3\r\n　中繼.最新一日大盤報酬 = 1\r\n"), std::string::npos);
}

TEST(Covariance, SampleCovarianceAndVariance) {
    const std::vector<ReturnRow> rows = {{2, 1}, {4, 3}, {9, 5}};
    EXPECT_DOUBLE_EQ(GFunDbl_Covariance(rows, 3, 5), 7);
    EXPECT_DOUBLE_EQ(GFunDbl_Variance(rows), 4);
    EXPECT_EQ(GFunDbl_Covariance({{1, 1}}, 1, 1), 0);
    EXPECT_EQ(GFunDbl_Variance({{1, 1}}), 0);
}

TEST_F(Calculators, StandardDeviationOfTheWindowFromTheBaseDate) {
    Day("20240619", "[漲幅(%)]=50");
    Day("20240620", "[漲幅(%)]=1");
    EXPECT_EQ(GFunSingle_StdDev240(kSeries, "20240620", "20240620", "T1"), 0.0f) << "one day";
    Day("20240621", "[漲幅(%)]=2");
    Day("20240624", "[漲幅(%)]=3");
    EXPECT_FLOAT_EQ(GFunSingle_StdDev240(kSeries, "20240624", "20240620", "T1"), 1.0f);
    Day("20240625", "[漲幅(%)]=5");
    EXPECT_FLOAT_EQ(GFunSingle_StdDev240(kSeries, "20240625", "20240620", "T1"), 1.708f);
}

TEST_F(Calculators, WindowsTakeOnlyTheNewestStoredDaysFromTheBaseDate) {
    // 260 stored days. The oldest ten would spoil both windows and the next ten the standard deviation's;
    // in Beta's newest 250 days the index return is twice the market return, whose mean is 2.
    std::string rows;
    for (int i = 1; i <= 260; ++i) {
        const int m = i <= 10 ? 100 : (i <= 20 || i >= 259) ? 2 : (i % 2 != 0 ? 1 : 3);
        const int x = i <= 10 ? m : 2 * m;
        const std::string excess = i == 260 ? "NULL" : std::to_string(x - m);
        rows += (rows.empty() ? "" : ",") + std::string("(N'") + std::to_string(20000000 + i) + "', N'T1', " +
                std::to_string(x) + ", " + excess + ")";
    }
    Run("INSERT INTO sysindexcomp (日期, 代號, [漲幅(%)], [相對大盤漲跌幅(%)]) VALUES " + rows);
    EXPECT_FLOAT_EQ(GFun_回傳BETA值(kSeries, "20000260", "20000001", "T1", 2), 2.0f);
    // The newest 240 changes: 119 of 2, 119 of 6 and two of 4, so sqrt(952 / 239).
    EXPECT_FLOAT_EQ(GFunSingle_StdDev240(kSeries, "20000260", "20000001", "T1"), 1.996f);
    // From day 250 on: 6, 2, 6, 2, 6, 2, 6, 2, 6, 4, 4, so sqrt((228 - 46 * 46 / 11) / 10).
    EXPECT_FLOAT_EQ(GFunSingle_StdDev240(kSeries, "20000260", "20000250", "T1"), 1.888f);
}

TEST_F(Calculators, KAndDOfTheFirstRowAreFifty) {
    Day("20240620", "最高價=110, 最低價=90, 收盤價=100");
    EXPECT_EQ(GFunSingle_計算K值(kSeries, "日", "[K(9)]", 9, "20240620", "T1"), 50.0f);
    EXPECT_EQ(GFunSingle_計算D值(kSeries, "日", "[D(9)]", 50, "20240620", "T1"), 50.0f);
    EXPECT_EQ(GFunSingle_計算K值(kSeries, "週", "[週K(9)]", 9, "20240620", "T1"), 50.0f);
    EXPECT_NE(IndexLog().find("　中繼RSV = (收盤價 - 最低價) / (最高價 - 最低價) * 100"), std::string::npos);
}

TEST_F(Calculators, KAndDFollowThePreviousValues) {
    Day("20240620", "最高價=110, 最低價=90, 收盤價=100, [K(9)]=80, [D(9)]=41");
    Day("20240621", "最高價=108, 最低價=100, 收盤價=105");
    // RSV = (105 - 90) / (110 - 90) * 100 = 75.
    EXPECT_FLOAT_EQ(GFunSingle_計算K值(kSeries, "日", "[K(9)]", 9, "20240621", "T1"), 78.33f);
    EXPECT_FLOAT_EQ(GFunSingle_計算D值(kSeries, "日", "[D(9)]", 70, "20240621", "T1"), 50.67f);
    // A close above the range gives a K above 100: it is held at 100.
    Run("UPDATE sysindexcomp SET 收盤價=130 WHERE 日期='20240621'");
    EXPECT_EQ(GFunSingle_計算K值(kSeries, "日", "[K(9)]", 9, "20240621", "T1"), 100.0f);
    // Nine equal highs and lows: no raw value, K stays 50 whatever the previous K.
    Run("UPDATE sysindexcomp SET 最高價=100, 最低價=100");
    EXPECT_EQ(GFunSingle_計算K值(kSeries, "日", "[K(9)]", 9, "20240621", "T1"), 50.0f);
}

TEST_F(Calculators, NullPreviousValueStartsAfresh) {
    Day("20240620", "最高價=110, 最低價=90, 收盤價=100");
    Day("20240621", "最高價=108, 最低價=100, 收盤價=105");
    EXPECT_EQ(GFunSingle_計算K值(kSeries, "日", "[K(9)]", 9, "20240621", "T1"), 50.0f);
    EXPECT_EQ(GFunSingle_計算D值(kSeries, "日", "[D(9)]", 50, "20240621", "T1"), 50.0f);
    EXPECT_NE(IndexLog().find("　前一筆[K(9)]為NULL，視為無前一筆"), std::string::npos);
    EXPECT_NE(IndexLog().find("　前一筆[D(9)]為NULL，視為無前一筆"), std::string::npos);
}

TEST_F(Calculators, WeeklyKReadsThePreviousWeeksLastDay) {
    Day("20240614", "最高價=120, 最低價=80, 收盤價=100, [週K(9)]=60");
    Day("20240621", "最高價=110, 最低價=90, 收盤價=100, [週K(9)]=20");
    Day("20240626", "最高價=105, 最低價=95, 收盤價=110");
    // Range 20240429..20240626: high 120, low 80, RSV 75; previous 週K is that of Friday 20240621.
    EXPECT_FLOAT_EQ(GFunSingle_計算K值(kSeries, "週", "[週K(9)]", 9, "20240626", "T1"), 38.33f);
}

}  // namespace
}  // namespace qv::indexes::testing
