#include "platform/ui/message_loop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/system/thread_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/manual_clock.h"
#include "platform/ui/screen.h"

namespace qv::ui {
namespace {

class MessageLoop : public ::testing::Test {
protected:
    void SetUp() override { ResetThreadState(); }
    void TearDown() override { ResetThreadState(); }
};

TEST_F(MessageLoop, YieldRunsQueuedActionsInOrderAndLaterPostsWaitForTheNextYield) {
    std::vector<int> seen;
    PostAction([&] { seen.push_back(1); });
    PostAction([&] {
        seen.push_back(2);
        PostAction([&] { seen.push_back(3); });
    });
    EXPECT_EQ(PendingActions(), 2u);
    EXPECT_TRUE(Yield());
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_TRUE(Yield());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Yield());  // nothing left to deliver
}

TEST_F(MessageLoop, HookRunsAtEveryYieldAndCanClickAtAChosenYield) {
    CheckBox cancel(nullptr, "Cmd取消");
    int clicks = 0;
    cancel.Click = [&] { ++clicks; };
    SetYieldHook([&] {
        if (YieldCount() == 3) PostAction([&] { cancel.UserClick(); });
    });
    for (int i = 0; i < 5; ++i) Yield();
    EXPECT_EQ(YieldCount(), 5u);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(cancel.Value(), 1);
}

TEST_F(MessageLoop, TimerFiresOnTheClockTickCountOnlyWhenDueAndEnabled) {
    qv::testing::ManualClock clock;
    Timer timer(nullptr, "Timer1");
    int ticks = 0;
    timer.TimerEvent = [&] { ++ticks; };
    Yield();
    EXPECT_EQ(ticks, 0);  // interval 0: stopped
    timer.SetInterval(400);
    clock.Advance(399);
    Yield();
    EXPECT_EQ(ticks, 0);
    clock.Advance(1);
    Yield();
    EXPECT_EQ(ticks, 1);
    clock.Advance(400);
    timer.Enabled = false;
    Yield();
    EXPECT_EQ(ticks, 1);
    timer.Enabled = true;  // enabling restarts the count
    Yield();
    EXPECT_EQ(ticks, 1);
    clock.Advance(400);
    Yield();
    EXPECT_EQ(ticks, 2);
}

TEST_F(MessageLoop, ARunningTimerHasSomethingToDeliverWithinAPauseOnlyWhenItFallsDueInIt) {
    qv::testing::ManualClock clock;
    Timer timer(nullptr, "Timer1");
    timer.TimerEvent = [] {};
    timer.SetInterval(400);
    EXPECT_TRUE(HasEventSource());
    EXPECT_FALSE(HasEventSource(1));
    EXPECT_TRUE(HasEventSource(400));
    clock.Advance(398);
    EXPECT_FALSE(HasEventSource(1));
    clock.Advance(1);
    EXPECT_TRUE(HasEventSource(1));
    clock.Advance(1);
    Yield();  // fires, and counts from here again
    EXPECT_FALSE(HasEventSource(1));
    timer.Enabled = false;
    Yield();
    clock.Advance(1000);
    EXPECT_FALSE(HasEventSource(1));
    timer.Enabled = true;  // counts from the loop's next look
    EXPECT_FALSE(HasEventSource(1));
    EXPECT_TRUE(HasEventSource(400));
    PostAction([] {});
    EXPECT_TRUE(HasEventSource(1)) << "a queued action";
}

TEST_F(MessageLoop, TimerHandlerThatYieldsIsNotReenteredByItsOwnTick) {
    qv::testing::ManualClock clock;
    Timer timer(nullptr, "Timer1");
    timer.SetInterval(10);
    int depth = 0, deepest = 0, ticks = 0;
    timer.TimerEvent = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        clock.Advance(10);
        Yield();
        --depth;
    };
    clock.Advance(10);
    Yield();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(deepest, 1);
}

TEST_F(MessageLoop, WaitCursorAndClipboard) {
    EXPECT_EQ(ScreenMousePointer(), kDefaultPointer);
    {
        WaitCursor wait;
        EXPECT_EQ(ScreenMousePointer(), kHourglass);
    }
    EXPECT_EQ(ScreenMousePointer(), kDefaultPointer);
    ClipboardSetText("2330\t台積電\r\n");
    std::string read_elsewhere;
    std::thread([&] { read_elsewhere = ClipboardGetText(); }).join();
    EXPECT_EQ(read_elsewhere, "2330\t台積電\r\n");  // one clipboard for the process
    ClipboardClear();
    EXPECT_EQ(ClipboardGetText(), "");
}

TEST_F(MessageLoop, ProgressHelpersYieldAroundTheirChange) {
    ProgressBar bar(nullptr, "PB1");
    Label label(nullptr, "Label1");
    std::vector<std::string> captions_at_yield;
    SetYieldHook([&] { captions_at_yield.push_back(label.Caption()); });
    SetCaptionDoEvents(label, "處理中");
    EXPECT_EQ(captions_at_yield, (std::vector<std::string>{"", "處理中"}));
    struct Case {
        float value, max, after;
        std::uint64_t yields;
    };
    for (const Case& c : {Case{49, 200, 50, 1}, Case{200, 200, 200, 0}, Case{0, 0, 0, 0}}) {
        bar.Value = c.value;
        bar.Max = c.max;
        const auto before = YieldCount();
        StepProgressBar(bar);
        EXPECT_EQ(bar.Value, c.after);
        EXPECT_EQ(YieldCount() - before, c.yields);
    }
}

}  // namespace
}  // namespace qv::ui
