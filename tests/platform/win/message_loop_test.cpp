/*
 * Tests how messages travel between threads: sends, posts, filtered peeks, quits and paints. The
 * test thread owns the fixture's queue, and helper threads make queues and windows of their own. A
 * send to another thread's window runs the procedure on that thread while the sender waits, and
 * the sender goes on serving sends to itself meanwhile. The recorded thread id shows where a
 * procedure ran, and the arithmetic on the parameter shows that the result came back to the
 * sender.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dos/semaphores.h"
#include "tests/platform/win/win_fixture.h"

namespace {

using MessageLoop = WinTest;

constexpr ULONG WM_ASK = WM_USER + 1;
constexpr ULONG WM_ASK_BACK = WM_USER + 2;

// Answers WM_ASK with its first parameter plus one and records the answering thread.
std::atomic<std::thread::id> AnsweredOn;
// A plain variable, so it must be set before the thread that reads it in AnswerProc is started.
HWND AskBackTarget = nullptr;

MRESULT AnswerProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_ASK) {
    AnsweredOn = std::this_thread::get_id();
    return param1 + 1;
  }
  if (message == WM_ASK_BACK) {
    // Sends to the sender's window while the sender waits for this very message.
    return WinSendMsg(AskBackTarget, WM_ASK, param1, 0) * 10;
  }
  return WinDefWindowProc(window, message, param1, param2);
}

// A second thread with a queue and a window of its own, running a message loop.
class OtherThread {
 public:
  // Returns once the window exists, so window() can be used straight away. The thread starts in
  // the constructor's body, after all members are initialized, which makes it harmless that
  // thread_ is declared before ready_ and window_.
  OtherThread() {
    thread_ = std::thread([this] {
      HAB hab = WinInitialize(0);
      HMQ hmq = WinCreateMsgQueue(hab, 0);
      EXPECT_TRUE(WinRegisterClass(hab, "Answer", AnswerProc, 0, 0));
      window_ = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                nullptr, nullptr);
      // Publishes window_, which is not atomic: the constructor reads ready_ first, so the handle
      // written before this store is visible to it.
      ready_ = true;
      QMSG message;
      while (WinGetMsg(hab, &message, nullptr, 0, 0)) WinDispatchMsg(hab, &message);
      WinDestroyWindow(window_);
      WinDestroyMsgQueue(hmq);
      WinTerminate(hab);
    });
    while (!ready_) std::this_thread::yield();
  }
  // The quit ends the loop, and the thread then destroys its window and queue itself. The join
  // keeps the members alive until it has finished with them.
  ~OtherThread() {
    WinPostMsg(window_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  std::thread::id id() const { return thread_.get_id(); }

 private:
  std::thread thread_;
  std::atomic<bool> ready_{false};
  HWND window_ = nullptr;
};

TEST_F(MessageLoop, ASendToTheSameThreadRunsTheProcedureAtOnce) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Answer", AnswerProc, 0, 0));
  HWND window = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                nullptr, nullptr);
  made_.push_back(window);
  // 41 + 1 = 42, returned without any message loop running on this thread.
  EXPECT_EQ(WinSendMsg(window, WM_ASK, 41, 0), 42);
  EXPECT_EQ(AnsweredOn.load(), std::this_thread::get_id());
}

TEST_F(MessageLoop, ASendToAnotherThreadRunsThereAndWaitsForTheResult) {
  OtherThread other;
  EXPECT_EQ(WinSendMsg(other.window(), WM_ASK, 6, 0), 7);
  EXPECT_EQ(AnsweredOn.load(), other.id());
}

TEST_F(MessageLoop, ASendToAThreadWaitingForInputIsServedInsideItsWait) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Answer", AnswerProc, 0, 0));
  HWND window = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                nullptr, nullptr);
  made_.push_back(window);
  MRESULT answer = 0;
  // The delay gives the test thread time to enter WinGetMsg, so that the send meets a thread
  // already waiting.
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    answer = WinSendMsg(window, WM_ASK, 99, 0);
    // A served send does not make WinGetMsg return, so the quit is what ends the wait, with FALSE.
    WinPostMsg(window, WM_QUIT, 0, 0);
  });
  QMSG message;
  // This thread is the host thread: it waits inside the host until the send arrives.
  EXPECT_FALSE(WinGetMsg(hab_, &message, nullptr, 0, 0));
  // Joins before reading answer, which is a plain variable written by the sender.
  sender.join();
  EXPECT_EQ(answer, 100);
  EXPECT_EQ(AnsweredOn.load(), std::this_thread::get_id());
}

TEST_F(MessageLoop, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Answer", AnswerProc, 0, 0));
  // The target belongs to the test thread, so the send back can be answered only while this thread
  // waits in its own send.
  AskBackTarget = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                  nullptr, nullptr);
  made_.push_back(AskBackTarget);
  OtherThread other;
  // The other thread, while serving our send, sends back to us; our wait serves it.
  EXPECT_EQ(WinSendMsg(other.window(), WM_ASK_BACK, 4, 0), 50);
  // The inner send yields 4 + 1 = 5 and the other thread multiplies it by 10, giving 50. The last
  // WM_ASK ran here, inside the wait.
  EXPECT_EQ(AnsweredOn.load(), std::this_thread::get_id());
}

TEST_F(MessageLoop, WaitingForAMutexServesTheSendOfItsOwner) {
  ASSERT_TRUE(WinRegisterClass(hab_, "Answer", AnswerProc, 0, 0));
  HWND window = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                                nullptr, nullptr);
  made_.push_back(window);
  HMTX mutex = nullptr;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &mutex, 0, 0), NO_ERROR);
  std::atomic<bool> owned{false};
  MRESULT answer = 0;
  std::thread owner([&] {
    DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT);
    owned = true;
    // The owner needs an answer from the waiting thread before it lets the mutex go.
    answer = WinSendMsg(window, WM_ASK, 1, 0);
    DosReleaseMutexSem(mutex);
  });
  while (!owned) std::this_thread::yield();
  // The owner releases the mutex only after its send is answered, so a wait that served no sends
  // would never end. The answer is 1 + 1 = 2.
  EXPECT_EQ(WinRequestMutexSem(mutex, SEM_INDEFINITE_WAIT), NO_ERROR);
  owner.join();
  EXPECT_EQ(answer, 2);
  DosReleaseMutexSem(mutex);
  // The mutex is free again after the release above, so even a short time-out is enough to get it.
  EXPECT_EQ(WinRequestMutexSem(mutex, 10), NO_ERROR);
  DosReleaseMutexSem(mutex);
  DosCloseMutexSem(mutex);
}

TEST_F(MessageLoop, PostsFromAnyThreadArriveInOrderAndQuitEndsTheLoop) {
  HWND window = makeWindow(0, 0, 10, 10);
  pump();
  Log().clear();
  std::thread poster([window] {
    for (MPARAM i = 0; i < 5; ++i) WinPostMsg(window, WM_USER, i, 0);
    WinPostMsg(window, WM_QUIT, 0, 0);
  });
  // With the poster finished, all five posts and the quit are queued before the loop starts, so
  // the order seen is the order of posting.
  poster.join();
  QMSG message;
  int dispatched = 0;
  while (WinGetMsg(hab_, &message, nullptr, 0, 0)) {
    WinDispatchMsg(hab_, &message);
    ++dispatched;
  }
  // WinGetMsg fills in the message even when it returns FALSE for the quit.
  EXPECT_EQ(message.message, WM_QUIT);
  ASSERT_EQ(dispatched, 5);
  auto all = Log().all();
  ASSERT_EQ(all.size(), 5u);
  for (MPARAM i = 0; i < 5; ++i) EXPECT_EQ(all[i].param1, i);
}

TEST_F(MessageLoop, AFullQueueRefusesPostsButNeverTheQuit) {
  HAB hab = nullptr;
  BOOL lastPost = 1, quit = 0;
  // Uses a thread of its own to get a queue with room for 2 messages. Posts to a null window go to
  // the calling thread's queue: two fill it, the third is refused and the quit still gets in.
  std::thread small([&] {
    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 2);
    WinPostMsg(nullptr, WM_USER, 0, 0);
    WinPostMsg(nullptr, WM_USER, 0, 0);
    lastPost = WinPostMsg(nullptr, WM_USER, 0, 0);
    quit = WinPostMsg(nullptr, WM_QUIT, 0, 0);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  small.join();
  EXPECT_FALSE(lastPost);
  EXPECT_TRUE(quit);
}

TEST_F(MessageLoop, ASendToAThreadThatLosesItsQueueCompletesWithZero) {
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> release{false};
  std::thread owner([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    EXPECT_TRUE(WinRegisterClass(hab, "Answer", AnswerProc, 0, 0));
    window = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                             nullptr, nullptr);
    while (!release) std::this_thread::yield();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  while (!window) std::this_thread::yield();
  // The delay lets the send below start waiting before the owner destroys its queue.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  // The owner never gets its messages; destroying its queue must end our wait.
  EXPECT_EQ(WinSendMsg(window, WM_ASK, 1, 0), 0);
  releaser.join();
  owner.join();
}

TEST_F(MessageLoop, PeekWithAFilterTakesOnlyMatchingMessages) {
  HWND a = makeWindow(0, 0, 10, 10);
  HWND b = makeWindow(0, 0, 10, 10);
  pump();
  WinPostMsg(a, WM_USER + 5, 0, 0);
  WinPostMsg(b, WM_USER + 6, 0, 0);
  QMSG message;
  // The window filter passes over the older message for the first window and leaves it queued.
  ASSERT_TRUE(WinPeekMsg(hab_, &message, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 6u);
  // The remaining message is WM_USER + 5, just below the range asked for, so nothing matches.
  EXPECT_FALSE(WinPeekMsg(hab_, &message, nullptr, WM_USER + 6, WM_USER + 9, PM_REMOVE));
  // PM_NOREMOVE leaves the message in place, so the next peek finds it again and the one after
  // finds nothing.
  ASSERT_TRUE(WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.window, a);
  ASSERT_TRUE(WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageLoop, DefaultProcessingOfCloseQuitsTheLoop) {
  HWND window = makeWindow(0, 0, 10, 10);
  pump();
  WinPostMsg(window, WM_CLOSE, 0, 0);
  QMSG message;
  ASSERT_TRUE(WinGetMsg(hab_, &message, nullptr, 0, 0));
  EXPECT_EQ(message.message, WM_CLOSE);
  // The default procedure answers WM_CLOSE with a quit, which the next WinGetMsg reports as FALSE.
  WinDispatchMsg(hab_, &message);
  EXPECT_FALSE(WinGetMsg(hab_, &message, nullptr, 0, 0));
}

TEST_F(MessageLoop, InvalidatedWindowsGetPaintAfterPostedMessagesUntilPainted) {
  HWND window = makeWindow(0, 0, 40, 30);
  pump();
  Log().clear();
  // Invalidated before the post, yet the posted message comes out first: paints wait until no
  // posted message is left. The null rectangle means the whole window, hence an update area
  // reaching 40 and 30.
  WinInvalidateRect(window, nullptr, 0);
  WinPostMsg(window, WM_USER, 0, 0);
  QMSG message;
  ASSERT_TRUE(WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER);
  ASSERT_TRUE(WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_PAINT);
  RECTL update{};
  HPS ps = WinBeginPaint(window, nullptr, &update);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(update.xRight, 40);
  EXPECT_EQ(update.yTop, 30);
  EXPECT_TRUE(WinEndPaint(ps));
  // Painting between WinBeginPaint and WinEndPaint used up the invalid area, so no further
  // WM_PAINT is made.
  EXPECT_FALSE(WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageLoop, InvalidatingWithChildrenPaintsTheChildrenToo) {
  HWND parent = makeWindow(0, 0, 40, 30);
  HWND child = makeChild(parent, 5, 5, 10, 10, 1);
  pump();
  Log().clear();
  // The last argument decides about children: with 0 just the parent is painted, with 1 the child
  // is painted as well.
  WinInvalidateRegion(parent, nullptr, 0);
  pump();
  auto painted = [&](HWND window) {
    for (const auto& each : Log().all()) {
      if (each.window == window && each.message == WM_PAINT) return true;
    }
    return false;
  };
  EXPECT_TRUE(painted(parent));
  EXPECT_FALSE(painted(child));
  Log().clear();
  WinInvalidateRegion(parent, nullptr, 1);
  pump();
  EXPECT_TRUE(painted(parent));
  EXPECT_TRUE(painted(child));
}

}  // namespace
