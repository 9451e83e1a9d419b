// What the person does in Qt's windows reaching the services as the right messages: the
// pointer with its coordinates mirrored, clicks and double clicks, the context menu, keys,
// menus, moving and closing windows.
#include "platform/host/qt/test_support/widget_readback.h"
#include "tests/platform/host/qt/qt_fixture.h"

namespace {

using QtInput = QtHostTest;

struct PointerSeen {
  ULONG message;
  int x, y;
  bool operator==(const PointerSeen&) const = default;
};

std::vector<PointerSeen> PointerMessages(HWND window) {
  std::vector<PointerSeen> seen;
  for (const Received& each : ReceivedMessages()) {
    // Keeps whatever lies between the two message numbers, so an unexpected button message in that
    // range also shows up and fails the comparison.
    if (each.window != window || each.message < WM_MOUSEMOVE || each.message > WM_CONTEXTMENU)
      continue;
    seen.push_back({each.message, SHORT1FROMMP(each.param1), SHORT2FROMMP(each.param1)});
  }
  return seen;
}

// Seven Qt events must become exactly four messages: a press and its release make one click, and
// the release after the double click adds nothing. A point is mirrored as height - 1 - y, so 80 -
// 1 - 5 = 74.
TEST_F(QtInput, PointerEventsBecomeMessagesInTheWindowsCoordinatesWithYUpwards) {
  HWND window = makeWindow(HWND_DESKTOP, 200, 100, 120, 80);
  pump();
  ClearReceived();
  // Qt's (10, 5) in an 80-pixel-high widget is the services' (10, 74).
  QtSendMouse(host(), window, QtMouseAction::move, 0, 10, 5, true);
  QtSendMouse(host(), window, QtMouseAction::press, 1, 10, 5);
  QtSendMouse(host(), window, QtMouseAction::release, 1, 10, 5);
  QtSendMouse(host(), window, QtMouseAction::doubleClick, 1, 10, 5);
  QtSendMouse(host(), window, QtMouseAction::release, 1, 10, 5);
  // The bottom row, 79, is the services' row 0, the other end of the mirroring.
  QtSendMouse(host(), window, QtMouseAction::press, 2, 60, 79);
  QtSendMouse(host(), window, QtMouseAction::release, 2, 60, 79);
  pump();
  EXPECT_EQ(PointerMessages(window), (std::vector<PointerSeen>{{WM_MOUSEMOVE, 10, 74},
                                                               {WM_BUTTON1CLICK, 10, 74},
                                                               {WM_BUTTON1DBLCLK, 10, 74},
                                                               {WM_CONTEXTMENU, 60, 0}}));
  const auto moves = received(window, WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  // The last argument of the first move held Shift down; its state travels in the upper half of
  // param2.
  EXPECT_EQ(SHORT2FROMMP(moves[0].param2), KC_SHIFT);
  // The pointer position the services keep is on the desktop, y upwards too.
  POINTL pointer{};
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &pointer));
  // The last event was at (60, 0) within a window whose lower-left corner is at (200, 100), hence
  // (260, 100).
  EXPECT_EQ(pointer.x, 260);
  EXPECT_EQ(pointer.y, 100);
}

// F3 is sent to a child of the client and F1 to the frame itself, yet both commands must arrive at
// the client, in the order of the keys.
TEST_F(QtInput, AcceleratorsWorkWhereverTheFocusIsInsideTheFrameAndTheMenuKeyAsksForTheMenu) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  HWND render = makeWindow(client, 0, 0, 200, 100);
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 500, 400, SWP_MOVE | SWP_SIZE));
  pump();
  ClearReceived();
  EXPECT_TRUE(QtSendKey(host(), render, "F3"));
  EXPECT_TRUE(QtSendKey(host(), frame, "F1"));
  // Sets the pointer position that the context menu message from the Menu key must then report:
  // 100 - 1 - 30 = 69 from the bottom.
  QtSendMouse(host(), render, QtMouseAction::move, 0, 30, 30);
  EXPECT_TRUE(QtSendKey(host(), render, "Menu"));
  pump();
  const auto commands = received(client, WM_COMMAND);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].param1, 258);
  EXPECT_EQ(commands[1].param1, 262);
  EXPECT_EQ(commands[0].param2, static_cast<MPARAM>(CMDSRC_ACCELERATOR));
  const auto menus = received(render, WM_CONTEXTMENU);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(SHORT2FROMMP(menus[0].param1), 69);
}

TEST_F(QtInput, ThePopupMenuOpensAtThePointerWithItsMnemonicsAndItsChoiceReachesTheOwner) {
  HWND render = makeWindow(HWND_DESKTOP, 100, 100, 200, 150);
  HWND menu = WinLoadMenu(render, 0, 3000);
  ASSERT_NE(menu, nullptr);
  pump();
  ClearReceived();
  // The point is relative to the window, y upwards, so on the desktop it is (100 + 30, 100 + 40) =
  // (130, 140). Qt counts from the top, which makes its y the screen height - 1 - 140.
  ASSERT_TRUE(WinPopupMenu(render, render, menu, 30, 40, 0,
                           PU_KEYBOARD | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2));
  pump();
  const auto entries = QtPopupEntries(host());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].text, "&Rotate");
  EXPECT_EQ(entries[3].mnemonic, "Alt+L");
  const auto at = QtPopupPosition(host());
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->first, 130);
  EXPECT_EQ(at->second, screenHeight() - 1 - 140);
  EXPECT_TRUE(QtChooseMenuItem(host(), nullptr, 3002));
  pump();
  // The choice must close the popup as well as send its command.
  EXPECT_TRUE(QtPopupEntries(host()).empty());
  const auto commands = received(render, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].param1, 3002);
  // The loaded menu is not in the fixture's list of windows, so the test destroys it itself.
  WinDestroyWindow(menu);
}

TEST_F(QtInput, AFrameMovedAndSizedByThePersonIsWhereTheServicesThinkAndItsCloseBoxAsksTheClient) {
  HWND client = nullptr;
  HWND frame = makeFrame(&client);
  pump();
  ClearReceived();
  ASSERT_TRUE(QtPlaceWindow(host(), frame, 40, 30, 640, 480));
  pump();
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(frame, &position));
  EXPECT_EQ(position.x, 40);
  // A rectangle is mirrored by its lower edge, so there is no - 1 as there is for a point: on a
  // screen 1000 high, y would be 1000 - 30 - 480 = 490.
  EXPECT_EQ(position.y, screenHeight() - 30 - 480);
  EXPECT_EQ(position.cx, 640);
  EXPECT_EQ(position.cy, 480);
  const auto sizes = received(client, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  // Creation and placing may each report a size, so only the last one counts.
  EXPECT_EQ(SHORT1FROMMP(sizes.back().param2), 640);
  // The client's widget followed, below the menu bar.
  const auto inside = QtShown(host(), client);
  EXPECT_EQ(inside->height, 480 - host().metrics().menuBarHeight);
  ASSERT_TRUE(QtCloseWindow(host(), frame));
  pump();
  // The close request goes to the client once and hides nothing by itself; the recording procedure
  // leaves the frame standing.
  EXPECT_EQ(received(client, WM_CLOSE).size(), 1u);
  EXPECT_TRUE(QtShown(host(), frame)->visible);  // the program decides
}

}  // namespace
