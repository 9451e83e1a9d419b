#include <gtest/gtest.h>

#include <thread>

#include "platform/gpi/gpi.h"
#include "tests/platform/win/win_fixture.h"

namespace {

using WindowPresentationSpace = WinTest;

TEST_F(WindowPresentationSpace, DrawingFromAnotherThreadShowsInTheWindowsPixels) {
  HWND window = makeWindow(0, 0, 40, 30);
  pump();
  bool released = false;
  std::thread drawing([&] {
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HPS ps = WinGetPS(window);
    ASSERT_NE(ps, nullptr);
    GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(ps, 0x00123456);
    RECTL area{5, 6, 15, 16};
    WinFillRect(ps, &area, 0x00123456);
    released = WinReleasePS(ps);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  drawing.join();
  EXPECT_TRUE(released);
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  std::lock_guard<std::mutex> guard(surface->mutex());
  ASSERT_EQ(surface->width(), 40);
  ASSERT_EQ(surface->height(), 30);
  EXPECT_EQ(surface->pixel(5, 6), 0x00123456u);
  EXPECT_EQ(surface->pixel(14, 15), 0x00123456u);
  EXPECT_EQ(surface->pixel(15, 16), 0u);
  EXPECT_EQ(surface->pixel(4, 6), 0u);
  EXPECT_GT(host().pixelChanges(window), 0);
}

TEST_F(WindowPresentationSpace, ASpaceOnTheWindowsContextDrawsIntoTheSamePixels) {
  HWND window = makeWindow(0, 0, 20, 20);
  HDC context = WinOpenWindowDC(window);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(WinOpenWindowDC(window), context);
  SIZEL size{0, 0};
  HPS ps = GpiCreatePS(hab_, context, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(ps, nullptr);
  GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL area{0, 0, 2, 2};
  WinFillRect(ps, &area, 0x00ABCDEF);
  POINTL corner{1, 1};
  HPS reader = WinGetPS(window);
  EXPECT_EQ(GpiQueryPel(reader, &corner), 0x00ABCDEF);
  EXPECT_TRUE(WinReleasePS(reader));
  // Only spaces that WinGetPS handed out are released by it.
  EXPECT_FALSE(WinReleasePS(ps));
  EXPECT_FALSE(WinReleasePS(reader));
  GpiDestroyPS(ps);
}

TEST_F(WindowPresentationSpace, TheSurfaceFollowsTheWindowSize) {
  HWND window = makeWindow(0, 0, 20, 20);
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  ASSERT_TRUE(WinSetWindowPos(window, HWND_TOP, 0, 0, 64, 8, SWP_SIZE));
  std::lock_guard<std::mutex> guard(surface->mutex());
  EXPECT_EQ(surface->width(), 64);
  EXPECT_EQ(surface->height(), 8);
  EXPECT_EQ(WinGetPS(nullptr), nullptr);
}

TEST_F(WindowPresentationSpace, ChangesWaitingForTheHostAreOneNoticeWithTheirUnion) {
  HWND window = makeWindow(0, 0, 200, 100);
  pump();
  host().deferPixelChanges(true);
  const int64_t before = host().pixelChanges(window);
  // Exclusive-or feedback line by line from a drawing thread, as the mouse tools draw it.
  std::thread drawing([&] {
    HPS ps = WinGetPS(window);
    GpiSetMix(ps, FM_XOR);
    for (LONG y = 10; y < 60; ++y) {
      POINTL from{20, y};
      POINTL to{20 + y, y};
      GpiMove(ps, &from);
      GpiLine(ps, &to);
    }
    WinReleasePS(ps);
  });
  drawing.join();
  EXPECT_EQ(host().pixelChanges(window) - before, 1);
  // The host takes them when its thread next waits.
  host().wake();
  host().waitForInput(-1);
  host().deferPixelChanges(false);
  const auto taken = host().lastPixelChange(window);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->xLeft, 20);
  EXPECT_EQ(taken->yBottom, 10);
  EXPECT_EQ(taken->xRight, 80);
  EXPECT_EQ(taken->yTop, 60);
  // Taken, the next change is a notice of its own.
  RECTL area{0, 0, 1, 1};
  HPS ps = WinGetPS(window);
  WinFillRect(ps, &area, 0);
  WinReleasePS(ps);
  EXPECT_EQ(host().pixelChanges(window) - before, 2);
}

TEST_F(WindowPresentationSpace, DrawingIntoTheSurfaceOfADestroyedWindowTellsTheHostNothing) {
  HWND window = makeWindow(0, 0, 20, 20);
  std::shared_ptr<PixelSurface> kept = WinQueryWindowSurface(window);
  HPS ps = GpiCreateSurfacePS(kept);
  made_.clear();
  ASSERT_TRUE(WinDestroyWindow(window));
  host().deferPixelChanges(true);
  // The host hears of a change in a window that then goes: taking finds nothing.
  HWND other = makeWindow(0, 0, 20, 20);
  HPS otherPs = WinGetPS(other);
  RECTL area{0, 0, 5, 5};
  WinFillRect(otherPs, &area, 0x00FF0000);
  WinReleasePS(otherPs);
  made_.clear();
  ASSERT_TRUE(WinDestroyWindow(other));
  WinFillRect(ps, &area, 0x00FF0000);
  GpiDestroyPS(ps);
  host().deferPixelChanges(false);  // takes what waits, for windows long gone
  EXPECT_FALSE(host().lastPixelChange(other).has_value());
  EXPECT_EQ(host().pixelChanges(window), 0);
}

}  // namespace
