/*
 * Checks how a presentation space interprets colour values and which pixels WinFillRect writes. A
 * space reads a colour either as an index into the standard colours or as an RGB value, depending
 * on the mode last set with GpiCreateLogColorTable, so the same number can be accepted in one mode
 * and refused in the other. Fills are read back through GpiQueryPel or ReadPixels, and the last
 * test also compares the change notification with the area filled.
 */
#include <climits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gpi/gpi.h"
#include "tests/platform/gpi/surface_fixture.h"

namespace {

// These take apart a colour of the form 0x00RRGGBB: for 0x00123456 they give 0x12, 0x34 and 0x56.
uint32_t Red(uint32_t c) { return c >> 16 & 0xFF; }
uint32_t Green(uint32_t c) { return c >> 8 & 0xFF; }
uint32_t Blue(uint32_t c) { return c & 0xFF; }

// Apart from the index numbers, the test fixes relations between the channels and not exact
// values, so a shade can be adjusted as long as green stays green, cyan has equal green and blue,
// and pale gray stays light but short of white.
TEST(StandardColours, ToolColoursHaveTheirNamedHues) {
  const uint32_t green = static_cast<uint32_t>(StandardColourRgb(CLR_GREEN));
  const uint32_t cyan = static_cast<uint32_t>(StandardColourRgb(CLR_CYAN));
  const uint32_t paleGray = static_cast<uint32_t>(StandardColourRgb(CLR_PALEGRAY));
  EXPECT_EQ(CLR_GREEN, 4);
  EXPECT_EQ(CLR_CYAN, 5);
  EXPECT_EQ(CLR_PALEGRAY, 15);
  EXPECT_GE(Green(green), 0x80u);
  EXPECT_EQ(Red(green) | Blue(green), 0u);
  EXPECT_GE(Green(cyan), 0x80u);
  EXPECT_EQ(Green(cyan), Blue(cyan));
  EXPECT_EQ(Red(cyan), 0u);
  EXPECT_EQ(Red(paleGray), Green(paleGray));
  EXPECT_EQ(Green(paleGray), Blue(paleGray));
  EXPECT_GE(Red(paleGray), 0xA0u);
  EXPECT_LT(Red(paleGray), 0xFFu);
  // An index just outside the table on either side yields -1.
  EXPECT_EQ(StandardColourRgb(-1), -1);
  EXPECT_EQ(StandardColourRgb(STANDARD_COLOUR_COUNT), -1);
}

TEST(StandardColours, AllSixteenAreDistinct) {
  for (LONG i = 0; i < STANDARD_COLOUR_COUNT; ++i) {
    // Starting at i + 1 compares each pair once and no colour with itself.
    for (LONG j = i + 1; j < STANDARD_COLOUR_COUNT; ++j) {
      EXPECT_NE(StandardColourRgb(i), StandardColourRgb(j)) << i << " and " << j;
    }
  }
}

// Fills the whole surface and reads one pixel back: the colour as the space understands it.
LONG FilledColour(HPS ps, LONG colour) {
  // The rectangle matches the 2 x 2 surfaces that callers use; on a larger one it would fill only
  // the corner.
  const RECTL all{0, 0, 2, 2};
  // A refused fill gets its own value, so it cannot be mistaken for a colour read back.
  if (WinFillRect(ps, &all, colour) == 0) return -2;
  const POINTL point{1, 1};
  return GpiQueryPel(ps, &point);
}

// One space serves all the cases, so each sets its mode first and does not depend on the order of
// the table.
TEST(WinFillRect, ColoursAreReadInTheSpacesMode) {
  auto surface = std::make_shared<PixelSurface>(2, 2);
  HPS ps = GpiCreateSurfacePS(surface);
  struct Case {
    bool rgbMode;
    LONG colour;
    LONG expected;  // -2: rejected
  };
  // The same number means different things by mode: CLR_GREEN gives the standard green as an index
  // but the raw value 4 as RGB. Index mode ends at 15, and RGB mode refuses anything with bits
  // above the lower 24.
  const Case cases[] = {
      {false, CLR_GREEN, StandardColourRgb(CLR_GREEN)},
      {false, CLR_CYAN, StandardColourRgb(CLR_CYAN)},
      {false, CLR_PALEGRAY, StandardColourRgb(CLR_PALEGRAY)},
      {false, 0, 0x000000},
      {false, 16, -2},
      {false, -1, -2},
      {false, 0x00807060, -2},
      {true, 0x00807060, 0x00807060},
      {true, CLR_GREEN, CLR_GREEN},
      {true, 0x00FFFFFF, 0x00FFFFFF},
      {true, 0x01000000, -2},
      {true, -1, -2},
  };
  for (const Case& c : cases) {
    if (c.rgbMode) {
      ASSERT_EQ(GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr), 1);
    } else {
      ASSERT_EQ(GpiCreateLogColorTable(ps, LCOL_RESET, 0, 0, 0, nullptr), 1);
    }
    // Clearing to black also removes the previous case's colour, so the check for a refused fill
    // can expect four zero pixels.
    ASSERT_EQ(FilledColour(ps, 0x000000), 0x000000);  // black is 0 in both modes
    EXPECT_EQ(FilledColour(ps, c.colour), c.expected)
        << (c.rgbMode ? "rgb " : "index ") << std::hex << c.colour;
    if (c.expected == -2) {
      EXPECT_EQ(ReadPixels(*surface), std::vector<uint32_t>(4, 0)) << "nothing drawn";
    }
  }
  GpiDestroyPS(ps);
}

