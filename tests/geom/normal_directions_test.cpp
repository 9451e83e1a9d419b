/*
 * Checks a table of unit directions laid out in bands of elevation, and the functions that turn a
 * vector into an index of it. BuildDirectionTable fills state shared by the whole process, so a
 * test builds before it asks and the fixture releases afterwards. Expected values come from known
 * figures for 32 bands, from ReferenceTable, which recomputes entries and indices from the
 * formulas, and from DirectionIndexByAngles, the yardstick for DirectionIndex and
 * DirectionIndexAlong. DirectionsAtTheEdges supplies the inputs where two ways of computing an
 * index are most likely to disagree.
 */
#include "geom/normal_directions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double Pi = 3.141592653589793;

// The table and the quantisation written out plainly from their definitions, with the band
// size recomputed from k * D on every call and a search-free but table-free index.
struct ReferenceTable {
  int bands;
  double step;
  std::vector<Vec3> entries;
  // The leading 0 fills slot 0, so that band k, counted from 1, finds its first entry at slot k.
  std::vector<int> upperStart{0};
  std::vector<int> lowerStart{0};

  // The equator's 4n entries go in first, then the upper bands 1 to n, then the lower bands 1 to
  // n. Entry numbers are compared with the built table, so this order matters.
  explicit ReferenceTable(int n) : bands(n), step(Pi / (2 * n)) {
    for (int i = 0; i < 4 * n; ++i) {
      double azimuth = 0;
      // The azimuth is summed step by step because i * step can differ in the last bit, and the
      // entries are later compared exactly.
      for (int s = 0; s < i; ++s) azimuth += step;
      entries.push_back({float(std::cos(azimuth)), float(std::sin(azimuth)), 0});
    }
    std::vector<double> thetas;
    // The half step of slack lets theta reach the pole even when the repeated additions overshoot
    // Pi / 2 slightly.
    for (double theta = step; theta < Pi / 2 + step / 2; theta += step) thetas.push_back(theta);
    for (double sign : {1.0, -1.0}) {
      for (double theta : thetas) {
        (sign > 0 ? upperStart : lowerStart).push_back(int(entries.size()));
        // With 32 bands, band 1 gives 128 * 0.9988 + 1 = 128.8, hence 128 entries; at the pole the
        // cosine is nearly 0 and the added 1 leaves a single entry.
        int size = int(2 * Pi * std::fabs(std::cos(theta)) / step + 1);
        double r = std::fabs(std::cos(theta));
        double phi = 0;
        for (int j = 0; j < size; ++j) {
          entries.push_back({float(r * std::cos(phi)), float(r * std::sin(phi)),
                             float(sign * std::sin(theta))});
          phi += 2 * Pi / size;
        }
      }
    }
  }

  // Picks the band from the elevation, then the entry from the azimuth. With 32 bands, (0, 1, 0)
  // has e = 0, so the equator applies and phi / step = 32 is the index; (0, 0, 1) gives k = 32, n
  // = 1 and so upperStart[32].
  int Index(Vec3 v) const {
    double e = std::asin(double(v.z));
    double phi = std::atan2(double(v.y), double(v.x));
    if (phi < 0) phi += 2 * Pi;
    // The quotient becomes a float before nearbyint, so a value a hair below a half can turn into
    // the half itself and go to the even neighbour. The modulo brings an azimuth just below 2 pi,
    // which rounds to 4 * bands, back to entry 0.
    if (std::fabs(e) < step / 2) return int(std::nearbyint(float(phi / step))) % (4 * bands);
    int k = int(std::nearbyint(float(std::fabs(e) / step)));
    int n = int(2 * Pi * std::cos(k * step) / step + 1);
    int j = int(std::nearbyint(float(phi / (2 * Pi / n))));
    return (e > 0 ? upperStart[k] : lowerStart[k]) + j % n;
  }
};

// Three independent normal values favour no direction, so the samples cover the sphere evenly,
// whereas uniformly drawn angles would crowd the poles.
Vec3 RandomUnit(std::mt19937& random) {
  std::normal_distribution<double> normal;
  double x = normal(random), y = normal(random), z = normal(random);
  double length = std::sqrt(x * x + y * y + z * z);
  return {float(x / length), float(y / length), float(z / length)};
}

class DirectionTable : public ::testing::Test {
 protected:
  // The table outlives the test object. Without this the next test could start with a table, and
  // HandlesDegenerateInput expects none.
  void TearDown() override { ReleaseDirectionTable(); }
};

