#include "scene/density_generators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "tests/scene/plain_reference_fixture.h"

namespace {

constexpr int32_t Side = 240;
constexpr int32_t Planes = 50;
constexpr int32_t Centre = Side / 2;

struct GeneratedVolume {
  explicit GeneratedVolume(DensityGenerator generator) : bytes(size_t{Side} * Side * Planes + 2, 0) {
    generator(bytes.data(), Side, Side, Planes);
  }
  uint8_t at(int32_t x, int32_t y, int32_t z) const { return bytes[x + Side * (y + Side * z)]; }
  std::vector<uint8_t> bytes;
};

// Lowest and highest plane holding a non-zero voxel.
std::pair<int32_t, int32_t> OccupiedPlanes(const GeneratedVolume& volume) {
  int32_t low = Planes;
  int32_t high = -1;
  for (int32_t z = 0; z < Planes; ++z) {
    for (int32_t i = 0; i < Side * Side; ++i) {
      if (volume.bytes[size_t{Side} * Side * z + i] != 0) {
        low = std::min(low, z);
        high = std::max(high, z);
        break;
      }
    }
  }
  return {low, high};
}

double AngleOf(int32_t x, int32_t y) {
  double angle = std::atan2(y - Centre, x - Centre);
  return angle < 0 ? angle + 2 * M_PI : angle;
}

double AngularDistance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 2 * M_PI - d);
}

struct ExtentCase {
  const char* name;
  DensityGenerator generator;
  int32_t firstPlane;
  int32_t lastPlane;
};

TEST(DensityGenerators, EachShapeOccupiesItsPlanesAndLeavesTheSpareBytesZero) {
  const ExtentCase cases[] = {
      {"clock case", GenerateClockCase, 10, 40},
      {"clock ticks", GenerateClockTicks, 15, 34},
      {"minute hand", GenerateMinuteHand, 20, 29},
      {"hour hand", GenerateHourHand, 21, 28},
  };
  for (const ExtentCase& c : cases) {
    const GeneratedVolume volume(c.generator);
    const auto [low, high] = OccupiedPlanes(volume);
    EXPECT_EQ(low, c.firstPlane) << c.name;
    EXPECT_EQ(high, c.lastPlane) << c.name;
    EXPECT_EQ(volume.bytes[volume.bytes.size() - 2], 0) << c.name;
    EXPECT_EQ(volume.bytes[volume.bytes.size() - 1], 0) << c.name;
  }
}

TEST(DensityGenerators, RingSpansRadii110To115AndItsEdgePlanesStopAt114) {
  const GeneratedVolume volume(GenerateClockCase);
  // Offsets (dx, dy) from the centre towards -x and -y, where the lettering and the crown
  // leave the ring alone, with the squared radius in the comment.
  struct Probe {
    int32_t dx;
    int32_t dy;
    int32_t plane;
    uint8_t expected;
  };
  const Probe probes[] = {
      {110, 0, 25, 0},    // 12100: not beyond the inner radius
      {110, 1, 25, 125},  // 12101
      {114, 0, 25, 125},  // 12996
      {114, 7, 25, 125},  // 13045
      {115, 0, 25, 0},    // 13225: not inside the outer radius
      {113, 14, 10, 125},  // 12965: inside radius 114 on the edge plane
      {114, 0, 10, 0},    // 12996: the edge planes stop short of 114
      {114, 3, 40, 0},    // 13005
      {114, 3, 11, 125},
      {114, 3, 39, 125},
      {112, 0, 9, 0},
      {112, 0, 41, 0},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(volume.at(Centre - p.dx, Centre - p.dy, p.plane), p.expected) << p.dx << "," << p.dy << " " << p.plane;
    EXPECT_EQ(volume.at(Centre - p.dy, Centre - p.dx, p.plane), p.expected) << p.dy << "," << p.dx << " " << p.plane;
  }
}

