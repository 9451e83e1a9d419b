// The window thread's waits with a host that has an event loop of its own (the headless host
// holding its boxes, as a real one does until the person answers): every wait keeps the host's
// events and the thread's messages flowing, and none of them polls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dos/semaphores.h"
#include "tests/platform/win/win_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr ULONG WM_ASK = WM_USER + 1;
constexpr ULONG WM_SHOW_BOX = WM_USER + 2;

// Answers WM_ASK with its parameter plus one; WM_SHOW_BOX shows a message box, as the
// drawing thread's memory error does, and answers with the box's answer.
MRESULT WorkerProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_ASK) return param1 + 1;
  if (message == WM_SHOW_BOX) {
    return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Не могу выделить память", "Quorb", 256,
                         MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
  }
  return WinDefWindowProc(window, message, param1, param2);
}

// Another thread with a queue and a window, running a message loop.
class Worker {
 public:
  Worker() {
    thread_ = std::thread([this] {
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      EXPECT_TRUE(WinRegisterClass(hab, "Worker", WorkerProc, 0, 0));
      window_ = WinCreateWindow(HWND_DESKTOP, "Worker", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                nullptr, nullptr);
      QMSG message;
      while (WinGetMsg(hab, &message, nullptr, 0, 0)) WinDispatchMsg(hab, &message);
      WinDestroyWindow(window_);
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
    });
    while (!window_) std::this_thread::yield();
  }
  ~Worker() {
    WinPostMsg(window_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }

 private:
  std::thread thread_;
  std::atomic<HWND> window_{nullptr};
};

// Ends a wait that the services failed to serve, so that the test fails instead of hanging.
// Its limit is far beyond any wait a loaded machine makes.
class Watchdog {
 public:
  explicit Watchdog(std::function<void()> rescue)
      : thread_([this, rescue] {
          std::unique_lock<std::mutex> guard(mutex_);
          if (!done_.wait_for(guard, 60s, [&] { return finished_; })) {
            fired = true;
            rescue();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  std::atomic<bool> fired{false};

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

class HostWaits : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    host().holdMessageBoxes(true);
  }
  void TearDown() override {
    host().holdMessageBoxes(false);
    host().holdClock(false);
    WinTest::TearDown();
  }
};

TEST_F(HostWaits, WhileABoxIsOpenTimersTickPostsAreDispatchedSendsServedAndTheQueueNeverFills) {
  host().holdClock(true);
  HWND window = makeWindow(0, 0, 10, 10);
  pump();
  Log().clear();
  ASSERT_EQ(WinStartTimer(hab_, window, 1, 1000), 1u);
  Worker worker;
  std::atomic<MRESULT> sent{0};
  std::atomic<int> refused{0};
  std::thread other;
  // The steps run inside the box's wait, one per wait of the host thread.
  host().whenWaiting([&] {
    ASSERT_EQ(host().openMessageBoxes().size(), 1u);
    host().advanceClock(1000);
  });
  host().whenWaiting([&] {
    // Twice the queue's capacity, posted while the box is open.
    other = std::thread([&] {
      for (int i = 0; i < 128; ++i) {
        while (!WinPostMsg(window, WM_USER, i, 0)) {
          ++refused;
          std::this_thread::sleep_for(1ms);
        }
      }
      sent = WinSendMsg(window, WM_USER + 9, 0, 0) + 1;
    });
  });
  // The person answers once the other thread is through.
  std::function<void()> answerWhenThrough = [&] {
    if (sent) {
      host().answerOpenMessageBox(MBID_NO);
    } else {
      host().whenWaiting(answerWhenThrough);
    }
  };
  host().whenWaiting(answerWhenThrough);
  Watchdog watchdog([&] { host().answerOpenMessageBox(MBID_CANCEL); });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you sure you want to quit?", "Quorb", 0,
                          MB_YESNO | MB_ICONQUESTION),
            MBID_NO);
  EXPECT_FALSE(watchdog.fired);
  other.join();
  EXPECT_EQ(sent, 1);
  const auto ids = Log().idsFor(window);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), WM_TIMER), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), WM_USER), 128);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), WM_USER + 9), 1);
}

