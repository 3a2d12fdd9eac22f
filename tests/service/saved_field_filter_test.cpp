// Kind "3" commands of field conditions end to end on the small sample database: the composed system
// screens through the field-condition builder, a stored setting it cannot use answers its error row, and
// the period rule option reaches the screening.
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
