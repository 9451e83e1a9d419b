/*
 * Draws clock parts voxel by voxel into a PlainVolume, then works out which surface voxels a level
 * should list and with which normal index. The generators write through PlainVolume::Set, where a
 * later write replaces an earlier one, so their drawing order matters. PlainSmooth filters a
 * volume into a new one; PlainLevel samples such a volume, tests faces, derives normals and asks a
 * PlainDirections for the index. Rounding and truncation choose voxels and indices, so even a
 * small change to an expression can alter the result.
 */
#include "tests/scene/plain_reference_fixture.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double Pi = 3.141592653589793;

const uint8_t Glyphs[4][14] = {
    {0x00, 0x00, 0x7C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x7C, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x7C, 0xC6, 0xC6, 0x60, 0x38, 0x0C, 0xC6, 0xC6, 0x7C, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x02, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x80, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x7C, 0xC6, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC6, 0xFE, 0x00, 0x00, 0x00},
};

int32_t Trunc(double value) { return static_cast<int32_t>(value); }
int32_t Rint(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

struct Run {
  int32_t dy, start, end, base, slope;  // start and end relative to cx, end exclusive
};

// Runs are written in order and the later one wins: in row -2 of PlainHourHand, offsets 0 to 5 end
// as 255 - 3 * offset, not 220. The slope counts from cx, not from the run's start, so a run from
// 20 with base 255 and slope 3 begins at 195.
void FillRuns(PlainVolume& volume, int32_t firstPlane, int32_t lastPlane, const Run* runs, int count) {
  const int32_t cx = volume.sizeX / 2;
  const int32_t cy = volume.sizeY / 2;
  for (int32_t k = firstPlane; k <= lastPlane; ++k)
    for (int i = 0; i < count; ++i)
      for (int32_t x = cx + runs[i].start; x < cx + runs[i].end; ++x)
        volume.Set(x, cy + runs[i].dy, k, runs[i].base - runs[i].slope * (x - cx));
}

}  // namespace

PlainVolume::PlainVolume(int32_t x, int32_t y, int32_t z)
    : sizeX(x), sizeY(y), sizeZ(z), bytes(size_t(x) * size_t(y) * size_t(z) + 2, 0) {}

// Only the final index is checked, so an x past the row's end lands in the next row: with sizeX
// 240, (240, 0, 0) writes voxel (0, 1, 0).
void PlainVolume::Set(int64_t x, int64_t y, int64_t z, int32_t value) {
  const int64_t index = x + sizeX * (y + sizeY * z);
  if (index >= 0 && index < int64_t(bytes.size())) bytes[size_t(index)] = uint8_t(value);
}

