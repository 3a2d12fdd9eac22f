#include "foundation/waits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_loop.h"
#include "support/manual_clock.h"

namespace qv::foundation {
namespace {

class WaitsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetThreadState(); }
    void TearDown() override {
        ui::SetYieldHook(nullptr);
        ResetThreadState();
    }
    // Every yield moves the tick count on by `step` milliseconds.
    void AdvanceOnEveryYield(std::uint32_t step) {
        ui::SetYieldHook([this, step] { clock_->SetTick(clock_->TickCount() + step); });
    }
    qv::testing::ScopedClock clock_;
};

TEST_F(WaitsTest, WaitSecondsEndsOnceTheTickCountIsPastTheSpanEvenAcrossTheWrap) {
    for (std::uint32_t start : {1000u, 0xFFFFFF00u}) {
        clock_->SetTick(start);
        AdvanceOnEveryYield(1000);
        const auto before = ui::YieldCount();
        Sub_WaitSeconds(3);
        EXPECT_EQ(ui::YieldCount() - before, 4u) << start;  // 1000, 2000, 3000 are not past 3 s
    }
}

// A clock whose pauses are counted and move its tick count on instead of blocking.
class PausingClock final : public platform::Clock {
public:
    platform::LocalTime Now() const override { return {2024, 3, 15, 10, 0, 0, 0}; }
    std::uint32_t TickCount() const override { return tick_; }
    void Sleep(std::int64_t milliseconds) const override {
        ++pauses_;
        tick_ += static_cast<std::uint32_t>(milliseconds);
    }
    int Pauses() const { return pauses_; }

private:
    mutable std::uint32_t tick_ = 0;
    mutable int pauses_ = 0;
};

// A wait sleeps between its turns instead of spinning, while a pause that only lets window messages
// through goes on at once on a thread with nothing to deliver.
TEST(Waits, AWaitSleepsBetweenTurnsAndAnIdlePauseDoesNotSleep) {
    ResetThreadState();
    const auto clock = std::make_shared<PausingClock>();
    platform::SetClock(clock);
    const auto yields = ui::YieldCount();
    Sub_WaitSeconds(0.05f);
    // Turns of 1 ms until more than 50 ms have passed: 51 turns, each a yield and a pause.
    EXPECT_EQ(clock->Pauses(), 51);
    EXPECT_EQ(ui::YieldCount() - yields, 51u);
    for (int i = 0; i < 2000; ++i) GFun_SleepEvents(1);
    EXPECT_EQ(clock->Pauses(), 51) << "an idle pause slept";
    EXPECT_EQ(ui::YieldCount() - yields, 2051u);
    platform::SetClock(nullptr);
}

TEST_F(WaitsTest, WaitWithProgressShowsThePercentage) {
    ui::Label label(nullptr, "lblWait");
    std::vector<std::string> captions;
    label.Change = [&] { captions.push_back(label.Caption()); };
    clock_->SetTick(500);
    AdvanceOnEveryYield(250);
    GSub_WaitWithProgress(1000, label);
    EXPECT_EQ(captions, (std::vector<std::string>{"緩衝處理中...(0 %)", "緩衝處理中...(25 %)", "緩衝處理中...(50 %)",
                                                  "緩衝處理中...(75 %)"}));
}

TEST_F(WaitsTest, WaitWithProgressOfNothingReturnsAtOnce) {
    ui::Label label(nullptr, "lblWait");
    label.SetCaption("unchanged");
    const auto before = ui::YieldCount();
    GSub_WaitWithProgress(0, label);
    EXPECT_EQ(label.Caption(), "unchanged");
    EXPECT_EQ(ui::YieldCount(), before);
}

}  // namespace
}  // namespace qv::foundation
