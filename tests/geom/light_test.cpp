/*
 * Checks the light settings kept in the global configuration record: the direction, the lamp's
 * brightness and the background colour. Values go in through the menu commands, the plain setters
 * or the start-up normalisation, and are read back through the copying and loading functions or
 * from the record itself. Since the record is shared, the fixture resets it around each test. The
 * last test runs a writer thread against a reader to show that a copied direction is never put
 * together from two stores.
 */
#include "geom/light.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "shell/config_record.h"

namespace {

class Light : public ::testing::Test {
 protected:
  void SetUp() override { TheConfig = DefaultConfig; }
  void TearDown() override { TheConfig = DefaultConfig; }

  static void ExpectDirection(Vec3 want) {
    // One copy is taken and compared exactly, without tolerance, so expected values must be
    // rounded to float just as the tested code rounds them.
    Vec3 got = CopyLightDirection();
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  }
};

// The length of 15, 15, 20 is √850, about 29.15, which gives roughly 0.514, 0.514, 0.686. The
// division is done in double and rounded to float once.
const Vec3 DefaultUnit{float(15 / std::sqrt(850.0)), float(15 / std::sqrt(850.0)),
                       float(20 / std::sqrt(850.0))};

TEST_F(Light, PositionsFollowTheMenuGrid) {
  struct Case {
    int command;
    Vec3 direction;
  };
  // Laid out like the menu: x falls from 15 to -15 along a row and y from row to row, while z
  // stays 20. Command 337 begins the third row, hence 15, -15, 20.
  const Case cases[] = {
      {331, {15, 15, 20}},  {332, {0, 15, 20}},  {333, {-15, 15, 20}},
      {334, {15, 0, 20}},   {335, {0, 0, 20}},   {336, {-15, 0, 20}},
      {337, {15, -15, 20}}, {338, {0, -15, 20}}, {339, {-15, -15, 20}},
  };
  for (const Case& c : cases) {
    Vec3 got = LightPositions[c.command - LightPositionFirst];
    EXPECT_EQ(got.x, c.direction.x) << c.command;
    EXPECT_EQ(got.y, c.direction.y) << c.command;
    EXPECT_EQ(got.z, c.direction.z) << c.command;
  }
}

TEST_F(Light, PositionCommandsStoreUnitDirections) {
  ASSERT_EQ(SetLightPosition(335), 0);
  ExpectDirection({0, 0, 1});
  ASSERT_EQ(SetLightPosition(331), 0);
  ExpectDirection(DefaultUnit);
  ASSERT_EQ(SetLightPosition(339), 0);
  ExpectDirection({-DefaultUnit.x, -DefaultUnit.y, DefaultUnit.z});
  // Just below the range, just above it, and zero. Each is refused with 1 and the direction from
  // command 339 stays.
  for (int command : {330, 340, 0}) {
    EXPECT_EQ(SetLightPosition(command), 1) << command;
    ExpectDirection({-DefaultUnit.x, -DefaultUnit.y, DefaultUnit.z});
  }
}

TEST_F(Light, SetStoresWhatItIsGivenInTheRecord) {
  // The length is 13, so a setter that normalised would be noticed.
  SetLightDirection(3, -4, 12);
  ExpectDirection({3, -4, 12});
  EXPECT_EQ(TheConfig.lightDirection[0], 3);
  EXPECT_EQ(TheConfig.lightDirection[1], -4);
  EXPECT_EQ(TheConfig.lightDirection[2], 12);
}

TEST_F(Light, StartUpNormalisesTheConfiguredDirection) {
  struct Case {
    const char* name;
    Vec3 stored;
    Vec3 unit;
  };
  const Case cases[] = {
      {"the default", {15, 15, 20}, DefaultUnit},
      {"a loaded direction of another length", {0, 3, -4}, {0, float(3 / 5.0), float(-4 / 5.0)}},
      {"a unit direction stays", {0, 0, 1}, {0, 0, 1}},
      {"zero falls back to the default", {0, 0, 0}, DefaultUnit},
      {"not a number falls back to the default", {NAN, 0, 1}, DefaultUnit},
      {"infinity falls back to the default", {INFINITY, 0, 1}, DefaultUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setter stores the values as given, which is how zero, NaN and infinity get into the
    // record here.
    SetLightDirection(c.stored.x, c.stored.y, c.stored.z);
    NormaliseConfiguredLight();
    ExpectDirection(c.unit);
  }
}

TEST_F(Light, BrightnessAndBackgroundAreTheRecordsFields) {
  EXPECT_EQ(LoadLampBrightness(), 1.0f);
  EXPECT_EQ(LoadBackgroundColour(), 0x00807060u);
  StoreLampBrightness(0.625f);
  StoreBackgroundColour(0x00102030);
  EXPECT_EQ(TheConfig.lampBrightness, 0.625f);
  EXPECT_EQ(TheConfig.backgroundColour, 0x00102030u);
  EXPECT_EQ(LoadLampBrightness(), 0.625f);
  EXPECT_EQ(LoadBackgroundColour(), 0x00102030u);
}

TEST_F(Light, ACopyNeverMixesTwoDirections) {
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; !stop.load(); ++i) {
      // The two directions share no component, so a copy mixed from both matches neither.
      if (i % 2 == 0) {
        SetLightDirection(1, 2, 3);
      } else {
        SetLightDirection(-4, -5, -6);
      }
      StoreLampBrightness(i % 2 == 0 ? 0.5f : 2.0f);
    }
  });
  int mixed = 0;
  for (int i = 0; i < 200000; ++i) {
    Vec3 v = CopyLightDirection();
    bool first = v.x == 1 && v.y == 2 && v.z == 3;
    bool second = v.x == -4 && v.y == -5 && v.z == -6;
    // The reader may start before the writer's first store, so the defaults count as whole too.
    // Brightness is checked by itself and need not belong to the direction just read.
    bool initial = v.x == 15 && v.y == 15 && v.z == 20;
    float b = LoadLampBrightness();
    if (!(first || second || initial) || !(b == 0.5f || b == 2.0f || b == 1.0f)) ++mixed;
  }
  stop = true;
  // Joined before the fixture's TearDown assigns the whole record, which the writer must no longer
  // be touching.
  writer.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
