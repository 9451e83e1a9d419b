/*
 * These tests place, size, map and destroy windows, then compare what the query calls return with
 * what the recorder class logged. The test's own thread owns the windows; where a second thread
 * takes part, it is joined before its results are read. Tests that look at particular messages
 * clear the log just before the step they examine, since creating a window already logs some.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/win/win_fixture.h"

namespace {

using WindowTree = WinTest;

TEST_F(WindowTree, QueryWindowRectGivesTheClientRectangleAtTheOrigin) {
  HWND window = makeWindow(100, 50, 320, 200);
  ASSERT_NE(window, nullptr);
  // Starts at -1 so that the zeros expected below must have been written by the call.
  RECTL rect{-1, -1, -1, -1};
  ASSERT_TRUE(WinQueryWindowRect(window, &rect));
  EXPECT_EQ(rect.xLeft, 0);
  EXPECT_EQ(rect.yBottom, 0);
  EXPECT_EQ(rect.xRight, 320);
  EXPECT_EQ(rect.yTop, 200);
}

// Each window's origin is relative to its parent, so the grandchild lies at 100+20+5 = 125 and
// 50+30+7 = 87 on the desktop. Mapping its point (10, 10) into the other top-level window gives
// 125+10-600 = -465 and 87+10-400 = -303.
TEST_F(WindowTree, PointsMapBetweenNestedWindowsAndTheDesktop) {
  HWND top = makeWindow(100, 50, 400, 300);
  HWND child = makeChild(top, 20, 30, 200, 100, 1);
  HWND grandchild = makeChild(child, 5, 7, 50, 50, 2);
  HWND other = makeWindow(600, 400, 100, 100);
  ASSERT_TRUE(top && child && grandchild && other);
  struct Case {
    HWND from;
    HWND to;
    POINTL in;
    POINTL out;
  } cases[] = {
      {grandchild, HWND_DESKTOP, {0, 0}, {125, 87}},
      {HWND_DESKTOP, grandchild, {125, 87}, {0, 0}},
      {child, top, {1, 2}, {21, 32}},
      {grandchild, other, {10, 10}, {-465, -303}},
      {top, top, {3, 4}, {3, 4}},
  };
  for (const Case& c : cases) {
    POINTL point = c.in;
    ASSERT_TRUE(WinMapWindowPoints(c.from, c.to, &point, 1));
    EXPECT_EQ(point.x, c.out.x);
    EXPECT_EQ(point.y, c.out.y);
  }
}

TEST_F(WindowTree, SizeChangesSendSizeWithOldAndNewSizeButMovesDoNot) {
  HWND window = makeWindow(0, 0, 100, 80);
  ASSERT_NE(window, nullptr);
  Log().clear();
  // Without SWP_SIZE the zero width and height are ignored; in the next call the zero position is
  // ignored likewise, which the query at the end confirms.
  ASSERT_TRUE(WinSetWindowPos(window, HWND_TOP, 10, 20, 0, 0, SWP_MOVE));
  EXPECT_TRUE(Log().idsFor(window).empty());
  ASSERT_TRUE(WinSetWindowPos(window, HWND_TOP, 0, 0, 150, 90, SWP_SIZE));
  auto all = Log().all();
  ASSERT_EQ(Log().idsFor(window), std::vector<ULONG>{WM_SIZE});
  const RecordedMessage& size = all.back();
  // The first parameter packs the old size and the second the new one, width in the low half and
  // height in the high half.
  EXPECT_EQ(SHORT1FROMMP(size.param1), 100);
  EXPECT_EQ(SHORT2FROMMP(size.param1), 80);
  EXPECT_EQ(SHORT1FROMMP(size.param2), 150);
  EXPECT_EQ(SHORT2FROMMP(size.param2), 90);
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(window, &position));
  EXPECT_EQ(position.x, 10);
  EXPECT_EQ(position.y, 20);
  EXPECT_EQ(position.cx, 150);
  EXPECT_EQ(position.cy, 90);
  EXPECT_TRUE(position.flags & SWP_SHOW);
}

TEST_F(WindowTree, CreationSendsCreateThenSizeAndDestructionSendsDestroyParentFirst) {
  HWND top = makeWindow(0, 0, 10, 10);
  HWND child = makeChild(top, 0, 0, 5, 5, 3);
  ASSERT_TRUE(top && child);
  // SetUp emptied the log, so these are the messages of the window's creation; creating the child
  // added none for its parent.
  EXPECT_EQ(Log().idsFor(top), (std::vector<ULONG>{WM_CREATE, WM_SIZE}));
  Log().clear();
  ASSERT_TRUE(WinDestroyWindow(top));
  // The window is gone already, so teardown must not destroy it again.
  made_.clear();
  auto all = Log().all();
  std::vector<HWND> destroyed;
  for (const auto& each : all) {
    if (each.message == WM_DESTROY) destroyed.push_back(each.window);
  }
  EXPECT_EQ(destroyed, (std::vector<HWND>{top, child}));
  EXPECT_FALSE(WinIsWindow(hab_, child));
  RECTL rect;
  EXPECT_FALSE(WinQueryWindowRect(child, &rect));
}

TEST_F(WindowTree, AMinimisedWindowReportsTheFlagAndThePlacementItReturnsTo) {
  HWND window = makeWindow(30, 40, 200, 100);
  // With neither SWP_MOVE nor SWP_SIZE given, the zeros do not replace the stored placement.
  ASSERT_TRUE(WinSetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_MINIMIZE));
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(window, &position));
  EXPECT_TRUE(position.flags & SWP_MINIMIZE);
  EXPECT_EQ(position.x, 30);
  EXPECT_EQ(position.cx, 200);
  ASSERT_TRUE(WinSetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_RESTORE));
  ASSERT_TRUE(WinQueryWindowPos(window, &position));
  EXPECT_FALSE(position.flags & SWP_MINIMIZE);
}

TEST_F(WindowTree, AnotherThreadReadsTheRectangleWhileTheOwnerIsBusy) {
  HWND window = makeWindow(0, 0, 64, 48);
  RECTL seen{0, 0, 0, 0};
  BOOL ok = 0;
  // The owner thread does not pump while the reader runs: the read must not need it.
  std::thread reader([&] { ok = WinQueryWindowRect(window, &seen); });
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(seen.xRight, 64);
  EXPECT_EQ(seen.yTop, 48);
}

TEST_F(WindowTree, BadHandlesAndArgumentsFailWithAnError) {
  HWND window = makeWindow(0, 0, 10, 10);
  HWND stale = makeChild(window, 0, 0, 1, 1, 9);
  WinDestroyWindow(stale);
  HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234560));
  RECTL rect;
  SWP position;
  POINTL point{0, 0};
  char text[8];
  WinGetLastError(hab_);
  // Three kinds of bad handle: null, one whose window was destroyed, and one that was made up.
  for (HWND bad : {static_cast<HWND>(nullptr), stale, bogus}) {
    EXPECT_FALSE(WinQueryWindowRect(bad, &rect));
    EXPECT_EQ(WinGetLastError(hab_), WINERR_INVALID_WINDOW);
    EXPECT_FALSE(WinSetWindowPos(bad, HWND_TOP, 0, 0, 5, 5, SWP_SIZE));
    EXPECT_FALSE(WinQueryWindowPos(bad, &position));
    EXPECT_FALSE(WinMapWindowPoints(bad, HWND_DESKTOP, &point, 1));
    EXPECT_FALSE(WinDestroyWindow(bad));
    // A null window names the calling thread's own queue when posting.
    if (bad) {
      EXPECT_FALSE(WinPostMsg(bad, WM_USER, 0, 0));
    }
    EXPECT_EQ(WinSendMsg(bad, WM_USER, 0, 0), 0);
    EXPECT_FALSE(WinSetWindowText(bad, "x"));
    EXPECT_EQ(WinQueryWindowText(bad, sizeof text, text), 0);
    // The buffer was never initialised, so a failed query must still write the terminating zero.
    EXPECT_STREQ(text, "");
  }
  EXPECT_FALSE(WinQueryWindowRect(window, nullptr));
  EXPECT_EQ(WinGetLastError(hab_), WINERR_INVALID_PARAMETER);
  EXPECT_FALSE(WinMapWindowPoints(window, HWND_DESKTOP, nullptr, 1));
  EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, HWND_TOP, 0,
                            nullptr, nullptr),
            nullptr);
  EXPECT_EQ(WinGetLastError(hab_), WINERR_CLASS_NOT_REGISTERED);
}

TEST_F(WindowTree, OnlyTheOwnerThreadDestroysAWindow) {
  HWND window = makeWindow(0, 0, 10, 10);
  // Starts as true, so the false expected below has to come from the call.
  BOOL destroyed = 1;
  std::thread other([&] { destroyed = WinDestroyWindow(window); });
  other.join();
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(WinIsWindow(hab_, window));
}

// WM_SIZE carries 16 bits for each dimension, so positions and sizes are held within -32768 to
// 32767. Cut to 16 bits instead, a width of 100000 would arrive as 100000-65536-65536 = -31072.
TEST_F(WindowTree, HugeCoordinatesStayInTheRangeTheMessagesCarry) {
  HWND top = makeWindow(0, 0, 10, 10);
  ASSERT_TRUE(WinSetWindowPos(top, HWND_TOP, INT32_MAX, INT32_MIN, 100000, INT32_MAX,
                              SWP_MOVE | SWP_SIZE));
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(top, &position));
  EXPECT_EQ(position.x, 32767);
  EXPECT_EQ(position.y, -32768);
  EXPECT_EQ(position.cx, 32767);
  EXPECT_EQ(position.cy, 32767);
  const RecordedMessage size = Log().all().back();
  ASSERT_EQ(size.message, ULONG{WM_SIZE});
  EXPECT_EQ(SHORT1FROMMP(size.param2), 32767);  // not a negative width
  EXPECT_EQ(SHORT2FROMMP(size.param2), 32767);

  HWND child = makeChild(top, INT32_MAX, INT32_MIN, INT32_MAX, 5, 1);
  ASSERT_NE(child, nullptr);
  POINTL point{INT32_MAX, INT32_MIN};
  // Adding the parent's offset of 32767 to INT32_MAX would overflow, and so would adding -32768 to
  // INT32_MIN; the mapped point must stop at the ends of the range.
  ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, &point, 1));
  EXPECT_EQ(point.x, INT32_MAX);
  EXPECT_EQ(point.y, INT32_MIN);
  // The width of this rectangle does not fit in 32 signed bits, so clipping has to work without
  // computing it first.
  const RECTL everything{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  EXPECT_TRUE(WinInvalidateRect(top, &everything, 1));
  // Nothing is compared after the click; the steps show that a pointer at the far corner can be
  // delivered and dispatched.
  host().movePointer(POINTL{INT32_MAX, INT32_MAX});
  host().clickButton1();
  pump();

  // The window's pixels stop at the surface limit; drawing there still works.
  HWND wide = makeWindow(0, 0, 100000, 1);
  HPS ps = WinGetPS(wide);
  ASSERT_NE(ps, nullptr);
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(wide);
  {
    // The guard ends with this block, so the surface is not locked while WinReleasePS runs.
    std::lock_guard<std::mutex> guard(surface->mutex());
    EXPECT_EQ(surface->width(), 8192);
    EXPECT_EQ(surface->height(), 1);
  }
  EXPECT_TRUE(WinReleasePS(ps));
}

}  // namespace