void PlainClockCase(PlainVolume& v) {
  const int32_t cx = v.sizeX / 2, cy = v.sizeY / 2, zc = v.sizeZ / 2;
  const float cxf = float(cx), cyf = float(cy);
  for (int32_t k = 10; k <= v.sizeZ - 10; ++k)
    for (int32_t y = 5; y <= v.sizeY - 6; ++y)
      for (int32_t x = 5; x <= v.sizeX - 5; ++x) {
        const float d2 = (float(x) - cxf) * (float(x) - cxf) + (float(y) - cyf) * (float(y) - cyf);
        // Squared radii: a shell between 110 and 115, cut back to 114 on its first and last plane.
        if (d2 > 12100 && d2 < 13225 && (d2 < 12996 || (k != 10 && k != v.sizeZ - 10))) v.Set(x, y, k, 125);
      }
  for (int32_t k = 12; k <= v.sizeZ - 13; ++k) v.Set(cx, Trunc(cyf + 117), k, 120 - 2 * std::abs(k - zc));
  const int32_t yc = Trunc(cyf + 116);
  for (int32_t k = 11; k <= v.sizeZ - 12; ++k) {
    const int32_t d = std::abs(k - zc);
    v.Set(cx, yc, k, 200 - 3 * d);
    v.Set(cx - 1, yc, k, 130 - 2 * d);
    v.Set(cx - 2, yc, k, 100 - 2 * d);
    v.Set(cx + 1, yc, k, 130 - 2 * d);
    v.Set(cx + 2, yc, k, 100 - 2 * d);
  }
  const float radius = 116.0f;
  const float step = 2.0f / radius;
  for (int32_t g = 0; g < 4; ++g)
    for (int32_t r = 0; r < 14; ++r)
      for (int32_t b = 0; b < 8; ++b) {
        if ((Glyphs[g][r] & (1 << b)) == 0) continue;
        const int32_t zr = zc - 14 + 2 * r;
        // Bit b of glyph g sits 8 + b - 8 * g columns from the middle, from 15 (g 0, b 7) down to
        // -16 (g 3, b 0). A column is 2 / 116 radians, two voxels of arc at the radius.
        const float a0 = float(16 - (8 - b + 8 * g)) * step;
        for (int32_t n : {0, 2}) {
          const double a = (0.5 * n + 0.25) * 3.1415926 + a0;
          const double outer = radius + 1.2;
          v.Set(Trunc(std::cos(a) * radius + cx + 0.5), Trunc(std::sin(a) * radius + cy + 0.5), zr, 255);
          v.Set(Trunc(std::cos(a) * outer + cx + 0.5), Trunc(std::sin(a) * outer + cy + 0.5), zr, 200);
        }
        // At these two angles the glyphs are cut in: 0 and 5 replace density already drawn, so
        // this must come after the shell.
        for (int32_t n : {1, 3}) {
          const double a = (0.5 * n + 0.25) * 3.1415926 + a0;
          for (const auto& [depth, value] : {std::pair{1.0f, 0}, std::pair{2.0f, 5}}) {
            const float at = radius - depth;
            const int32_t x = Trunc(std::cos(a) * at + cx + 0.5);
            const int32_t y = Trunc(std::sin(a) * at + cy + 0.5);
            v.Set(x, y, zr, value);
            v.Set(x + 1, y, zr, value);
          }
        }
      }
}

void PlainClockTicks(PlainVolume& v) {
  const float cx = float(v.sizeX / 2), cy = float(v.sizeY / 2);
  const int32_t zc = v.sizeZ / 2;
  auto pair = [&](int32_t x, int32_t y, int32_t k, int32_t value) {
    v.Set(x, y, k, value);
    v.Set(x + 1, y, k, value);
  };
  for (int32_t t = 0; t < 60; ++t)
    for (int32_t k = 15; k <= v.sizeZ - 16; ++k) {
      const bool quarter = t % 15 == 0;
      const float a = float(t * 3.1415926 / 30);
      float h = float(1.0 / 208.0);
      // h is half the tick's width as an angle. Ordinary ticks reach half a voxel to each side at
      // radius 104; a quarter tick reaches 1.25 voxels at zc and narrows as k grows, to 1 voxel at
      // zc + 2.
      if (quarter) h = float((1.25 - (k - zc) * 0.125) / 104.0);
      const float c0 = float(std::cos(a - h)), s0 = float(std::sin(a - h));
      const float c1 = float(std::cos(a + h)), s1 = float(std::sin(a + h));
      float r0 = 104.0f, r1 = 107.0f;
      if (t % 5 == 0) r0 = 100.0f, r1 = 108.0f;
      if (quarter) r0 = r0 - 6.0f, r1 = r1 + 1.0f;
      const float mid = (r0 + r1) * 0.5f;
      for (float r = r0; r <= r1; r += 1.0f) {
        int32_t value = 120 - 15 * std::abs(Trunc(r - mid)) - 3 * std::abs(k - zc);
        if (quarter && r == r0) value = 100 - 15 * std::abs(Trunc(r - mid)) - 5 * std::abs(k - zc);
        // Set keeps the low 8 bits, so a negative value would turn dense: at r = 94 of a quarter
        // tick mid is 101.5, and 100 - 15 * 7 = -5 would be stored as 251.
        if (value < 0) value = 0;
        const int32_t x0 = Rint(r * c0 + cx), y0 = Rint(r * s0 + cy);
        const int32_t x1 = Rint(r * c1 + cx), y1 = Rint(r * s1 + cy);
        pair(x0, y0, k, value);
        pair(x1, y1, k, value);
        if (quarter) pair((x0 + x1) / 2, (y0 + y1) / 2, k, value);
      }
      if (quarter) {
        const float rr = r0 - 1;
        int32_t w = 80 - 5 * std::abs(Trunc(rr - mid)) - 5 * std::abs(k - zc);
        if (w < 0) w = 0;
        pair(Rint(rr * (c0 + c1) * 0.5f + cx), Rint(rr * (s0 + s1) * 0.5f + cy), k, w);
      }
    }
}