// The result is 1 for an accepted value and 0 for a refused one, whether the setting is a colour,
// a mix or a colour table.
TEST(ColourSettings, OutOfRangeValuesAreRejectedAndKeepTheOldSetting) {
  auto surface = std::make_shared<PixelSurface>(2, 2);
  HPS ps = GpiCreateSurfacePS(surface);
  EXPECT_EQ(GpiSetColor(ps, CLR_CYAN), 1);
  EXPECT_EQ(GpiSetColor(ps, 16), 0);
  EXPECT_EQ(GpiSetColor(ps, 0x00FF0000), 0) << "an RGB value in index mode";
  EXPECT_EQ(GpiSetMix(ps, FM_XOR), 1);
  EXPECT_EQ(GpiSetMix(ps, 0), 0);
  EXPECT_EQ(GpiSetMix(ps, 99), 0);
  EXPECT_EQ(GpiCreateLogColorTable(ps, 0, LCOLF_RGB + 1, 0, 0, nullptr), 0);
  // A reset that announces one table entry is refused, unlike the plain reset with a count of
  // zero.
  EXPECT_EQ(GpiCreateLogColorTable(ps, LCOL_RESET, 0, 0, 1, nullptr), 0);
  ASSERT_EQ(GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr), 1);
  // The value refused above is accepted after the change of mode, so the limit follows the mode in
  // force at the time of the call.
  EXPECT_EQ(GpiSetColor(ps, 0x00FF0000), 1);
  EXPECT_EQ(GpiSetColor(ps, 0x01000000), 0);
  GpiDestroyPS(ps);
}

// The expected picture is worked out pixel by pixel from the unclipped rectangle, since looping
// over the surface alone does the clipping.
TEST(WinFillRect, FillsExactlyTheRectangleClippedAtTheSurface) {
  constexpr int32_t kWidth = 7;
  constexpr int32_t kHeight = 5;
  constexpr uint32_t kFill = 0x00123456;
  const RECTL cases[] = {
      {1, 1, 3, 4},                     // inside
      {0, 0, kWidth, kHeight},          // all
      {-3, -2, 2, 1},                   // over the left and bottom edges
      {5, 3, 12, 9},                    // over the right and top edges
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
      {3, 3, 3, 5},                     // empty
      {4, 4, 2, 2},                     // inverted
      {kWidth, 0, kWidth + 5, kHeight},  // beside the surface
  };
  for (const RECTL& rect : cases) {
    auto surface = MakePatternSurface(kWidth, kHeight, 3);
    RECTL notified{0, 0, 0, 0};
    int notifications = 0;
    surface->setChangeListener([&](const RECTL* changed, size_t count) {
      // Counts rectangles and not calls, so two rectangles in a single call would also fail the
      // check for one.
      for (size_t i = 0; i < count; ++i) {
        notified = changed[i];
        ++notifications;
      }
    });
    HPS ps = GpiCreateSurfacePS(surface);
    // RGB mode is needed because the fill colour is far beyond the range of an index.
    ASSERT_EQ(GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr), 1);
    // Success is expected even for the empty, inverted and outlying rectangles: drawing nothing is
    // not an error.
    EXPECT_EQ(WinFillRect(ps, &rect, static_cast<LONG>(kFill)), 1);
    const std::vector<uint32_t> pixels = ReadPixels(*surface);
    // Starts inside out, so that xLeft keeps INT_MAX exactly when no pixel was filled.
    RECTL filled{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool inside = x >= rect.xLeft && x < rect.xRight && y >= rect.yBottom && y < rect.yTop;
        EXPECT_EQ(pixels[y * kWidth + x], inside ? kFill : PatternPixel(x, y, 3))
            << x << ", " << y << " for " << rect.xLeft << " " << rect.yBottom;
        if (inside) {
          // The box holds only pixels on the surface: the rectangle -3, -2, 2, 1 must be reported
          // as 0, 0, 2, 1.
          filled = {std::min(filled.xLeft, x), std::min(filled.yBottom, y),
                    std::max(filled.xRight, x + 1), std::max(filled.yTop, y + 1)};
        }
      }
    }
    // A fill that touches no pixel must stay silent; any other reports one rectangle.
    if (filled.xLeft == INT_MAX) {
      EXPECT_EQ(notifications, 0);
    } else {
      EXPECT_EQ(notifications, 1);
      EXPECT_EQ(notified.xLeft, filled.xLeft);
      EXPECT_EQ(notified.yBottom, filled.yBottom);
      EXPECT_EQ(notified.xRight, filled.xRight);
      EXPECT_EQ(notified.yTop, filled.yTop);
    }
    GpiDestroyPS(ps);
  }
  HPS ps = GpiCreateSurfacePS(std::make_shared<PixelSurface>(1, 1));
  // Black is a valid colour in the initial mode too, so the missing rectangle is the only reason
  // for the refusal.
  EXPECT_EQ(WinFillRect(ps, nullptr, 0), 0);
  GpiDestroyPS(ps);
}

}  // namespace
