// Destroying windows while something still refers to them: from inside their own procedure,
// with posted messages pending, from inside a modal loop.
#include <gtest/gtest.h>

#include <atomic>

#include "tests/platform/win/win_fixture.h"

namespace {

using Destruction = WinTest;

constexpr ULONG WM_DESTROY_SELF = WM_USER + 10;

std::atomic<int> DestroyCalls{0};

// Destroys itself on WM_DESTROY_SELF, and once more from inside its own WM_DESTROY.
MRESULT SelfDestroyingProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_DESTROY_SELF) {
    WinDestroyWindow(window);
    // The procedure goes on running after its window is gone; the services must cope.
    return WinDefWindowProc(window, WM_PAINT, 0, 0) + 5;
  }
  if (message == WM_DESTROY) {
    if (++DestroyCalls > 3) return 0;  // a recursion the services failed to stop
    WinDestroyWindow(window);
  }
  return WinDefWindowProc(window, message, param1, param2);
}

TEST_F(Destruction, AWindowMayDestroyItselfFromItsOwnProcedureAndItsDestroy) {
  ASSERT_TRUE(WinRegisterClass(hab_, "SelfDestroying", SelfDestroyingProc, 0, 0));
  HWND parent = makeWindow(0, 0, 50, 50);
  HWND window = WinCreateWindow(parent, "SelfDestroying", "", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  DestroyCalls = 0;
  EXPECT_EQ(WinSendMsg(window, WM_DESTROY_SELF, 0, 0), 5);
  EXPECT_EQ(DestroyCalls.load(), 1);
  EXPECT_FALSE(WinIsWindow(hab_, window));
  EXPECT_EQ(WinWindowFromID(parent, 1), nullptr);
}

TEST_F(Destruction, MessagesPostedToADestroyedWindowAreDroppedButAQuitStays) {
  HWND window = makeWindow(0, 0, 10, 10);
  pump();
  ASSERT_TRUE(WinPostMsg(window, WM_USER, 1, 0));
  ASSERT_TRUE(WinPostMsg(window, WM_QUIT, 0, 0));
  ASSERT_TRUE(WinPostMsg(window, WM_USER, 2, 0));
  ASSERT_TRUE(WinDestroyWindow(window));
  made_.clear();
  // A new window may take the old one's memory; it must not receive the old one's messages.
  HWND successor = makeWindow(0, 0, 10, 10);
  ASSERT_NE(successor, nullptr);
  Log().clear();
  // WM_QUIT passes every filter, so the filter shows what is left of the posted messages.
  QMSG message;
  ASSERT_TRUE(WinPeekMsg(hab_, &message, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.window, nullptr);
  EXPECT_FALSE(WinPeekMsg(hab_, &message, nullptr, WM_USER, WM_USER, PM_REMOVE));
  pump();
  EXPECT_TRUE(Log().idsFor(successor).empty());
}

// On OK dismisses twice, on Cancel destroys itself while its modal loop runs.
MRESULT EndingDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_COMMAND && SHORT1FROMMP(param1) == 1) {
    WinDismissDlg(dialog, 10);
    WinDismissDlg(dialog, 11);
    return 0;
  }
  if (message == WM_COMMAND && SHORT1FROMMP(param1) == 2) {
    WinDestroyWindow(dialog);
    return 0;
  }
  return WinDefDlgProc(dialog, message, param1, param2);
}

TEST_F(Destruction, AModalDialogEndsOnceWhenDismissedTwiceOrDestroyedFromInside) {
  const struct {
    ULONG button;
    ULONG result;
  } cases[] = {{1, 11}, {2, DID_ERROR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    host().whenWaiting([&] {
      host().pressButton(host().findWindow(HostWindowKind::dialog, 50), c.button);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, EndingDialogProc, TestModule, 50, nullptr),
              c.result);
    EXPECT_EQ(host().findWindow(HostWindowKind::dialog, 50), nullptr);
    QMSG message;
    EXPECT_FALSE(WinPeekMsg(hab_, &message, nullptr, 0, 0, PM_REMOVE));  // nothing left over
  }
}

}  // namespace
