/*
 * Checks how brightness and background colour are brought into their allowed ranges, first as
 * plain functions over tables of edge values, then applied to the settings in the configuration
 * record.
 */
#include "geom/lighting_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geom/light.h"
#include "shell/config_record.h"

namespace {

TEST(LightingRanges, BrightnessIsBroughtBetweenTheLeastAndTheMost) {
  constexpr float Infinity = std::numeric_limits<float>::infinity();
  const struct {
    float given;
    float kept;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0.001f},
      {-std::numeric_limits<float>::quiet_NaN(), 0.001f},
      {-Infinity, 0.001f},
      {-1.0f, 0.001f},
      {0.0f, 0.001f},
      {std::numeric_limits<float>::denorm_min(), 0.001f},
      {0.001f, 0.001f},
      {0.0011f, 0.0011f},
      {1.0f, 1.0f},
      {255.0f, 255.0f},
      {255.01f, 255.0f},
      {1e30f, 255.0f},
      {Infinity, 255.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LampBrightnessInRange(c.given), c.kept) << c.given;
  }
}

TEST(LightingRanges, ColourIsBroughtIntoTwentyFourBits) {
  const struct {
    uint32_t given;
    uint32_t kept;
  } cases[] = {
      {0, 1},
      {1, 1},
      {2, 2},
      {0x807060, 0x807060},
      {0xFFFFFF, 0xFFFFFF},
      {0x1000000, 0x101010},
      {0x7FFFFFFF, 0x101010},
      {0x80000000, 1},  // negative as a signed value
      {0xFFFFFFFF, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(BackgroundColourInRange(static_cast<int32_t>(c.given))),
              c.kept)
        << std::hex << c.given;
  }
}

TEST(LightingRanges, TheStartBringsTheSettingsInUseIntoRange) {
  StoreLampBrightness(std::numeric_limits<float>::quiet_NaN());
  // As a signed value this is negative, so 1 is expected below.
  StoreBackgroundColour(0xFF000000u);
  BringConfiguredLightingIntoRange();
  EXPECT_EQ(LoadLampBrightness(), 0.001f);
  EXPECT_EQ(LoadBackgroundColour(), 1u);
  // Values already in range must come through unchanged.
  StoreLampBrightness(2.5f);
  StoreBackgroundColour(0x123456u);
  BringConfiguredLightingIntoRange();
  EXPECT_EQ(LoadLampBrightness(), 2.5f);
  EXPECT_EQ(LoadBackgroundColour(), 0x123456u);
  // There is no fixture here, so the shared record is put back by hand for the tests that follow.
  TheConfig = DefaultConfig;
}

}  // namespace