TEST_F(DirectionTable, HasTheBandLayoutOf32Bands) {
  BuildDirectionTable(32);
  EXPECT_EQ(DirectionCount(), 5244);
  EXPECT_EQ(DirectionBandCount(), 32);
  const int first[] = {128, 128, 127, 126};
  const int last[] = {19, 13, 7, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(DirectionBandSize(1 + i), first[i]) << "band " << 1 + i;
    EXPECT_EQ(DirectionBandSize(29 + i), last[i]) << "band " << 29 + i;
  }
  EXPECT_EQ(DirectionUpperStart(1), 128);
  EXPECT_EQ(DirectionUpperStart(2), 256);
  // (5244 - 128) / 2 = 2558 entries per hemisphere, so lower band 1 starts at 2686, right after
  // the upper pole's single entry at 2685.
  EXPECT_EQ(DirectionLowerStart(1), 128 + (5244 - 128) / 2);
  EXPECT_EQ(DirectionLowerStart(32), 5243);
  for (int k = 1; k < 32; ++k) {
    EXPECT_EQ(DirectionUpperStart(k + 1), DirectionUpperStart(k) + DirectionBandSize(k));
    EXPECT_EQ(DirectionLowerStart(k + 1), DirectionLowerStart(k) + DirectionBandSize(k));
  }
  EXPECT_EQ(DirectionLowerStart(1), DirectionUpperStart(32) + 1);
}

TEST_F(DirectionTable, MatchesThePlainDefinitionBitForBit) {
  for (int bands : {32, 64}) {
    SCOPED_TRACE(bands);
    BuildDirectionTable(bands);
    ReferenceTable reference(bands);
    ASSERT_EQ(DirectionCount(), int(reference.entries.size()));
    for (int i = 0; i < DirectionCount(); ++i) {
      Vec3 got = DirectionAt(i);
      Vec3 want = reference.entries[i];
      ASSERT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << "entry " << i;
      ASSERT_EQ(DirectionIndex(want), reference.Index(want)) << "entry " << i;
    }
    std::mt19937 random(bands);
    for (int i = 0; i < 300000; ++i) {
      Vec3 v = RandomUnit(random);
      ASSERT_EQ(DirectionIndex(v), reference.Index(v)) << v.x << " " << v.y << " " << v.z;
    }
  }
}

// Directions on and beside every rounding edge of the table: the edges between bands (in
// elevation) and between the entries of each band and of the equator (in azimuth), each moved
// by a few units in the last place either way, in both hemispheres and all four quadrants.
std::vector<Vec3> DirectionsAtTheEdges(int bands) {
  const double step = Pi / (2 * bands);
  std::vector<Vec3> out;
  auto nudged = [&out](Vec3 v) {
    // x and z move in opposite senses to shift the elevation, while y moves by one unit on its
    // own. The targets 2 and -2 lie beyond a unit vector's components, so nextafter has room to
    // move. Each call adds 14 vectors.
    for (int ulps = -3; ulps <= 3; ++ulps) {
      Vec3 w = v;
      for (int i = 0; i < std::abs(ulps); ++i) {
        w.x = std::nextafter(w.x, ulps > 0 ? 2.0f : -2.0f);
        w.z = std::nextafter(w.z, ulps > 0 ? -2.0f : 2.0f);
      }
      out.push_back(w);
      out.push_back({v.x, std::nextafter(v.y, ulps > 0 ? 2.0f : -2.0f), v.z});
    }
  };
  // Between bands: elevation (k + 1/2) D, k = 0 being the equator's edge.
  for (int k = 0; k < bands; ++k) {
    const double e = (k + 0.5) * step;
    for (double azimuth : {0.3, 1.9, 3.5, 5.2})
      for (double sign : {1.0, -1.0})
        nudged({float(std::cos(e) * std::cos(azimuth)), float(std::cos(e) * std::sin(azimuth)),
                float(sign * std::sin(e))});
  }
  // Between entries: azimuth (j + 1/2) 2 pi / n at the middle elevation of each band.
  for (int k = 0; k <= DirectionBandCount(); ++k) {
    // Band 0 is the equator here. The other sizes are read from the built table, which must
    // therefore have been built with this same number of bands.
    const int n = k == 0 ? 4 * bands : DirectionBandSize(k);
    const double e = k * step;
    for (int j = 0; j < n; ++j) {
      // Halfway between entry j and the next, where the nearest entry changes. For j = n - 1 the
      // next one is entry 0, across the seam.
      const double azimuth = (j + 0.5) * 2 * Pi / n;
      for (double sign : {1.0, -1.0})
        nudged({float(std::cos(e) * std::cos(azimuth)), float(std::cos(e) * std::sin(azimuth)),
                float(sign * std::sin(e))});
    }
  }
  return out;
}