void PlainMinuteHand(PlainVolume& volume) {
  const Run runs[] = {{0, -10, 90, 255, 0},  {-1, -9, 88, 245, 1}, {1, -9, 88, 245, 1},  {-2, -7, 7, 250, 0},
                      {-2, 20, 78, 255, 3}, {2, -7, 7, 250, 0},   {2, 20, 78, 255, 3}};
  FillRuns(volume, 20, 29, runs, 7);
}

void PlainHourHand(PlainVolume& volume) {
  const Run runs[] = {{0, -8, 70, 255, 0}, {-1, -7, 68, 245, 1}, {1, -7, 68, 245, 1},
                      {-2, -6, 6, 220, 0}, {-2, 0, 60, 255, 3},  {-3, 0, 55, 240, 4},
                      {2, -6, 6, 220, 0},  {2, 16, 60, 255, 3},  {3, 0, 55, 240, 4}};
  FillRuns(volume, 21, 28, runs, 9);
}

PlainVolume PlainSmooth(const PlainVolume& in) {
  PlainVolume out(in.sizeX, in.sizeY, in.sizeZ);
  auto at = [&](int32_t x, int32_t y, int32_t z) { return int32_t{in.bytes[x + size_t(in.sizeX) * (y + size_t(in.sizeY) * z)]}; };
  for (int32_t z = 1; z <= in.sizeZ - 2; ++z)
    for (int32_t y = 1; y <= in.sizeY - 2; ++y)
      for (int32_t x = 1; x <= in.sizeX - 2; ++x) {
        // The loop adds the centre once more, so it weighs 4 and the weights total 30: a uniform
        // 200 stays 200, while a lone 90 becomes 12 and gives its neighbours 3.
        int32_t sum = 3 * at(x, y, z);
        for (int32_t dz = -1; dz <= 1; ++dz)
          for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy, z + dz);
        out.Set(x, y, z, sum / 30);
      }
  return out;
}

PlainDirections::PlainDirections(int n) : bands(n), step(Pi / (2 * n)), upperStart(n + 1), lowerStart(n + 1) {
  std::vector<int> sizes(n + 1);
  int k = 0;
  // The half-step margin lets the accumulated theta reach the pole band despite rounding, yet
  // stops before a further band, for which sizes has no room. fabs keeps a cosine just below zero
  // from truncating the pole's size to 0 instead of 1.
  for (double theta = step; theta < Pi / 2 + step / 2; theta += step) sizes[++k] = int(2 * Pi * std::fabs(std::cos(theta)) / step + 1);
  int index = 4 * n;
  for (int b = 1; b <= n; ++b) upperStart[b] = index, index += sizes[b];
  for (int b = 1; b <= n; ++b) lowerStart[b] = index, index += sizes[b];
}

