/*
 * Checks CentredOver as plain arithmetic on top-down rectangles, without opening a host or a
 * window: half the size difference is added to the owner's corner, then the result is held to the
 * screen at the size asked for.
 */
#include "platform/host/qt/placement.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogPlacement, CentredOverTheOwnerAndKeptOnItsScreen) {
  const TopDownRect screen{0, 0, 1280, 1024};
  const struct {
    const char* what;
    TopDownRect owner;
    int width, height;
    // Past the right edge, 1200 + (400 - 300) / 2 = 1250 is held to 1280 - 300 = 980. For the
    // oversized dialog the left edge wins: 0, not 1280 - 2000.
    int x, y;
  } cases[] = {
      {"over a window in the middle", {100, 200, 640, 480}, 200, 100, 320, 390},
      {"an odd difference rounds towards the top-left", {0, 0, 101, 51}, 50, 20, 25, 15},
      {"owner past the right and bottom edges", {1200, 1000, 400, 300}, 300, 200, 980, 824},
      {"owner past the left and top edges", {-500, -400, 400, 300}, 300, 200, 0, 0},
      {"larger than the owner", {500, 500, 100, 80}, 300, 200, 400, 440},
      {"larger than the screen: top-left on the screen's", {0, 0, 640, 480}, 2000, 1100, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TopDownRect placed = CentredOver(c.owner, c.width, c.height, screen);
    EXPECT_EQ(placed.x, c.x);
    EXPECT_EQ(placed.y, c.y);
    EXPECT_EQ(placed.width, c.width);
    EXPECT_EQ(placed.height, c.height);
  }
}

TEST(DialogPlacement, ASecondScreenBesideTheFirstKeepsTheDialogOnIt) {
  // The owner's screen starts at x = 1280; the dialog stays on it, not on the first one.
  const TopDownRect screen{1280, 0, 1920, 1080};
  // Plain centring would give x = 1200 + (200 - 300) / 2 = 1150, which is raised to 1280.
  const TopDownRect placed = CentredOver({1200, 100, 200, 200}, 300, 100, screen);
  EXPECT_EQ(placed.x, 1280);
  EXPECT_EQ(placed.y, 150);
}

}  // namespace