TEST_F(HostWaits, ABoxOfAnotherThreadIsAnsweredWhileTheWindowThreadSendsToThatThread) {
  Worker worker;
  // The answer comes from the host, which runs only while the window thread waits.
  host().whenWaiting([&] {
    while (host().openMessageBoxes().empty()) std::this_thread::sleep_for(1ms);
  });
  host().whenWaiting([&] { host().answerOpenMessageBox(MBID_OK); });
  Watchdog watchdog([&] { host().answerOpenMessageBox(MBID_CANCEL); });
  EXPECT_EQ(WinSendMsg(worker.window(), WM_SHOW_BOX, 0, 0), static_cast<MRESULT>(MBID_OK));
  EXPECT_FALSE(watchdog.fired) << "the window thread's send did not run the host";
  const auto boxes = host().messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].style, MB_OK | MB_ICONHAND | MB_SYSTEMMODAL);
}

TEST_F(HostWaits, AQuitDuringABoxEndsItUnansweredAndReachesTheOuterLoop) {
  host().whenWaiting([] { WinPostMsg(nullptr, WM_QUIT, 0, 0); });
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, MB_OK), MBID_ERROR);
  EXPECT_TRUE(host().openMessageBoxes().empty());  // the host was told to take it away
  QMSG message;
  EXPECT_FALSE(WinGetMsg(hab_, &message, nullptr, 0, 0));
  EXPECT_EQ(message.message, WM_QUIT);
}

TEST_F(HostWaits, WaitingForAMutexRunsTheHostWithoutPolling) {
  HMTX mutex = nullptr;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &mutex, 0, 0), NO_ERROR);
  std::atomic<bool> owned{false}, hostRan{false}, release{false};
  std::thread owner([&] {
    DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
    owned = true;
    while (!release) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(200ms);  // long enough for a polling wait to show
    DosReleaseMutexSem(mutex);
  });
  while (!owned) std::this_thread::yield();
  // Only the host's events, run inside the wait, let the owner go on.
  host().whenWaiting([&] {
    hostRan = true;
    release = true;
  });
  Watchdog watchdog([&] { release = true; });
  const int64_t waitsBefore = host().waits();
  EXPECT_EQ(WinRequestMutexSem(mutex, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_TRUE(hostRan);
  EXPECT_LE(host().waits() - waitsBefore, 5) << "the wait polls";
  owner.join();
  DosReleaseMutexSem(mutex);
  // A mutex that stays taken: the time-out ends the wait. The holder keeps it until the
  // timed request is over, however slowly either thread runs.
  std::atomic<bool> held{false}, timedOut{false};
  std::thread holder([&] {
    DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
    held = true;
    while (!timedOut) std::this_thread::sleep_for(1ms);
    DosReleaseMutexSem(mutex);
  });
  while (!held) std::this_thread::yield();
  EXPECT_EQ(WinRequestMutexSem(mutex, 50), ERROR_TIMEOUT);
  timedOut = true;
  holder.join();
  DosCloseMutexSem(mutex);
}

TEST_F(HostWaits, WaitingForAnEventServesSendsAndEndsWhenItIsPosted) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Worker", WorkerProc, 0, 0));
  HWND window = WinCreateWindow(HWND_DESKTOP, "Worker", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                nullptr, nullptr);
  made_.push_back(window);
  HEV event = nullptr;
  ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, 0), NO_ERROR);
  std::atomic<MRESULT> answer{0};
  std::thread poster([&] {
    // Posts only once its send to the waiting thread has been answered.
    answer = WinSendMsg(window, WM_ASK, 41, 0);
    std::this_thread::sleep_for(100ms);
    DosPostEventSem(event);
  });
  Watchdog watchdog([&] { DosPostEventSem(event); });
  const int64_t waitsBefore = host().waits();
  EXPECT_EQ(WinWaitEventSem(event, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_FALSE(watchdog.fired);
  EXPECT_EQ(answer, 42);
  EXPECT_LE(host().waits() - waitsBefore, 5) << "the wait polls";
  poster.join();
  ULONG count = 0;
  DosResetEventSem(event, &count);
  EXPECT_EQ(WinWaitEventSem(event, 30), ERROR_TIMEOUT);
  DosCloseEventSem(event);
}

}  // namespace
