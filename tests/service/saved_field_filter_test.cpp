// Kind "3" commands of field conditions end to end on the small sample database: the composed system
// screens through the field-condition builder, a stored setting it cannot use answers its error row, and
// the period rule option reaches the screening.
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/settings/vb_settings.h"
#include "platform/vb/conversions.h"
#include "qvlink/qv_connection.h"
#include "road_database.h"
#include "screening/screening_options.h"

namespace qv::service::testing {
namespace {

class SavedFieldFilter : public RoadDatabase {
protected:
    // The codes of the answer to kind "3" `command`, one per row.
    std::vector<std::string> Answer(const std::string& command) {
        QvConnection connection;
        std::string kind = "3";
        auto rs = connection.QvExecute(kind, command);
        std::vector<std::string> codes;
        for (; rs && !rs->Eof(); rs->MoveNext()) codes.push_back(vb::TextOf(rs->Fields(0L).Value()));
        return codes;
    }
    std::vector<std::string> Codes(const std::string& sql) {
        std::vector<std::string> codes;
        for (const auto& row : Rows(sql)) codes.push_back(row.at(0));
        return codes;
    }
};

TEST_F(SavedFieldFilter, AValueConditionAnswersTheListedStocksThatMeetIt) {
    const auto expected = Codes(
        "select 股票代號 from sysdbase where 日期='20240628' and 收盤價>100 and 股票代號 in (select 股票代號 from "
        "sysb001) order by 股票代號");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Answer("技術面篩選/收盤價百元以上/20240628"), expected);
}

// The listed codes of the daily quotes of 20240628 that meet `test` (written on the quote `d`).
std::string ListedWhere(const std::string& test) {
    return "select d.股票代號 from sysdbase d where d.日期='20240628' and d.股票代號 in (select 股票代號 from sysb001) "
           "and " +
           test + " order by d.股票代號";
}

// The earliest of the `count` latest trading days up to 20240628.
std::string WindowStart(int count) {
    return "(select min(日期) from (select distinct top " + std::to_string(count) +
           " 日期 from sysdbase where 日期<='20240628' order by 日期 desc) w)";
}

// The average close of the quote `d`'s code over the `count` latest trading days up to `day`.
std::string Average(int count, const std::string& day) {
    return "(select avg(收盤價) from sysdbase a where a.股票代號=d.股票代號 and a.日期<='" + day +
           "' and a.日期>=(select min(日期) from (select distinct top " + std::to_string(count) +
           " 日期 from sysdbase where 日期<='" + day + "' order by 日期 desc) w))";
}

TEST_F(SavedFieldFilter, NewHighsAndLowsAnswerTheStocksAtTheirTwentyDayExtreme) {
    Run("update sysdbase set 收盤價=99999 where 股票代號='2330' and 日期='20240628'");
    Run("update sysdbase set 收盤價=0.01 where 股票代號='1216' and 日期='20240628'");
    const std::string window =
        " from sysdbase h where h.股票代號=d.股票代號 and h.日期<='20240628' and h.日期>=" + WindowStart(20) + ")";
    const auto highs = Codes(ListedWhere("d.收盤價=(select max(h.收盤價)" + window));
    const auto lows = Codes(ListedWhere("d.收盤價=(select min(h.收盤價)" + window));
    EXPECT_NE(std::find(highs.begin(), highs.end(), "2330"), highs.end());
    EXPECT_NE(std::find(lows.begin(), lows.end(), "1216"), lows.end());
    EXPECT_EQ(Answer("技術面篩選/二十日新高/20240628"), highs);
    EXPECT_EQ(Answer("技術面篩選/二十日新低/20240628"), lows);
}

TEST_F(SavedFieldFilter, AnIncreaseOnEveryStepAnswersTheStocksThatRoseTwice) {
    const auto expected = Codes(
        ListedWhere("d.收盤價>(select p.收盤價 from sysdbase p where p.股票代號=d.股票代號 and p.日期='20240627') and "
                    "(select p.收盤價 from sysdbase p where p.股票代號=d.股票代號 and p.日期='20240627')>"
                    "(select p.收盤價 from sysdbase p where p.股票代號=d.股票代號 and p.日期='20240626')"));
    EXPECT_EQ(Answer("技術面篩選/收盤價連兩日上漲/20240628"), expected);
}

TEST_F(SavedFieldFilter, MovingAveragesAnswerTheCrossingAndTheFall) {
    const auto above = Codes(ListedWhere(Average(5, "20240628") + ">" + Average(20, "20240628")));
    EXPECT_FALSE(above.empty());
    EXPECT_EQ(Answer("技術面篩選/五日均線在二十日之上/20240628"), above);
    const auto fell = Codes(ListedWhere(Average(5, "20240628") + "<=" + Average(5, "20240627")));
    EXPECT_EQ(Answer("技術面篩選/五日均線下彎/20240628"), fell);
}

TEST_F(SavedFieldFilter, AStoredWindowThatIsNotACountAnswersTheErrorRow) {
    Run("update sysa033 set 比較數值=N'20) or (1=1' where 條件編號=N'S00161'");
    EXPECT_EQ(Answer("技術面篩選/二十日新高/20240628"), (std::vector<std::string>{"Error_篩選條件的設定錯誤！:7"}));
}

TEST_F(SavedFieldFilter, AStoredValueThatIsNotANumberAnswersTheErrorRow) {
    Run("update sysa033 set 比較數值=N'100 or 1=1' where 條件編號=N'S00103'");
    EXPECT_EQ(Answer("技術面篩選/收盤價百元以上/20240628"), (std::vector<std::string>{"Error_篩選條件的設定錯誤！:7"}));
}

TEST_F(SavedFieldFilter, ThePeriodRuleOptionReachesTheScreening) {
    settings::SaveSetting("Drevona", "ClientOptions", "進階篩選取樣所採用的期別定義", "資料已補齊的最新一期");
    settings::SaveSetting("Drevona", "ClientOptions", "使用快取功能", "1");
    Answer("技術面篩選/收盤價百元以上/20240628");
    EXPECT_EQ(screening::ScreeningOptions().AdvancedFilterPeriodRule, "資料已補齊的最新一期");
    EXPECT_EQ(screening::ScreeningOptions().UseCache, 1);
}

}  // namespace
}  // namespace qv::service::testing
