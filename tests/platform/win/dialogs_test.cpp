/*
 * Runs dialogs made from template 50 against a scripted host and checks what each way of ending
 * one returns, how item texts are copied and cut, and where template units land in pixels.
 * WinDlgBox does not return until its dialog has ended, so the user's part is queued with
 * whenWaiting beforehand and runs inside the modal loop. ReadingDialogProc leaves what it saw in
 * State, which the test resets before the call and reads after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/platform/win/win_fixture.h"

namespace {

using Dialogs = WinTest;

struct DialogState {
  std::string typed;
  MPARAM createParams = 0;
  int initCount = 0;
};
DialogState State;

// Reads the entry field when OK is pressed and dismisses with 77.
MRESULT ReadingDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_INITDLG) {
    ++State.initCount;
    State.createParams = param2;
    return 0;
  }
  if (message == WM_COMMAND && SHORT1FROMMP(param1) == 1) {
    char text[80];
    // The text must be fetched before the dismissal, because the entry field goes away with the
    // dialog.
    WinQueryDlgItemText(dialog, 51, sizeof text, text);
    State.typed = text;
    // 77 differs from the button's own id 1, so the result shows that this dismissal ended the
    // dialog and not the default handling of the command.
    WinDismissDlg(dialog, 77);
    return 0;
  }
  return WinDefDlgProc(dialog, message, param1, param2);
}

TEST_F(Dialogs, AModalDialogReturnsItsDismissalWhileOtherMessagesFlow) {
  State = {};
  HWND other = makeWindow(0, 0, 10, 10);
  pump();
  Log().clear();
  int marker = 5;
  // Queued ahead of the button press, so the message for the other window is posted while the
  // modal loop still has to run.
  host().whenWaiting([&] { WinPostMsg(other, WM_USER, 1, 0); });
  host().whenWaiting([&] {
    HWND dialog = host().findWindow(HostWindowKind::dialog, 50);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(host().window(dialog)->modal);
    EXPECT_TRUE(host().typeText(dialog, 51, "2.5"));
    EXPECT_TRUE(host().pressButton(dialog, 1));
  });
  // The address of marker travels as the creation parameter and must come back as param2 of
  // WM_INITDLG.
  const ULONG result = WinDlgBox(HWND_DESKTOP, other, ReadingDialogProc, TestModule, 50, &marker);
  EXPECT_EQ(result, 77u);
  EXPECT_EQ(State.typed, "2.5");
  EXPECT_EQ(State.initCount, 1);
  EXPECT_EQ(State.createParams, reinterpret_cast<MPARAM>(&marker));
  EXPECT_EQ(Log().idsFor(other), std::vector<ULONG>{WM_USER});
  EXPECT_EQ(host().findWindow(HostWindowKind::dialog, 50), nullptr);  // destroyed again
}

TEST_F(Dialogs, DefaultProcessingEndsAModalDialogWithTheCommandOfTheUsersAction) {
  const struct {
    const char* action;
    std::function<void(HWND)> act;
    ULONG result;
  } cases[] = {
      {"OK button", [&](HWND d) { host().pressButton(d, 1); }, 1},
      {"Cancel button", [&](HWND d) { host().pressButton(d, 2); }, 2},
      {"Enter presses the default button", [&](HWND d) { host().pressKey(d, VK_ENTER); }, 1},
      {"Esc cancels", [&](HWND d) { host().pressKey(d, VK_ESC); }, DID_CANCEL},
      {"closing the dialog", [&](HWND d) { host().closeWindow(d); }, DID_CANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    host().whenWaiting([&] { c.act(host().findWindow(HostWindowKind::dialog, 50)); });
    // With no procedure given, the default processing alone has to turn the action into a result.
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 50, nullptr), c.result);
  }
}

TEST_F(Dialogs, AQuitDuringAModalDialogEndsItAndReachesTheOuterLoop) {
  host().whenWaiting([] { WinPostMsg(nullptr, WM_QUIT, 0, 0); });
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 50, nullptr), DID_ERROR);
  QMSG message;
  // WinGetMsg returns false for WM_QUIT. The modal loop has met the quit already, so it must leave
  // it for this outer call to find.
  EXPECT_FALSE(WinGetMsg(hab_, &message, nullptr, 0, 0));
  EXPECT_EQ(message.message, WM_QUIT);
}

TEST_F(Dialogs, ItemTextsRoundTripAndTruncateAtTheGivenLength) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 50, nullptr);
  ASSERT_NE(dialog, nullptr);
  made_.push_back(dialog);
  ASSERT_TRUE(WinSetDlgItemText(dialog, 51, "Hello"));
  // The length counts the closing zero: 5 leaves room for four characters and gives "Hell", while
  // 6 holds all of "Hello".
  const struct {
    LONG length;
    const char* text;
  } cases[] = {{1, ""}, {2, "H"}, {3, "He"}, {5, "Hell"}, {6, "Hello"}, {100, "Hello"}};
  for (const auto& c : cases) {
    char buffer[100];
    // Filled with 'x' so that a missing closing zero shows up in the comparison.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(WinQueryDlgItemText(dialog, 51, c.length, buffer), std::strlen(c.text));
    EXPECT_STREQ(buffer, c.text);
  }
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(WinQueryDlgItemText(dialog, 51, 0, buffer), 0u);
  EXPECT_EQ(WinQueryDlgItemText(dialog, 12345, sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(WinSetDlgItemText(dialog, 12345, "nowhere"));
  EXPECT_FALSE(WinSetDlgItemText(nullptr, 51, "nowhere"));
  EXPECT_TRUE(WinSetDlgItemText(dialog, 52, nullptr));
  EXPECT_EQ(WinQueryDlgItemText(dialog, 52, sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST_F(Dialogs, TemplatesAreLaidOutInDialogUnitsOfTheFont) {
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 50, nullptr);
  ASSERT_NE(dialog, nullptr);
  made_.push_back(dialog);
  // The default dialog font makes a unit two pixels each way.
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(dialog, &position));
  EXPECT_EQ(position.x, 20);
  EXPECT_EQ(position.y, 40);
  EXPECT_EQ(position.cx, 200);
  EXPECT_EQ(position.cy, 120);
  // A child's position counts from its dialog: x 20 is ten units of two pixels, not a place on the
  // screen.
  ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dialog, 51), &position));
  EXPECT_EQ(position.x, 20);
  EXPECT_EQ(position.y, 60);
  EXPECT_EQ(position.cx, 80);
  EXPECT_EQ(position.cy, 16);
  // Scale is kept in sixteenths of a pixel, so 24 means 1.5 pixels per unit.
  EXPECT_EQ(DialogUnitsOfFont("8.Helv").xSixteenths, 24);
  // A modeless dialog shows its controls and texts to the host at once.
  EXPECT_TRUE(WinIsWindowVisible(dialog));
  HWND label = host().findChild(dialog, 52);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(host().window(label)->text, "Label");
  EXPECT_EQ(host().window(label)->kind, HostWindowKind::staticText);
}

TEST_F(Dialogs, AMissingTemplateGivesNoDialog) {
  EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 4242, nullptr), nullptr);
  EXPECT_EQ(WinGetLastError(hab_), WINERR_RESOURCE_NOT_FOUND);
  // WinDlgBox has no handle to return, so the failed load appears as DID_ERROR.
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 4242, nullptr), DID_ERROR);
}

}  // namespace
