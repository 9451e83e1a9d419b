// Pointer input as a host delivers it (presses, releases and moves, with or without their
// window) and the messages the services make of it.
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "platform/win/host_input.h"
#include "tests/platform/win/win_fixture.h"

namespace {

class Pointer : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    back_ = makeWindow(100, 100, 300, 200);
    child_ = makeChild(back_, 50, 50, 100, 100, 1);
    pump();
    Log().clear();
  }

  // Delivers an event in the window's coordinates at the input clock's time.
  void deliver(HostPointerAction action, int button, HWND window, POINTL at, int64_t time,
               ULONG modifiers = 0) {
    HostPointerEvent event;
    event.action = action;
    event.button = button;
    event.window = window;
    event.position = at;
    event.time = time;
    event.modifiers = modifiers;
    CoreHostInput().pointerEvent(event);
  }
  void click(HWND window, POINTL at, int64_t time) {
    deliver(HostPointerAction::press, 1, window, at, time);
    deliver(HostPointerAction::release, 1, window, at, time + 50);
  }

  // The pointer messages (id and position) the window received.
  std::vector<std::tuple<ULONG, int, int>> pointerMessages(HWND window) {
    std::vector<std::tuple<ULONG, int, int>> seen;
    for (const auto& each : Log().all()) {
      if (each.window != window || each.message < WM_MOUSEMOVE || each.message > WM_CONTEXTMENU) {
        continue;
      }
      seen.emplace_back(each.message, SHORT1FROMMP(each.param1), SHORT2FROMMP(each.param1));
    }
    return seen;
  }

  HWND back_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(Pointer, APressAndReleaseOnOneWindowMakeAClickWhereItWasReleased) {
  const LONG drag = host().metrics().dragDistance;
  click(child_, {10, 20}, 1000);
  // Moved a little: still a click; pressed here and released over another window, or moved
  // further than the drag distance: none.
  deliver(HostPointerAction::press, 1, child_, {30, 30}, 5000);
  deliver(HostPointerAction::release, 1, child_, {30 + drag, 30}, 5050);
  deliver(HostPointerAction::press, 1, child_, {30, 30}, 9000);
  deliver(HostPointerAction::release, 1, back_, {5, 5}, 9050);
  deliver(HostPointerAction::press, 1, child_, {30, 30}, 13000);
  deliver(HostPointerAction::release, 1, child_, {31 + drag, 30}, 13050);
  pump();
  EXPECT_EQ(pointerMessages(child_),
            (std::vector<std::tuple<ULONG, int, int>>{{WM_BUTTON1CLICK, 10, 20},
                                                      {WM_BUTTON1CLICK, 30 + drag, 30}}));
  EXPECT_TRUE(pointerMessages(back_).empty());
}

TEST_F(Pointer, ASecondPressSoonAndNearMakesADoubleClickAndItsReleaseNoClick) {
  const HostMetrics metrics = host().metrics();
  click(child_, {10, 10}, 1000);
  click(child_, {10 + metrics.doubleClickDistance, 10}, 1000 + metrics.doubleClickTime);
  // Too late after the last click, then too far: two clicks each.
  click(child_, {40, 40}, 10000);
  click(child_, {40, 40}, 10001 + metrics.doubleClickTime);
  click(child_, {60, 60}, 20000);
  click(child_, {61 + metrics.doubleClickDistance, 60}, 20100);
  pump();
  const auto seen = pointerMessages(child_);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(std::get<0>(seen[0]), WM_BUTTON1CLICK);
  EXPECT_EQ(seen[1], std::make_tuple(WM_BUTTON1DBLCLK, 10 + int(metrics.doubleClickDistance), 10));
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(std::get<0>(seen[i]), WM_BUTTON1CLICK) << i;
}

TEST_F(Pointer, ButtonTwoAndTheContextMenuKeyAskForTheContextMenu) {
  deliver(HostPointerAction::press, 2, child_, {7, 8}, 1000);
  deliver(HostPointerAction::release, 2, child_, {7, 8}, 1050);
  // The key asks the window under the pointer when the focus is in the same top level.
  host().pressKey(back_, VK_CONTEXTMENU);
  pump();
  const auto all = Log().all();
  std::vector<MPARAM> sources;
  for (const auto& each : all) {
    if (each.message == WM_CONTEXTMENU) {
      EXPECT_EQ(each.window, child_);
      EXPECT_EQ(SHORT1FROMMP(each.param1), 7);
      EXPECT_EQ(SHORT2FROMMP(each.param1), 8);
      sources.push_back(SHORT1FROMMP(each.param2));
    }
  }
  EXPECT_EQ(sources, (std::vector<MPARAM>{0, 1}));  // 1: from the keyboard
}

TEST_F(Pointer, EventsInAWindowsCoordinatesBecomeDesktopPositionsAndMessagesOfTheWindowUnder) {
  deliver(HostPointerAction::move, 0, back_, {60, 70}, 1000, KC_SHIFT | KC_CTRL);
  POINTL pointer{};
  ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &pointer));
  EXPECT_EQ(pointer.x, 160);
  EXPECT_EQ(pointer.y, 170);
  // Outside the window that had the press (a host that grabs the pointer): the window under.
  deliver(HostPointerAction::move, 0, child_, {-45, -45}, 1010);
  // On no window of ours at all.
  deliver(HostPointerAction::move, 0, nullptr, {5, 5}, 1020);
  pump();
  EXPECT_EQ(pointerMessages(child_),
            (std::vector<std::tuple<ULONG, int, int>>{{WM_MOUSEMOVE, 10, 20}}));
  EXPECT_EQ(pointerMessages(back_),
            (std::vector<std::tuple<ULONG, int, int>>{{WM_MOUSEMOVE, 5, 5}}));
  for (const auto& each : Log().all()) {
    if (each.window == child_) {
      EXPECT_EQ(SHORT2FROMMP(each.param2), KC_SHIFT | KC_CTRL);
    }
  }
  // Any thread reads the position the services keep.
  POINTL elsewhere{};
  std::thread reader([&] { EXPECT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &elsewhere)); });
  reader.join();
  EXPECT_EQ(elsewhere.x, 5);
  EXPECT_EQ(elsewhere.y, 5);
}

}  // namespace