TEST(DensityGenerators, CrownStandsAboveTheRingAtTheTop) {
  const GeneratedVolume volume(GenerateClockCase);
  // Pin at row cy + 117, head at cy + 116, both on the middle plane (|k - zc| = 0).
  EXPECT_EQ(volume.at(Centre, Centre + 117, 25), 120);
  EXPECT_EQ(volume.at(Centre, Centre + 117, 12), 120 - 2 * 13);
  EXPECT_EQ(volume.at(Centre, Centre + 117, 11), 0);
  EXPECT_EQ(volume.at(Centre, Centre + 116, 25), 200);
  EXPECT_EQ(volume.at(Centre - 1, Centre + 116, 25), 130);
  EXPECT_EQ(volume.at(Centre + 1, Centre + 116, 25), 130);
  EXPECT_EQ(volume.at(Centre - 2, Centre + 116, 30), 100 - 2 * 5);
  EXPECT_EQ(volume.at(Centre + 2, Centre + 116, 11), 100 - 2 * 14);
  EXPECT_EQ(volume.at(Centre + 3, Centre + 116, 25), 0);
}

TEST(DensityGenerators, LetteringIsRaisedNear45And225DegreesAndEngravedNear135And315) {
  const GeneratedVolume volume(GenerateClockCase);
  int32_t bits = 0;
  for (const auto& glyph : ClockGlyphs)
    for (uint8_t row : glyph) bits += std::popcount(row);

  int32_t raised = 0;
  int32_t engraved = 0;
  const double span = 17.0 * M_PI / 180.0;  // the 32 columns span about 31 degrees
  for (int32_t z = 0; z < Planes; ++z) {
    for (int32_t y = 0; y < Side; ++y) {
      for (int32_t x = 0; x < Side; ++x) {
        const uint8_t v = volume.at(x, y, z);
        if (v != 255 && v != 5) continue;
        const double angle = AngleOf(x, y);
        const double radius = std::hypot(x - Centre, y - Centre);
        EXPECT_GE(z, 11);
        EXPECT_LE(z, 37);
        EXPECT_EQ(z % 2, 1) << "one glyph row on every second plane";
        if (v == 255) {
          ++raised;
          EXPECT_NEAR(radius, 116.0, 1.0);
          EXPECT_LT(std::min(AngularDistance(angle, M_PI / 4), AngularDistance(angle, 5 * M_PI / 4)), span);
        } else {
          ++engraved;
          EXPECT_NEAR(radius, 114.0, 1.5);
          EXPECT_LT(std::min(AngularDistance(angle, 3 * M_PI / 4), AngularDistance(angle, 7 * M_PI / 4)), span);
        }
      }
    }
  }
  // Every set glyph bit gives one raised voxel in each of the two raised copies.
  EXPECT_EQ(raised, 2 * bits);
  EXPECT_GT(engraved, 2 * bits);
}

// The radial extent of tick t in plane 25, from the non-zero voxels of its angular sector.
struct TickCase {
  int32_t t;
  double innermost;  // radius of the innermost voxel written
  double outermost;  // radius of the outer end, whose +x neighbour lies up to 1 further out
};

TEST(DensityGenerators, TickRadiiDependOnTheMinute) {
  const GeneratedVolume volume(GenerateClockTicks);
  // t = 0: 94..109, and the wedge's point one step further in (radius 93); its innermost
  // radial voxel gets density 0. t = 5: 100..108. t = 1: 104..107.
  const TickCase cases[] = {{0, 93, 109}, {15, 93, 109}, {5, 100, 108}, {10, 100, 108}, {1, 104, 107}, {59, 104, 107}};
  for (const TickCase& c : cases) {
    const double angle = c.t * M_PI / 30;
    double low = 1e9;
    double high = 0;
    for (int32_t y = 0; y < Side; ++y) {
      for (int32_t x = 0; x < Side; ++x) {
        if (volume.at(x, y, 25) == 0 || AngularDistance(AngleOf(x, y), angle) > 0.03) continue;
        const double radius = std::hypot(x - Centre, y - Centre);
        low = std::min(low, radius);
        high = std::max(high, radius);
      }
    }
    EXPECT_NEAR(low, c.innermost, 0.75) << "t = " << c.t;
    EXPECT_GE(high, c.outermost - 0.75) << "t = " << c.t;
    EXPECT_LE(high, c.outermost + 1.5) << "t = " << c.t;
  }
}

