#include "geom/normal_directions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 2 * Pi;
constexpr double HalfPi = Pi / 2;
// Slices of |z| in 0..1 that the band search starts from.
constexpr int ElevationSlices = 4096;
// How near (in entries or bands) a direction may come to a rounding edge before the exact
// angles decide: far above the error of AtanOfRatio (below 1.4e-8 radians, 2e-6 of an entry
// at most) and of the rounding to single precision (below 4e-5 of an entry), yet small
// enough that only about one direction in 250 needs the angles.
constexpr double EdgeMargin = 1e-3;

struct DirectionTable {
  std::vector<Vec3> entries;
  int count = 0;
  int bands = 0;
  double step = 0;      // D, the angular step between bands
  double halfStep = 0;  // D / 2, the half-width of the equator band
  // Per band k = 1..bands; the upper and lower band k have the same size.
  int bandSize[MaxDirectionBands + 1] = {};
  double bandAzimuthStep[MaxDirectionBands + 1] = {};  // 2 pi / bandSize
  // bandStart[0][k] is the first index of upper band k, bandStart[1][k] of lower band k.
  int bandStart[2][MaxDirectionBands + 1] = {};
  // Where the band changes, as z^2 of a unit vector rather than as elevation: at
  // sin^2((k + 1/2) D) for k = 0 .. bands - 1, above which the nearest band is k + 1 (band 0
  // being the equator). Each edge widened by the margin on both sides, and the count of
  // edges wholly below each slice of z^2, where the search for its band starts.
  double bandEdgeLow[MaxDirectionBands] = {};
  double bandEdgeHigh[MaxDirectionBands] = {};
  uint8_t bandEdgesBelow[ElevationSlices + 1] = {};
  double azimuthScale[MaxDirectionBands + 1] = {};  // entries per radian: 1 / D for the equator
};

// Constant-initialised, so voxel objects constructed statically may build it before main.
constinit DirectionTable Table;

// Halves to even for 0 <= value < 2^22, in the default rounding mode: adding and removing
// 1.5 * 2^23 leaves no fraction bits, so the addition rounds like nearbyint, without the
// call. Anything else (negative, huge, NaN) gives -1, which callers treat as out of range.
int RoundToInt(float value) {
  if (!(value >= 0.0f && value < 4194304.0f)) return -1;
  constexpr float Shift = 12582912.0f;
  float sum = value + Shift;
  return static_cast<int>(sum - Shift);
}

int BandSizeAt(double theta) {
  return static_cast<int>(TwoPi * std::fabs(std::cos(theta)) / Table.step + 1);
}

// atan(r) for 0 <= r <= 1 from the odd polynomial of degree 17 that approximates it within
// 2e-8 on that range (Abramowitz and Stegun, 4.4.49), its terms paired so that the products
// do not wait for each other in turn.
double AtanOfRatio(double r) {
  const double s = r * r;
  const double s2 = s * s;
  const double s4 = s2 * s2;
  const double low = (-0.3333314528 + 0.1999355085 * s) + (-0.1420889944 + 0.1065626393 * s) * s2;
  const double high = (-0.0752896400 + 0.0429096138 * s) + (-0.0161657367 + 0.0028662257 * s) * s2;
  return r + r * s * (low + high * s4);
}

// The azimuth of (x, y) in the first octant is atan(smaller / larger); the other octants
// reflect it: azimuth = base + sign * that, by octant (|y| > |x|, x < 0, y < 0 as bits).
struct OctantReflection {
  double base;
  double sign;
};
constexpr OctantReflection Octants[8] = {
    {0, 1},     {HalfPi, -1},     {Pi, -1},     {HalfPi, 1},
    {TwoPi, -1}, {3 * HalfPi, 1}, {Pi, 1},      {3 * HalfPi, -1},
};

