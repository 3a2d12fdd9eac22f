#include "service/request_context.h"

#include <gtest/gtest.h>

#include "platform/system/thread_state.h"
#include "support/manual_clock.h"

namespace qv::service {
namespace {

class RequestContextTest : public ::testing::Test {
protected:
    void SetUp() override { ResetThreadState(); }
    void TearDown() override { ResetThreadState(); }
    testing::ScopedClock clock_{{2024, 3, 5, 9, 7, 2, 45}};
};

TEST_F(RequestContextTest, NewThreadStartsEmptyInLanMode) {
    const auto& context = Context();
    EXPECT_EQ(context.LogDir, "");
    EXPECT_EQ(context.ComputerName, "");
    EXPECT_FALSE(context.AdminConfirmed);
    EXPECT_TRUE(foundation::IsLanMode());
    Context().AccessMode = "Personal";
    EXPECT_FALSE(foundation::IsLanMode());
}

TEST_F(RequestContextTest, RestartDropsTheLinesOfTheEarlierCall) {
    RestartTrace("準備 取得本機呼叫遠端主機方式");
    foundation::AddTrace("完成 新增使用次數table資料");
    RestartTrace("準備 取得本機呼叫遠端主機方式");
    foundation::AddTrace("完成 取得本機呼叫遠端主機方式");
    EXPECT_EQ(Context().Trace,
              "2024/3/5 09:07:02\t準備 取得本機呼叫遠端主機方式\r\n"
              "2024/3/5 09:07:02\t完成 取得本機呼叫遠端主機方式\r\n");
}

// Each line carries the clock's reading when it was added, whether the clock stood still, moved by a
// millisecond, a second or a day, or went back.
TEST_F(RequestContextTest, EachLineCarriesTheTimeOfItsOwnClockReading) {
    const struct {
        platform::LocalTime now;
        const char* time;
    } readings[] = {
        {{2024, 3, 5, 9, 7, 2, 45}, "2024/3/5 09:07:02"}, {{2024, 3, 5, 9, 7, 2, 45}, "2024/3/5 09:07:02"},
        {{2024, 3, 5, 9, 7, 2, 46}, "2024/3/5 09:07:02"}, {{2024, 3, 5, 9, 7, 3, 0}, "2024/3/5 09:07:03"},
        {{2024, 3, 6, 9, 7, 3, 0}, "2024/3/6 09:07:03"},  {{2024, 3, 6, 0, 0, 0, 0}, "2024/3/6"},
        {{2024, 3, 5, 9, 7, 2, 45}, "2024/3/5 09:07:02"},
    };
    std::string expected;
    RestartTrace("準備");
    expected += "2024/3/5 09:07:02\t準備\r\n";
    for (const auto& reading : readings) {
        clock_->Set(reading.now);
        foundation::AddTrace("步驟");
        expected += std::string(reading.time) + "\t步驟\r\n";
    }
    EXPECT_EQ(Context().Trace, expected);
}

TEST_F(RequestContextTest, ValuesAPathDoesNotSetSurviveOnTheThread) {
    Context().ComputerName = "PC01";
    Context().AccessMode = "Personal";  // a remote call after a LAN call keeps the LAN name
    RestartTrace("準備");
    EXPECT_EQ(Context().ComputerName, "PC01");
}

}  // namespace
}  // namespace qv::service
