/*
 * Pins down when a saved frame placement may be used again, by giving TakesSavedPlacement records
 * that differ in position and size alone. A table walks both sides of each limit on one screen
 * size; the checks after it change the screen instead, to tell a fixed limit on x from the
 * screen's own edge. No window or session is needed.
 */
#include "app/saved_placement.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/win/win.h"

namespace {

// Starts from DefaultConfig, so a refusal can only come from the four values given here.
ConfigRecord Placed(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  ConfigRecord record = DefaultConfig;
  record.frameX = x;
  record.frameY = y;
  record.frameWidth = cx;
  record.frameHeight = cy;
  return record;
}

TEST(SavedPlacement, IsTakenOnlyWhenXSizeAndScreenAllowIt) {
  // Columns run from 0 to 1279 and rows from 0 to 1023. Since y is the lower edge, a height of 480
  // at -479 still reaches row 0, while at -480 it ends just below.
  const SIZEL screen{1280, 1024};
  const struct {
    const char* name;
    ConfigRecord record;
    bool taken;
  } cases[] = {
      {"an ordinary placement", Placed(100, 100, 640, 480), true},
      {"x of 1", Placed(1, 0, 640, 480), true},
      {"x of 0", Placed(0, 100, 640, 480), false},
      {"negative x", Placed(-5, 100, 640, 480), false},
      {"x of 2000", Placed(2000, 100, 640, 480), false},
      {"zero width", Placed(100, 100, 0, 480), false},
      {"zero height", Placed(100, 100, 640, 0), false},
      {"negative size", Placed(100, 100, -500, -500), false},
      {"the largest window", Placed(100, 100, LargestWindowSide, LargestWindowSide), true},
      {"wider than the largest", Placed(100, 100, LargestWindowSide + 1, 480), false},
      {"taller than the largest", Placed(100, 100, 640, LargestWindowSide + 1), false},
      {"INT_MAX wide", Placed(100, 100, INT32_MAX, 480), false},
      {"at the last column", Placed(1279, 100, 640, 480), true},
      {"right of the screen", Placed(1280, 100, 640, 480), false},
      {"at the last row", Placed(100, 1023, 640, 480), true},
      {"above the screen", Placed(100, 1024, 640, 480), false},
      {"reaching the first row from below", Placed(100, -479, 640, 480), true},
      {"below the screen", Placed(100, -480, 640, 480), false},
      {"far below, where a sum would overflow", Placed(100, INT32_MIN, 640, 480), false},
      {"far above", Placed(100, INT32_MAX, 640, 480), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TakesSavedPlacement(c.record, screen), c.taken) << c.name;
  }
  // Both x values lie on this wider screen, so the refusal of 2000 comes from a limit of its own;
  // in the table the screen's edge alone would explain it.
  EXPECT_TRUE(TakesSavedPlacement(Placed(1999, 100, 640, 480), SIZEL{2560, 1440}));
  EXPECT_FALSE(TakesSavedPlacement(Placed(2000, 100, 640, 480), SIZEL{2560, 1440}));
  EXPECT_FALSE(TakesSavedPlacement(Placed(100, 100, 640, 480), SIZEL{0, 0}))
      << "no screen is met without a screen";
}

}  // namespace