// The entry of a band of n entries, scale entries per radian, at the azimuth of (x, y) as
// the exact quantisation finds it; -1 when the azimuth lies within EdgeMargin of the middle
// between two entries, or when x and y are too small or too large for the ratio.
int AzimuthEntry(double x, double y, int n, double scale) {
  if (n == 1) return 0;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double larger = ax > ay ? ax : ay, smaller = ax > ay ? ay : ax;
  if (!(larger >= 1e-30 && larger <= 1e30)) return -1;
  // Looked up rather than branched on: for scattered normals the octants are random.
  const OctantReflection& octant = Octants[(ay > ax) | (x < 0) << 1 | (y < 0) << 2];
  const double position = octant.base * scale + octant.sign * scale * AtanOfRatio(smaller / larger);
  // position > -1 (it is the azimuth's, 0 .. 2 pi, give or take far less than an entry), so
  // truncation is the floor.
  const int whole = static_cast<int>(position);
  const double fraction = position - whole;
  if (std::fabs(fraction - 0.5) < EdgeMargin) return -1;
  int entry = whole + (fraction > 0.5);
  // Just below 0 or just below 2 pi both mean the first entry.
  if (entry >= n) entry -= n;
  return entry;
}

}  // namespace

void BuildDirectionTable(int bands) {
  if (bands < 1) bands = 1;
  if (bands > MaxDirectionBands) bands = MaxDirectionBands;
  ReleaseDirectionTable();
  DirectionTable& t = Table;
  t.step = Pi / (2 * bands);
  t.halfStep = t.step / 2;

  // The elevations are accumulated by repeated addition; their rounding decides the counts.
  double elevations[MaxDirectionBands + 2];
  int band = 0;
  int count = 4 * bands;
  for (double theta = t.step; theta < Pi / 2 + t.halfStep && band < MaxDirectionBands;
       theta += t.step) {
    ++band;
    elevations[band] = theta;
    t.bandSize[band] = BandSizeAt(theta);
    t.bandAzimuthStep[band] = TwoPi / t.bandSize[band];
    count += 2 * t.bandSize[band];
  }
  t.bands = band;
  t.entries.assign(count, Vec3{0, 0, 0});

  int index = 0;
  double azimuth = 0;
  for (int i = 0; i < 4 * bands; ++i, azimuth += t.step) {
    t.entries[index++] = {static_cast<float>(std::cos(azimuth)),
                          static_cast<float>(std::sin(azimuth)), 0.0f};
  }
  for (int half = 0; half < 2; ++half) {
    for (int k = 1; k <= t.bands; ++k) {
      t.bandStart[half][k] = index;
      double r = std::fabs(std::cos(elevations[k]));
      double height = half == 0 ? std::sin(elevations[k]) : -std::sin(elevations[k]);
      double phi = 0;
      for (int j = 0; j < t.bandSize[k]; ++j, phi += t.bandAzimuthStep[k]) {
        t.entries[index++] = {static_cast<float>(r * std::cos(phi)),
                              static_cast<float>(r * std::sin(phi)),
                              static_cast<float>(height)};
      }
    }
  }
  t.count = count;

  // Below |z| = sin(e) the elevation is below e, and by at least as much as |z| is: a margin
  // of EdgeMargin bands in |z| is at least that in elevation.
  const double margin = EdgeMargin * t.step;
  for (int k = 0; k < t.bands; ++k) {
    const double edge = std::sin((k + 0.5) * t.step);
    t.bandEdgeLow[k] = (edge - margin) * (edge - margin);
    t.bandEdgeHigh[k] = (edge + margin) * (edge + margin);
  }
  for (int slice = 0; slice <= ElevationSlices; ++slice) {
    const double low = static_cast<double>(slice) / ElevationSlices;
    int below = 0;
    while (below < t.bands && t.bandEdgeHigh[below] + 1e-9 <= low) ++below;
    t.bandEdgesBelow[slice] = static_cast<uint8_t>(below);
  }
  for (int k = 1; k <= t.bands; ++k) t.azimuthScale[k] = 1.0 / t.bandAzimuthStep[k];
  t.azimuthScale[0] = 1.0 / t.step;
}

int DirectionCount() { return Table.count; }

Vec3 DirectionAt(int index) {
  if (index < 0 || index >= Table.count) return {0, 0, 0};
  return Table.entries[index];
}

