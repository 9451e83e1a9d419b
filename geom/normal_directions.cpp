#include "geom/normal_directions.h"

#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double TwoPi = 2 * Pi;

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
}

int DirectionCount() { return Table.count; }

Vec3 DirectionAt(int index) {
  if (index < 0 || index >= Table.count) return {0, 0, 0};
  return Table.entries[index];
}

int DirectionIndex(Vec3 unit) {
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
  for (int k = 0; k <= MaxDirectionBands; ++k) {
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
