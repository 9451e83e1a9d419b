/*
 * Checks SetStatusText and the dialog procedure of the status line on a dialog loaded under the
 * headless host. The fixture keeps the dialog in the global StatusLineWindow, which SetStatusText
 * uses when it is given no dialog. Set-up runs from session to queue, resources and dialog, and
 * TearDown closes the dialog, queue and session in the reverse order.
 */
#include "shell/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "resources/resources.h"

namespace {

class StatusLine : public ::testing::Test {
 protected:
  void SetUp() override {
    WinSetHost(&DefaultHeadlessHost());
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    // Has to come before WinLoadDlg, which looks the dialog up by its id among the resources.
    ASSERT_TRUE(RegisterResources());
    StatusLineWindow =
        WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, StatusDialogProc, 0, ID_STATUS_DIALOG, nullptr);
    ASSERT_NE(StatusLineWindow, nullptr);
  }
  void TearDown() override {
    WinDestroyWindow(StatusLineWindow);
    // The global must not keep the handle of a destroyed window for the next user.
    StatusLineWindow = nullptr;
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }

  // Reads one item's text back; the buffer holds 99 bytes and the closing zero, more than any text
  // set here.
  std::string field(HWND dialog, ULONG id) {
    char text[100];
    WinQueryDlgItemText(dialog, id, sizeof text, text);
    return text;
  }

  HAB hab_ = nullptr;
  HMQ hmq_ = nullptr;
};

TEST_F(StatusLine, IndexesOneToThreeNameTheirFieldsAndEveryOtherIndexTheFirst) {
  // Index 2 gives item 601 + 2 = 603, while 4 is past the last field and gives 601, as 0 and -1
  // do.
  const struct {
    int index;
    ULONG item;
  } cases[] = {{0, 601}, {1, 602}, {2, 603}, {3, 604}, {4, 601}, {-1, 601}, {1000, 601}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // All four fields are emptied first, so a text left by the previous case cannot satisfy the
    // check, and a text put in a wrong field shows.
    for (ULONG id = 601; id <= 604; ++id) WinSetDlgItemText(StatusLineWindow, id, "");
    const std::string text = "text " + std::to_string(c.index);
    EXPECT_TRUE(SetStatusText(nullptr, text.c_str(), c.index));
    for (ULONG id = 601; id <= 604; ++id) {
      EXPECT_EQ(field(StatusLineWindow, id), id == c.item ? text : "") << "item " << id;
    }
  }
}

TEST_F(StatusLine, AGivenDialogIsUsedInsteadOfTheStatusLine) {
  // A second dialog from the same resource has the same item ids, so only the handle tells the two
  // apart.
  HWND other =
      WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, StatusDialogProc, 0, ID_STATUS_DIALOG, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(SetStatusText(other, "elsewhere", 2));
  EXPECT_EQ(field(other, 603), "elsewhere");
  EXPECT_EQ(field(StatusLineWindow, 603), "");
  WinDestroyWindow(other);
}

TEST_F(StatusLine, WithoutAStatusLineSettingATextFails) {
  HWND saved = StatusLineWindow;
  StatusLineWindow = nullptr;
  EXPECT_FALSE(SetStatusText(nullptr, "lost", 0));
  // Put back before the window is destroyed, so that the last check meets a handle that is not
  // null but no longer names a window.
  StatusLineWindow = saved;
  WinDestroyWindow(saved);
  EXPECT_FALSE(SetStatusText(nullptr, "after destruction", 0));
}

TEST_F(StatusLine, AnotherThreadSetsATextWithoutTheWindowThreadPumping) {
  int result = 0;
  std::thread drawing([&] {
    // A thread needs a session and a message queue of its own before it can send window messages.
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    result = SetStatusText(nullptr, "0.125", 2);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  // The window's thread waits here and handles no messages, so a text that depended on it would
  // never arrive and the test would hang.
  drawing.join();
  EXPECT_TRUE(result);
  EXPECT_EQ(field(StatusLineWindow, 603), "0.125");
  // Looks at the host's own picture of the field as well, not just at what the window calls
  // return.
  auto seen = DefaultHeadlessHost().window(WinWindowFromID(StatusLineWindow, 603));
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->text, "0.125");
}

TEST_F(StatusLine, TheDialogIsShownAtInitialisationAndDismissedByCommandOne) {
  EXPECT_TRUE(WinIsWindowVisible(StatusLineWindow));
  WinSendMsg(StatusLineWindow, WM_COMMAND, 1, CMDSRC_PUSHBUTTON);
  EXPECT_FALSE(WinIsWindowVisible(StatusLineWindow));
  // Dismissing only hides the dialog, so its handle stays valid for later texts.
  EXPECT_TRUE(WinIsWindow(hab_, StatusLineWindow));
}

TEST_F(StatusLine, PositionChangesAreTakenAsRequested) {
  SWP swp{SWP_MOVE | SWP_SIZE, 5, 6, 700, 14, nullptr, StatusLineWindow};
  // The answer 0 leaves the requested position as it is; the move below shows that it then takes
  // effect in full.
  EXPECT_EQ(
      StatusDialogProc(StatusLineWindow, WM_ADJUSTWINDOWPOS, reinterpret_cast<MPARAM>(&swp), 0), 0);
  ASSERT_TRUE(WinSetWindowPos(StatusLineWindow, HWND_TOP, 0, 0, 900, 14, SWP_MOVE | SWP_SIZE));
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(StatusLineWindow, &position));
  EXPECT_EQ(position.x, 0);
  EXPECT_EQ(position.cx, 900);
  EXPECT_EQ(position.cy, 14);
}

}  // namespace