namespace {

// The index of the direction whose z^2 (0..1) is height2, below the equator or not, at the
// azimuth of (x, y); -1 within EdgeMargin of an edge of its band or its entry.
int IndexClearOfEdges(double height2, bool lower, double x, double y) {
  const DirectionTable& t = Table;
  int band = t.bandEdgesBelow[static_cast<int>(height2 * ElevationSlices)];
  for (; band < t.bands && height2 >= t.bandEdgeLow[band]; ++band) {
    if (height2 < t.bandEdgeHigh[band]) return -1;
  }
  const int n = band == 0 ? 4 * t.bands : t.bandSize[band];
  const int entry = AzimuthEntry(x, y, n, t.azimuthScale[band]);
  if (entry < 0 || band == 0) return entry;
  return t.bandStart[lower][band] + entry;
}

}  // namespace

int DirectionIndex(Vec3 unit) {
  if (Table.count == 0) return 0;
  // The band from z^2 against the band edges, the entry from an approximate azimuth; near an
  // edge of either, or for input that is not a direction, the angles themselves decide.
  const double z = unit.z;
  if (!(std::fabs(z) < 2.0)) return DirectionIndexByAngles(unit);
  const int index = IndexClearOfEdges(std::min(z * z, 1.0), z < 0, unit.x, unit.y);
  return index >= 0 ? index : DirectionIndexByAngles(unit);
}

int DirectionIndexAlong(double x, double y, double z) {
  if (Table.count == 0) return 0;
  const double length2 = x * x + y * y + z * z;
  if (!(length2 >= 1e-30 && length2 <= 1e30)) return -1;
  return IndexClearOfEdges(z * z / length2, z < 0, x, y);
}

int DirectionIndexByAngles(Vec3 unit) {
  const DirectionTable& t = Table;
  if (t.count == 0) return 0;
  double z = unit.z;
  if (z > 1.0) z = 1.0;
  if (z < -1.0) z = -1.0;
  double elevation = std::asin(z);
  double azimuth = std::atan2(static_cast<double>(unit.y), static_cast<double>(unit.x));
  // Written as arithmetic rather than branches: for scattered normals the signs are random.
  azimuth += TwoPi * static_cast<double>(azimuth < 0);

  double height = std::fabs(elevation);
  if (height < t.halfStep) {
    int q = RoundToInt(static_cast<float>(azimuth / t.step));
    if (q < 0) return 0;
    // The azimuth is at most 2 pi, so only q = 4N wraps; the division is skipped otherwise.
    return q < 4 * t.bands ? q : q % (4 * t.bands);
  }
  // The band nearest in elevation; an elevation of exactly D/2 would round to band 0, which
  // is the equator's, so it joins band 1 instead.
  int k = RoundToInt(static_cast<float>(height / t.step));
  if (k < 1) k = 1;
  if (k > t.bands) k = t.bands;
  // The built band size keeps the index inside its band for every band count.
  int n = t.bandSize[k];
  int j = RoundToInt(static_cast<float>(azimuth / t.bandAzimuthStep[k]));
  if (j < 0) j = 0;
  if (j >= n) j %= n;
  return t.bandStart[elevation <= 0][k] + j;
}

void ReleaseDirectionTable() {
  DirectionTable& t = Table;
  t.entries.clear();
  t.entries.shrink_to_fit();
  t.count = 0;
  t.bands = 0;
  t.step = 0;
  t.halfStep = 0;
  for (uint8_t& below : t.bandEdgesBelow) below = 0;
  for (int k = 0; k <= MaxDirectionBands; ++k) {
    if (k < MaxDirectionBands) t.bandEdgeLow[k] = t.bandEdgeHigh[k] = 0;
    t.azimuthScale[k] = 0;
    t.bandSize[k] = 0;
    t.bandAzimuthStep[k] = 0;
    t.bandStart[0][k] = 0;
    t.bandStart[1][k] = 0;
  }
}

int DirectionBandCount() { return Table.bands; }

int DirectionBandSize(int band) {
  return band >= 1 && band <= Table.bands ? Table.bandSize[band] : 0;
}

int DirectionUpperStart(int band) {
  return band >= 1 && band <= Table.bands ? Table.bandStart[0][band] : 0;
}

int DirectionLowerStart(int band) {
  return band >= 1 && band <= Table.bands ? Table.bandStart[1][band] : 0;
}
