#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/win/win_fixture.h"

namespace {

class Timers : public WinTest {
 protected:
  void TearDown() override {
    host().holdClock(false);
    WinTest::TearDown();
  }
};

bool TakeTimer(HAB hab, HWND window, ULONG id) {
  QMSG message;
  if (!WinPeekMsg(hab, &message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) return false;
  return message.window == window && message.param1 == static_cast<MPARAM>(id);
}

TEST_F(Timers, ATimerStartedByAnotherThreadTicksOnTheWindowsThreadAsTheClockAdvances) {
  // Only the steps below move the clock, so a slow run cannot make a tick due early.
  host().holdClock(true);
  HWND window = makeWindow(0, 0, 10, 10);
  pump();
  ULONG started = 0;
  std::thread worker([&] {
    HAB own = WinInitialize(0);
    started = WinStartTimer(hab_, window, 1, 1000);  // the window thread's anchor block
    WinTerminate(own);
  });
  worker.join();
  ASSERT_EQ(started, 1u);
  EXPECT_FALSE(TakeTimer(hab_, window, 1));
  host().advanceClock(1000);
  EXPECT_TRUE(TakeTimer(hab_, window, 1));
  EXPECT_FALSE(TakeTimer(hab_, window, 1));  // no backlog: the next tick is a period away
  host().advanceClock(999);
  EXPECT_FALSE(TakeTimer(hab_, window, 1));
  host().advanceClock(1);
  EXPECT_TRUE(TakeTimer(hab_, window, 1));
  ASSERT_TRUE(WinStopTimer(hab_, window, 1));
  host().advanceClock(5000);
  EXPECT_FALSE(TakeTimer(hab_, window, 1));
  EXPECT_FALSE(WinStopTimer(hab_, window, 1));
  EXPECT_EQ(WinGetLastError(hab_), WINERR_TIMER_NOT_FOUND);
}

TEST_F(Timers, AWaitingWindowThreadWakesForATimerStartedMeanwhile) {
  HWND window = makeWindow(0, 0, 10, 10);
  pump();
  Log().clear();
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WinStartTimer(hab_, window, 7, 30);
  });
  QMSG message;
  // No message exists when the wait starts; the timer started later must end it.
  ASSERT_TRUE(WinGetMsg(hab_, &message, nullptr, 0, 0));
  worker.join();
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_EQ(message.param1, 7);
  WinDispatchMsg(hab_, &message);
  const auto all = Log().all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].thread, std::this_thread::get_id());
  WinStopTimer(hab_, window, 7);
}

TEST_F(Timers, TheClockMeasuresRealTimePlusWhatWasAdvanced) {
  const ULONG before = WinGetCurrentTime(nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host().advanceClock(1000);
  const ULONG after = WinGetCurrentTime(hab_);
  EXPECT_GE(after - before, 1020u);
  // Far beyond what a loaded machine adds to the 20 ms, far below a clock gone astray.
  EXPECT_LT(after - before, 1000u + 60000u);
}

TEST_F(Timers, BadArgumentsStartNoTimer) {
  HWND window = makeWindow(0, 0, 10, 10);
  EXPECT_EQ(WinStartTimer(hab_, window, 0, 100), 0u);
  EXPECT_EQ(WinStartTimer(hab_, nullptr, 1, 100), 0u);
  EXPECT_EQ(WinStartTimer(nullptr, window, 1, 100), 0u);
  EXPECT_EQ(WinGetLastError(hab_), WINERR_INVALID_ANCHOR);
}

TEST_F(Timers, DestroyingTheWindowStopsItsTimers) {
  HWND window = WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                nullptr, nullptr);
  ASSERT_EQ(WinStartTimer(hab_, window, 3, 10), 3u);
  ASSERT_TRUE(WinDestroyWindow(window));
  host().advanceClock(100);
  QMSG message;
  EXPECT_FALSE(WinPeekMsg(hab_, &message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

}  // namespace