TEST_F(DirectionTable, GivesTheIndexOfTheAnglesOnEveryEdge) {
  for (int bands : {1, 2, 7, 32, 41, 64, 100, MaxDirectionBands}) {
    SCOPED_TRACE(bands);
    BuildDirectionTable(bands);
    for (const Vec3& v : DirectionsAtTheEdges(bands))
      ASSERT_EQ(DirectionIndex(v), DirectionIndexByAngles(v)) << v.x << " " << v.y << " " << v.z;
    std::mt19937 random(bands);
    for (int i = 0; i < 100000; ++i) {
      const Vec3 v = RandomUnit(random);
      ASSERT_EQ(DirectionIndex(v), DirectionIndexByAngles(v)) << v.x << " " << v.y << " " << v.z;
    }
    // Near the poles and the seam at azimuth 0, where the angles change fastest.
    for (float small : {0.0f, 1e-30f, 1e-7f, 1e-4f, 0.01f})
      for (const Vec3& v : {Vec3{small, -small, 1}, Vec3{-small, small, -1}, Vec3{1, -small, 0},
                            Vec3{1, small, -small}, Vec3{-1, -small, small}, Vec3{-small, -1, 0}})
        ASSERT_EQ(DirectionIndex(v), DirectionIndexByAngles(v)) << v.x << " " << v.y << " " << v.z;
  }
}

// A negative result means that DirectionIndexAlong declines to decide, which is no failure; any
// other result must equal the index of the normalised vector.
TEST_F(DirectionTable, AlongAVectorGivesTheIndexOfItsUnitVectorOrDefers) {
  for (int bands : {1, 7, 32, 64, MaxDirectionBands}) {
    SCOPED_TRACE(bands);
    BuildDirectionTable(bands);
    std::vector<Vec3> directions = DirectionsAtTheEdges(bands);
    std::mt19937 random(bands);
    for (int i = 0; i < 100000; ++i) directions.push_back(RandomUnit(random));
    // Counts the decided trials. The random vectors alone make 400000, and the bound at the end
    // asks for more than 396000, so deferring too freely fails as well.
    int clear = 0;
    for (const Vec3& d : directions) {
      for (double length : {1.0, 1e-6, 37.5, 1e6}) {
        const double x = d.x * length, y = d.y * length, z = d.z * length;
        const int along = DirectionIndexAlong(x, y, z);
        if (along < 0) continue;
        ++clear;
        // The unit vector rounded to single precision, as a normalisation in double gives it.
        const double norm = std::sqrt(x * x + y * y + z * z);
        const Vec3 unit{float(x / norm), float(y / norm), float(z / norm)};
        ASSERT_EQ(along, DirectionIndexByAngles(unit)) << x << " " << y << " " << z;
      }
    }
    // Only directions near an edge defer: nearly all random ones are clear.
    EXPECT_GT(clear, int(4 * 0.99 * 100000)) << "of " << 4 * directions.size();
  }
  // Zero has no direction, NaN compares with nothing, and the square of 1e300 overflows a double;
  // each has to give -1.
  EXPECT_EQ(DirectionIndexAlong(0, 0, 0), -1);
  EXPECT_EQ(DirectionIndexAlong(NAN, 0, 1), -1);
  EXPECT_EQ(DirectionIndexAlong(0, 0, 1e300), -1);
}

TEST_F(DirectionTable, EveryEntryQuantisesToItself) {
  for (int bands : {32, 64}) {
    BuildDirectionTable(bands);
    for (int i = 0; i < DirectionCount(); ++i) {
      ASSERT_EQ(DirectionIndex(DirectionAt(i)), i) << bands << " bands";
    }
  }
}

TEST_F(DirectionTable, QuantisesTheAxesAndTheSeam) {
  BuildDirectionTable(32);
  double step = Pi / 64;
  struct Case {
    const char* name;
    Vec3 v;
    int index;
  };
  // One equator step is pi / 64, so a quarter turn is 32 entries. The azimuth of -y is -pi / 2,
  // which becomes 3 pi / 2 and entry 96. An azimuth just short of 2 pi wraps to the first entry of
  // its own band: 0 on the equator, 128 in band 1.
  const Case cases[] = {
      {"+x", {1, 0, 0}, 0},
      {"+y", {0, 1, 0}, 32},
      {"-x", {-1, 0, 0}, 64},
      {"-y", {0, -1, 0}, 96},
      {"upper pole", {0, 0, 1}, DirectionUpperStart(32)},
      {"lower pole is the last entry", {0, 0, -1}, 5243},
      {"just below 2 pi on the equator",
       {float(std::cos(2 * Pi - step / 4)), float(std::sin(2 * Pi - step / 4)), 0}, 0},
      {"a negative azimuth that rounds to 2 pi", {1, -1e-30f, 0}, 0},
      {"just below 2 pi in band 1",
       {float(std::cos(step) * std::cos(2 * Pi - 0.001)),
        float(std::cos(step) * std::sin(2 * Pi - 0.001)), float(std::sin(step))},
       128},
      // Elevation at least D/2, so not the equator, yet |e| / D rounds to 0.5 and then to band
      // 0, which has no entries of its own: the nearest band of elevation is band 1.
      {"the equator's upper edge", {float(std::cos(step / 2)), 0, float(std::sin(step / 2))}, 128},
      {"the equator's lower edge", {float(std::cos(step / 2)), 0, -float(std::sin(step / 2))}, DirectionLowerStart(1)},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectionIndex(c.v), c.index) << c.name;
  EXPECT_EQ(DirectionAt(0).x, 1.0f);
  EXPECT_EQ(DirectionAt(0).y, 0.0f);
  EXPECT_EQ(DirectionAt(0).z, 0.0f);
}

