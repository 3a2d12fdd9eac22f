// The background status of queued decisions: not queued, queued, failed and computed, and the opened
// mark of a computed one.
#include "backtest/records/background_status.h"

#include <gtest/gtest.h>

#include "backtest/backtest_database.h"
#include "catalogue/well_known_views.h"

namespace qv::backtest {
namespace {

class BackgroundStatusQuery : public testing::BacktestDatabase {
protected:
    // A decision with its header and main rows, queued with `status` (NULL for none yet).
    void Queue(const std::string& id, const std::string& status) {
        Run("INSERT INTO sysclece (條件編號, 條件名稱, 權限, 使用者名稱) VALUES ('" + id + "', N'決策" + id +
            "', N'\\系統的', '')");
        Run("INSERT INTO " + catalogue::Views().View_A036 + " (條件編號, 哪一面) VALUES ('" + id + "', 'B')");
        Run("INSERT INTO sysBkCount (條件編號, 狀態, 排入時間, 已開啟) VALUES ('" + id + "', " + status +
            ", '2024-06-28 20:00:00', 0)");
    }
    std::string Opened(const std::string& id) {
        return Value("select 已開啟 from sysBkCount where 條件編號='" + id + "'");
    }
};

TEST_F(BackgroundStatusQuery, TellsHowFarTheComputationGotAndMarksAComputedResultOpened) {
    Queue("Q00001", "NULL");
    Queue("Q00003", "'3'");
    Queue("Q00001X", "'1'");

    const BackgroundStatus queued = Fun_QueryBackgroundStatus("Q00001");
    EXPECT_EQ(queued.條件編號, "Q00001");
    EXPECT_EQ(queued.狀態, "");
    EXPECT_EQ(queued.哪一面, "B");
    EXPECT_EQ(queued.條件名稱, "決策Q00001");
    EXPECT_FALSE(queued.排入時間.empty());
    EXPECT_EQ(Opened("Q00001"), "0");

    EXPECT_EQ(Fun_QueryBackgroundStatus("Q00003").狀態, "3");
    EXPECT_EQ(Opened("Q00003"), "0");

    EXPECT_EQ(Fun_QueryBackgroundStatus("Q00001X").狀態, "1");
    EXPECT_EQ(Opened("Q00001X"), "1");
    EXPECT_EQ(Fun_QueryBackgroundStatus("Q00001X").狀態, "1");  // asked again: still marked
    EXPECT_EQ(Opened("Q00001X"), "1");
}

TEST_F(BackgroundStatusQuery, ADecisionWithoutAQueueRowOrHeaderIsNotFound) {
    EXPECT_EQ(Fun_QueryBackgroundStatus("NOPE01").條件編號, "");
    Run("INSERT INTO sysBkCount (條件編號, 狀態) VALUES ('Q00009', '1')");  // queued, but no header row
    EXPECT_EQ(Fun_QueryBackgroundStatus("Q00009").條件編號, "");
    EXPECT_EQ(Fun_QueryBackgroundStatus("x' or '1'='1").條件編號, "");
}

}  // namespace
}  // namespace qv::backtest