// Elevation picks the band, longitude the place within it; z must lie in [-1, 1] for asin. With 32
// bands, (-1, 0, 0) has phi = Pi and gives 64 on the equator, and (0, 0, 1) gives the single entry
// of upper band 32.
int PlainDirections::Index(float x, float y, float z) const {
  const double e = std::asin(double(z));
  double phi = std::atan2(double(y), double(x));
  if (phi < 0) phi += 2 * Pi;
  // A phi just under 2 * Pi rounds up to 4 * bands, which the modulo brings back to 0.
  if (std::fabs(e) < step / 2) return int(std::nearbyint(float(phi / step))) % (4 * bands);
  const int k = int(std::nearbyint(float(std::fabs(e) / step)));
  // Has to equal the size the constructor reserved for band k, or j could run into the next band.
  const int n = int(2 * Pi * std::cos(k * step) / step + 1);
  const int j = int(std::nearbyint(float(phi / (2 * Pi / n))));
  return (e > 0 ? upperStart[k] : lowerStart[k]) + j % n;
}

std::vector<std::vector<PlainVoxel>> PlainLevel(const PlainVolume& v, int32_t threshold, int32_t step,
                                                const PlainDirections& directions) {
  const int32_t sizeX = v.sizeX / step, sizeY = v.sizeY / step;
  auto density = [&](int32_t x, int32_t y, int32_t k) -> int32_t {
    if (k < 0 || k >= v.sizeZ) return 0;
    return v.bytes[step * x + size_t(v.sizeX) * (step * y + size_t(v.sizeY) * k)];
  };
  // Before the first plane and after the last there is nothing.
  auto solid = [&](int32_t x, int32_t y, int32_t k) { return k >= 0 && k < v.sizeZ && density(x, y, k) >= threshold; };
  // The centre and its four neighbours across the axis.
  auto cross = [&](int32_t x, int32_t y, int32_t k, int axis) {
    // Leaving out the differenced axis keeps reads within one voxel of the tested one, so x and y,
    // which density does not check, stay inside the sampled grid.
    int32_t sum = density(x, y, k);
    if (axis != 0) sum += density(x - 1, y, k) + density(x + 1, y, k);
    if (axis != 1) sum += density(x, y - 1, k) + density(x, y + 1, k);
    if (axis != 2) sum += density(x, y, k - 1) + density(x, y, k + 1);
    return sum;
  };
  std::vector<std::vector<PlainVoxel>> planes(size_t(v.sizeZ));
  for (int32_t z = 0; z < v.sizeZ; ++z)
    for (int32_t y = 1; y <= sizeY - 2; ++y)
      for (int32_t x = 1; x <= sizeX - 2; ++x) {
        if (!solid(x, y, z)) continue;
        if (solid(x - 1, y, z) && solid(x + 1, y, z) && solid(x, y - 1, z) && solid(x, y + 1, z) &&
            solid(x, y, z - 1) && solid(x, y, z + 1))
          continue;
        // Five differences, each across two voxels, hence 0.1: a density rising by 10 per voxel
        // gives 100 here, then 10.
        const float gx = 0.1f * float(cross(x + 1, y, z, 0) - cross(x - 1, y, z, 0));
        const float gy = 0.1f * float(cross(x, y + 1, z, 1) - cross(x, y - 1, z, 1));
        // At step 4 the planes lie a quarter of the sample spacing apart, so the slope along z is
        // four times steeper.
        const float gz = 0.1f * float(cross(x, y, z + 1, 2) - cross(x, y, z - 1, 2)) / (step == 1 ? 1.0f : 0.25f);
        const float length2 = gx * gx + gy * gy + gz * gz;
        float nx = 1, ny = 0, nz = 0;
        // A single density step already gives 0.1, squared 0.01, so only a vanishing gradient
        // keeps (1, 0, 0).
        if (!(length2 < 0.00001)) {
          const double length = std::sqrt(double(length2));
          nx = float(gx / length), ny = float(gy / length), nz = float(gz / length);
        }
        planes[size_t(z)].push_back(PlainVoxel{x * step, y * step, directions.Index(-nx, -ny, -nz)});
      }
  return planes;
}