TEST(DensityGenerators, QuarterHourTickHasItsCentreLineFilled) {
  const GeneratedVolume volume(GenerateClockTicks);
  // t = 0 points along +x: the centre line is row cy, from radius 95 (the pair of radius 94
  // gets density 0 and is partly overwritten) to 110 (the +x neighbour at radius 109).
  for (int32_t x = Centre + 95; x <= Centre + 110; ++x) EXPECT_NE(volume.at(x, Centre, 25), 0) << x;
  EXPECT_EQ(volume.at(Centre + 101, Centre, 25), 120);
  EXPECT_EQ(volume.at(Centre + 111, Centre, 25), 0);
  // t = 1 is a plain tick: nothing between it and the next one.
  EXPECT_EQ(volume.at(Centre + 105, Centre + 5, 25), 0);
}

struct RunCase {
  DensityGenerator generator;
  int32_t plane;
  int32_t dy;
  int32_t dx;
  uint8_t expected;
};

TEST(DensityGenerators, HandsFillTheirRowsAlongPlusX) {
  const RunCase cases[] = {
      {GenerateMinuteHand, 20, 0, -10, 255},     {GenerateMinuteHand, 29, 0, 89, 255},
      {GenerateMinuteHand, 25, 0, 90, 0},        {GenerateMinuteHand, 25, 0, -11, 0},
      {GenerateMinuteHand, 25, -1, -9, 254},     {GenerateMinuteHand, 25, 1, 87, 158},
      {GenerateMinuteHand, 25, 1, 88, 0},        {GenerateMinuteHand, 25, -2, 6, 250},
      {GenerateMinuteHand, 25, -2, 7, 0},        {GenerateMinuteHand, 25, 2, 20, 195},
      {GenerateMinuteHand, 25, 2, 77, 24},       {GenerateMinuteHand, 25, 3, 0, 0},
      {GenerateMinuteHand, 19, 0, 0, 0},         {GenerateMinuteHand, 30, 0, 0, 0},
      {GenerateHourHand, 21, 0, -8, 255},        {GenerateHourHand, 28, 0, 69, 255},
      {GenerateHourHand, 25, 0, 70, 0},          {GenerateHourHand, 25, -1, 67, 178},
      {GenerateHourHand, 25, -2, -6, 220},       {GenerateHourHand, 25, -2, 0, 255},
      {GenerateHourHand, 25, -2, 10, 225},       {GenerateHourHand, 25, 2, 5, 220},
      {GenerateHourHand, 25, 2, 6, 0},           {GenerateHourHand, 25, 2, 15, 0},
      {GenerateHourHand, 25, 2, 16, 207},        {GenerateHourHand, 25, -3, 54, 24},
      {GenerateHourHand, 25, 3, 0, 240},         {GenerateHourHand, 25, 3, -1, 0},
      {GenerateHourHand, 20, 0, 0, 0},           {GenerateHourHand, 29, 0, 0, 0},
  };
  for (const RunCase& c : cases) {
    const GeneratedVolume volume(c.generator);
    EXPECT_EQ(volume.at(Centre + c.dx, Centre + c.dy, c.plane), c.expected)
        << "plane " << c.plane << " dy " << c.dy << " dx " << c.dx;
  }
}

struct PlainCase {
  const char* name;
  DensityGenerator generator;
  void (*plain)(PlainVolume&);
};

// Every byte, including the two spare ones, as the per-voxel definitions write it, at the
// start-up size and at sizes where the shapes are cut off by the faces or lie off centre.
TEST(DensityGenerators, WriteTheSameBytesAsThePlainDefinitionsAtEverySize) {
  const PlainCase generators[] = {
      {"clock case", GenerateClockCase, PlainClockCase},
      {"clock ticks", GenerateClockTicks, PlainClockTicks},
      {"minute hand", GenerateMinuteHand, PlainMinuteHand},
      {"hour hand", GenerateHourHand, PlainHourHand},
  };
  const int32_t sizes[][3] = {{240, 240, 50}, {1, 1, 1}, {2, 3, 1}, {3, 3, 3}, {3, 240, 50}, {240, 3, 50},
                              {239, 241, 51}, {200, 200, 25}, {120, 260, 30}, {1025, 250, 41}};
  for (const auto& size : sizes) {
    for (const PlainCase& c : generators) {
      PlainVolume expected(size[0], size[1], size[2]);
      c.plain(expected);
      std::vector<uint8_t> bytes(expected.bytes.size(), 0);
      EXPECT_EQ(c.generator(bytes.data(), size[0], size[1], size[2]), 0);
      EXPECT_TRUE(bytes == expected.bytes) << c.name << " at " << size[0] << " x " << size[1] << " x " << size[2];
    }
  }
}

}  // namespace
