#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gpi/gpi.h"
#include "platform/win/win_core.h"
#include "tests/platform/win/win_fixture.h"

namespace {

using WindowPresentationSpace = WinTest;

bool Holds(const RECTL& outer, const RECTL& inner) {
  return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom &&
         outer.xRight >= inner.xRight && outer.yTop >= inner.yTop;
}

// Every change added is held whole by one rectangle of the list (the parts of one change are
// never split among rectangles, so this is what the host needs), and the list keeps its limit.
void ExpectCovered(const HostPixelChanges& changes, const std::vector<RECTL>& added) {
  EXPECT_LE(changes.count, HostPixelChanges::Limit);
  for (const RECTL& change : added) {
    bool held = false;
    for (int i = 0; i < changes.count; ++i) held = held || Holds(changes.rects[i], change);
    EXPECT_TRUE(held) << "change " << change.xLeft << " " << change.yBottom << " "
                      << change.xRight << " " << change.yTop << " is not covered";
  }
}

// A change that the last rectangle holds adds nothing; one that holds it takes its place;
// others are kept apart while the limit allows (only the last rectangle is compared with).
TEST(PixelChangeList, KeepsChangesApartAndJoinsThoseOfTheLastRectangle) {
  struct Case {
    const char* name;
    std::vector<RECTL> added;
    std::vector<RECTL> expected;
  };
  const Case cases[] = {
      {"apart", {{0, 0, 4, 4}, {10, 10, 12, 12}}, {{0, 0, 4, 4}, {10, 10, 12, 12}}},
      {"held by the last", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
      {"holding the last", {{20, 0, 24, 4}, {2, 2, 4, 4}, {0, 0, 10, 10}},
       {{20, 0, 24, 4}, {0, 0, 10, 10}}},
      {"the same twice", {{3, 3, 5, 5}, {3, 3, 5, 5}}, {{3, 3, 5, 5}}},
      {"held by one before the last", {{0, 0, 10, 10}, {20, 0, 24, 4}, {2, 2, 4, 4}},
       {{0, 0, 10, 10}, {20, 0, 24, 4}, {2, 2, 4, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostPixelChanges changes;
    for (const RECTL& change : c.added) AddPixelChange(&changes, change);
    ASSERT_EQ(changes.count, static_cast<int>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(changes.rects[i].xLeft, c.expected[i].xLeft);
      EXPECT_EQ(changes.rects[i].yBottom, c.expected[i].yBottom);
      EXPECT_EQ(changes.rects[i].xRight, c.expected[i].xRight);
      EXPECT_EQ(changes.rects[i].yTop, c.expected[i].yTop);
    }
  }
}

// Past its limit the list joins each change with its last rectangle: it keeps its limit and
// still covers every change, and the rectangles before the last stay as they were.
TEST(PixelChangeList, PastItsLimitJoinsTheLastRectangleAndStillCoversEveryChange) {
  HostPixelChanges changes;
  std::vector<RECTL> added;
  // Rows of 16 x 8 tiles with gaps between them, from the bottom up, as a presentation tells.
  for (int i = 0; i < 3 * HostPixelChanges::Limit; ++i) {
    const LONG x = (i % 8) * 32;
    const LONG y = (i / 8) * 16;
    added.push_back(RECTL{x, y, x + 16, y + 8});
    AddPixelChange(&changes, added.back());
  }
  ExpectCovered(changes, added);
  ASSERT_EQ(changes.count, HostPixelChanges::Limit);
  for (int i = 0; i + 1 < changes.count; ++i) {
    EXPECT_EQ(changes.rects[i].xLeft, added[i].xLeft);
    EXPECT_EQ(changes.rects[i].yBottom, added[i].yBottom);
    EXPECT_EQ(changes.rects[i].xRight, added[i].xRight);
    EXPECT_EQ(changes.rects[i].yTop, added[i].yTop);
  }
  const RECTL bounds = changes.bounds();
  EXPECT_EQ(bounds.xLeft, 0);
  EXPECT_EQ(bounds.yBottom, 0);
  EXPECT_EQ(bounds.xRight, 7 * 32 + 16);
  EXPECT_EQ(bounds.yTop, (3 * HostPixelChanges::Limit / 8 - 1) * 16 + 8);
}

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