TEST_F(DirectionTable, StaysInsideTheTableForEveryBandCount) {
  // For some band counts the size recomputed from k * D differs from the built one (for 41
  // bands the pole would get 0 entries); the built size keeps every index in its band.
  std::mt19937 random(7);
  for (int bands = 1; bands <= MaxDirectionBands; ++bands) {
    BuildDirectionTable(bands);
    ASSERT_EQ(DirectionBandCount(), bands);
    int count = DirectionCount();
    for (int i = 0; i < count; ++i) ASSERT_EQ(DirectionIndex(DirectionAt(i)), i) << bands;
    for (int i = 0; i < 2000; ++i) {
      int index = DirectionIndex(RandomUnit(random));
      ASSERT_GE(index, 0);
      ASSERT_LT(index, count);
    }
  }
}

TEST_F(DirectionTable, HandlesDegenerateInput) {
  EXPECT_EQ(DirectionCount(), 0);
  EXPECT_EQ(DirectionIndex({0, 0, 1}), 0) << "no table";
  BuildDirectionTable(32);
  // Rounding can push z past 1, where asin would return NaN; such a vector has to count as the
  // pole.
  EXPECT_EQ(DirectionIndex({0, 0, 1.0000001f}), DirectionUpperStart(32));
  EXPECT_EQ(DirectionIndex({0, 0, -1.5f}), 5243);
  // Not unit, not finite, zero and negative zero: always an index of the table.
  const Vec3 odd[] = {{NAN, NAN, NAN},   {INFINITY, 0, 0},     {0, 0, INFINITY}, {-INFINITY, -INFINITY, 0},
                      {1e30f, -1e30f, 0.5f}, {0, 0, 0},        {-0.0f, -0.0f, -0.0f}, {3, 4, 12},
                      {NAN, 1, 0},        {1e-40f, -1e-40f, 0}, {-7, 0, -7},      {0.5f, 0.5f, NAN}};
  for (const Vec3& v : odd) {
    const int index = DirectionIndex(v);
    EXPECT_GE(index, 0) << v.x << " " << v.y << " " << v.z;
    EXPECT_LT(index, 5244) << v.x << " " << v.y << " " << v.z;
    EXPECT_EQ(index, DirectionIndexByAngles(v)) << v.x << " " << v.y << " " << v.z;
  }
  Vec3 outside = DirectionAt(5244);
  EXPECT_EQ(outside.x, 0.0f);
  EXPECT_EQ(DirectionAt(-1).z, 0.0f);
  // Band counts outside the range are clamped: 0 becomes 1 and 1000 becomes MaxDirectionBands.
  BuildDirectionTable(0);
  EXPECT_EQ(DirectionBandCount(), 1);
  BuildDirectionTable(1000);
  EXPECT_EQ(DirectionBandCount(), MaxDirectionBands);
}

TEST_F(DirectionTable, ReleaseEmptiesAndRebuildStartsAfresh) {
  BuildDirectionTable(64);
  int count64 = DirectionCount();
  EXPECT_GT(count64, 5244);
  ReleaseDirectionTable();
  EXPECT_EQ(DirectionCount(), 0);
  EXPECT_EQ(DirectionBandCount(), 0);
  EXPECT_EQ(DirectionIndex({1, 0, 0}), 0);
  // Two builds with no release between them: the smaller table must replace the larger one
  // outright, with none of the 64-band entries left over.
  BuildDirectionTable(64);
  BuildDirectionTable(32);
  ReferenceTable reference(32);
  ASSERT_EQ(DirectionCount(), 5244);
  for (int i = 0; i < 5244; ++i) {
    Vec3 got = DirectionAt(i);
    ASSERT_TRUE(got.x == reference.entries[i].x && got.y == reference.entries[i].y &&
                got.z == reference.entries[i].z)
        << i;
  }
  BuildDirectionTable(64);
  EXPECT_EQ(DirectionCount(), count64);
}

}  // namespace
