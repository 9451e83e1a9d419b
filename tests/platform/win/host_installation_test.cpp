// Installing and removing the host: the host thread is the one that installed it, a missing
// host is an error, and once the host is removed no thread reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/gpi/gpi.h"
#include "tests/platform/win/win_fixture.h"

namespace {

using namespace std::chrono_literals;

// A headless host whose description calls can be held inside the host, as a slow host would,
// and which counts the calls that reach it.
class GateHost : public HeadlessHost {
 public:
  void windowChanged(const HostWindow& window) override {
    ++calls;
    std::unique_lock<std::mutex> guard(mutex_);
    if (holding_) {
      inside_ = true;
      changed_.notify_all();
      changed_.wait(guard, [&] { return !holding_; });
      inside_ = false;
    }
    guard.unlock();
    HeadlessHost::windowChanged(window);
  }
  void hold() {
    std::lock_guard<std::mutex> guard(mutex_);
    holding_ = true;
  }
  void waitUntilInside() {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait(guard, [&] { return inside_; });
  }
  void release() {
    std::lock_guard<std::mutex> guard(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  std::atomic<int> calls{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool inside_ = false;
};

TEST(HostInstallation, WithoutAHostNoQueueCanBeMadeAndNoBoxShown) {
  WinSetHost(nullptr);
  HAB hab = WinInitialize(0);
  ASSERT_NE(hab, nullptr);
  EXPECT_EQ(WinCreateMsgQueue(hab, 0), nullptr);
  EXPECT_EQ(WinGetLastError(hab), WINERR_NO_HOST);
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, MB_OK), MBID_ERROR);
  EXPECT_EQ(WinGetLastError(hab), WINERR_NO_HOST);
  WinSetHost(&DefaultHeadlessHost());
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  EXPECT_NE(hmq, nullptr);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

TEST(HostInstallation, TheHostThreadIsTheInstallerNotTheFirstQueue) {
  HeadlessHost host;
  WinSetHost(&host);
  // Another thread makes the first queue and waits in it; its wait must not run the host.
  std::atomic<HWND> workerWindow{nullptr};
  std::thread worker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    EXPECT_TRUE(WinRegisterClass(hab, "Plain", WinDefWindowProc, 0, 0));
    workerWindow = WinCreateWindow(HWND_DESKTOP, "Plain", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                   nullptr, nullptr);
    QMSG message;
    WinGetMsg(hab, &message, nullptr, 0, 0);
    WinDestroyWindow(workerWindow);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  while (!workerWindow) std::this_thread::yield();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(host.waits(), 0);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  host.whenWaiting([] { WinPostMsg(nullptr, WM_QUIT, 0, 0); });
  QMSG message;
  EXPECT_FALSE(WinGetMsg(hab, &message, nullptr, 0, 0));  // ended by the host's action
  EXPECT_GE(host.waits(), 1);
  WinPostMsg(workerWindow, WM_QUIT, 0, 0);
  worker.join();
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  WinSetHost(nullptr);
}

TEST(HostInstallation, RemovalWaitsForCallsInFlightAndNoCallReachesTheHostAfterwards) {
  GateHost host;
  WinSetHost(&host);
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "Plain", WinDefWindowProc, 0, 0));
  HWND window = WinCreateWindow(HWND_DESKTOP, "Plain", "", WS_VISIBLE, 0, 0, 20, 20, nullptr,
                                HWND_TOP, 0, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  host.hold();
  std::thread texter([&] { WinSetWindowText(window, "while removing"); });
  host.waitUntilInside();
  std::atomic<bool> removed{false};
  std::thread remover([&] {
    WinSetHost(nullptr);
    removed = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(removed) << "the host went away under a call into it";
  host.release();
  texter.join();
  remover.join();
  EXPECT_TRUE(removed);

  // A drawing thread that runs on: its texts and pixels no longer reach the host.
  const int callsBefore = host.calls;
  std::thread late([&] {
    EXPECT_TRUE(WinSetWindowText(window, "after"));
    HPS ps = WinGetPS(window);
    ASSERT_NE(ps, nullptr);
    POINTL corner{5, 5};
    GpiMove(ps, &corner);
    POINTL end{15, 15};
    GpiLine(ps, &end);
    WinReleasePS(ps);
    EXPECT_EQ(WinPostMsg(window, WM_USER, 0, 0), 1);
  });
  late.join();
  EXPECT_EQ(host.calls, callsBefore);
  EXPECT_EQ(host.pixelChanges(window), 0);
  WinDestroyWindow(window);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

TEST(HostInstallation, AnOpenBoxEndsWithAnErrorWhenTheHostIsRemoved) {
  HeadlessHost host;
  host.holdMessageBoxes(true);
  WinSetHost(&host);
  std::atomic<ULONG> answer{0};
  std::thread asker([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    answer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "text", "caption", 0, MB_OK);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  while (host.openMessageBoxes().empty()) std::this_thread::yield();
  WinSetHost(nullptr);
  asker.join();
  EXPECT_EQ(answer, MBID_ERROR);
}

}  // namespace
