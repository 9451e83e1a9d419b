/*
 * Plays pointer and menu input through the headless host and checks which window receives which
 * messages. Each test makes its windows, pumps and clears the log to drop the creation traffic,
 * then feeds in host input, pumps again and compares the log. Pointer messages carry coordinates
 * of the receiving window, while the pointer position itself is kept in desktop coordinates.
 */
#include <gtest/gtest.h>

#include "tests/platform/win/win_fixture.h"

namespace {

using PopupMenus = WinTest;
using PointerInput = WinTest;

TEST_F(PopupMenus, TheContextMenuPopsUpAndItsChoiceGoesToTheOwner) {
  HWND render = makeWindow(100, 100, 200, 150);
  HWND menu = WinLoadMenu(render, TestModule, 60);
  ASSERT_NE(menu, nullptr);
  pump();
  Log().clear();
  host().movePointerTo(render, POINTL{30, 40});
  host().clickButton2();
  pump();
  ASSERT_EQ(Log().idsFor(render), (std::vector<ULONG>{WM_MOUSEMOVE, WM_CONTEXTMENU}));
  POINTL pointer{};
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &pointer));
  EXPECT_EQ(pointer.x, 130);
  EXPECT_EQ(pointer.y, 140);
  // Maps the desktop point (130, 140) back to (30, 40) in the window, the form WinPopupMenu takes
  // here; the popup then reports 130 again, a desktop position.
  WinMapWindowPoints(HWND_DESKTOP, render, &pointer, 1);
  const ULONG options = PU_KEYBOARD | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2;
  ASSERT_TRUE(WinPopupMenu(render, render, menu, pointer.x, pointer.y, 0, options));
  const auto popup = host().openPopup();
  ASSERT_TRUE(popup.has_value());
  EXPECT_EQ(popup->position.x, 130);
  EXPECT_EQ(popup->options, options);
  EXPECT_EQ(popup->items[0].text, "~First");
  Log().clear();
  // A refused id must leave the popup open, or the choice of 61 could not follow.
  EXPECT_FALSE(host().choosePopupItem(999));
  EXPECT_TRUE(host().choosePopupItem(61));
  EXPECT_FALSE(host().openPopup().has_value());
  pump();
  const auto all = Log().all();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].message, WM_COMMAND);
  EXPECT_EQ(all[0].param1, 61);
  EXPECT_EQ(all[0].param2, static_cast<MPARAM>(CMDSRC_MENU));
  WinDestroyWindow(menu);
}

TEST_F(PointerInput, ClicksAndMovesGoToTheWindowUnderThePointer) {
  HWND back = makeWindow(0, 0, 300, 300);
  HWND child = makeChild(back, 50, 50, 100, 100, 1);
  pump();
  Log().clear();
  host().movePointer(POINTL{60, 70});
  host().movePointer(POINTL{61, 71});  // merged with the move before
  host().clickButton1();
  // Arrives as a click and then a WM_BUTTON1DBLCLK, hence the child's two WM_BUTTON1CLICK.
  host().doubleClickButton1();
  host().movePointer(POINTL{10, 10});
  host().clickButton1();
  pump();
  EXPECT_EQ(Log().idsFor(child),
            (std::vector<ULONG>{WM_MOUSEMOVE, WM_BUTTON1CLICK, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK}));
  EXPECT_EQ(Log().idsFor(back), (std::vector<ULONG>{WM_MOUSEMOVE, WM_BUTTON1CLICK}));
  for (const auto& each : Log().all()) {
    if (each.window == child && each.message == WM_MOUSEMOVE) {
      // The merged move keeps the later position: 61 - 50 = 11 and 71 - 50 = 21 from the child's
      // origin.
      EXPECT_EQ(SHORT1FROMMP(each.param1), 11);
      EXPECT_EQ(SHORT2FROMMP(each.param1), 21);
    }
  }
}

}  // namespace
