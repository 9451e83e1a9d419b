#include "scene/density_generators.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

const uint8_t ClockGlyphs[4][14] = {
    {0x00, 0x00, 0x7C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x6C, 0x7C, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x7C, 0xC6, 0xC6, 0x60, 0x38, 0x0C, 0xC6, 0xC6, 0x7C, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x02, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x80, 0x00, 0x00, 0x00},
    {0x00, 0x00, 0x7C, 0xC6, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC6, 0xFE, 0x00, 0x00, 0x00},
};

namespace {

struct Volume {
  uint8_t* bytes;
  int32_t sizeX;
  int32_t sizeY;
  int64_t length;  // sizeX * sizeY * sizeZ + 2: the two spare bytes are writable
};

// Stores the low 8 bits of value at (x, y, z). The index is formed as for any voxel, so the
// +x neighbour of the last column lands in the next row as it would in the flat layout; an
// index outside the allocation (a shape larger than the volume) is dropped.
void SetVoxel(const Volume& volume, int32_t x, int32_t y, int32_t z, int32_t value) {
  const int64_t index = x + int64_t{volume.sizeX} * (y + int64_t{volume.sizeY} * z);
  if (index >= 0 && index < volume.length) volume.bytes[index] = static_cast<uint8_t>(value);
}

void SetPair(const Volume& volume, int32_t x, int32_t y, int32_t z, int32_t value) {
  SetVoxel(volume, x, y, z, value);
  SetVoxel(volume, x + 1, y, z, value);
}

int32_t Truncate(double value) { return static_cast<int32_t>(value); }

// Round to nearest, halves to even (the default rounding mode), as rint does.
int32_t RoundEven(float value) { return static_cast<int32_t>(std::nearbyint(value)); }

// A run of a hand: row cy + dy, x from cx + start while below cx + end, value
// base - slope * (x - cx).
struct HandRun {
  int32_t dy;
  int32_t start;
  int32_t end;
  int32_t base;
  int32_t slope;
};

// Fills the runs in their order (a later run overwrites an earlier one) in every plane from
// firstPlane to lastPlane.
void FillHand(const Volume& volume, int32_t firstPlane, int32_t lastPlane, const HandRun* runs, int32_t count) {
  const int32_t cx = volume.sizeX / 2;
  const int32_t cy = volume.sizeY / 2;
  for (int32_t k = firstPlane; k <= lastPlane; ++k)
    for (int32_t i = 0; i < count; ++i)
      for (int32_t x = cx + runs[i].start; x < cx + runs[i].end; ++x)
        SetVoxel(volume, x, cy + runs[i].dy, k, runs[i].base - runs[i].slope * (x - cx));
}

constexpr HandRun MinuteHandRuns[] = {
    {0, -10, 90, 255, 0},  {-1, -9, 88, 245, 1}, {1, -9, 88, 245, 1}, {-2, -7, 7, 250, 0},
    {-2, 20, 78, 255, 3}, {2, -7, 7, 250, 0},   {2, 20, 78, 255, 3},
};

// Row cy + 2 keeps a gap from cx + 6 to cx + 15; row cy - 2 has none.
constexpr HandRun HourHandRuns[] = {
    {0, -8, 70, 255, 0}, {-1, -7, 68, 245, 1}, {1, -7, 68, 245, 1},  {-2, -6, 6, 220, 0}, {-2, 0, 60, 255, 3},
    {-3, 0, 55, 240, 4}, {2, -6, 6, 220, 0},   {2, 16, 60, 255, 3}, {3, 0, 55, 240, 4},
};

// The voxels x = start .. end - 1 of row y.
struct RingRun {
  int32_t y;
  int32_t start;
  int32_t end;
};

// The runs of ring voxels of one plane: rows 5 .. Y - 6, columns 5 .. X - 5, with the squared
// distance from the centre taken in single precision.
std::vector<RingRun> RingRuns(int32_t sizeX, int32_t sizeY, float cxf, float cyf, bool edgePlane) {
  std::vector<RingRun> runs;
  for (int32_t y = 5; y <= sizeY - 6; ++y) {
    const float dy = static_cast<float>(y) - cyf;
    int32_t start = -1;
    for (int32_t x = 5; x <= sizeX - 4; ++x) {
      bool inRing = false;
      if (x <= sizeX - 5) {
        const float dx = static_cast<float>(x) - cxf;
        const float d2 = dx * dx + dy * dy;
        inRing = d2 > 12100.0f && d2 < 13225.0f && (d2 < 12996.0f || !edgePlane);
      }
      if (inRing && start < 0) start = x;
      if (!inRing && start >= 0) {
        runs.push_back(RingRun{y, start, x});
        start = -1;
      }
    }
  }
  return runs;
}

}  // namespace

int32_t GenerateClockCase(uint8_t* bytes, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  const Volume volume{bytes, sizeX, sizeY, int64_t{sizeX} * sizeY * sizeZ + 2};
  const int32_t cx = sizeX / 2;
  const int32_t cy = sizeY / 2;
  const int32_t zc = sizeZ / 2;
  const float cxf = static_cast<float>(cx);
  const float cyf = static_cast<float>(cy);

  // Ring: between radius 110 and 115; the first and last plane stop at radius 114. The test
  // depends on the plane only through whether it is one of those two, so the runs of ring
  // voxels are found once for each kind of plane and then written into every plane.
  const std::vector<RingRun> middleRuns = RingRuns(sizeX, sizeY, cxf, cyf, false);
  const std::vector<RingRun> edgeRuns = RingRuns(sizeX, sizeY, cxf, cyf, true);
  for (int32_t k = 10; k <= sizeZ - 10; ++k) {
    const std::vector<RingRun>& runs = k == 10 || k == sizeZ - 10 ? edgeRuns : middleRuns;
    uint8_t* plane = bytes + int64_t{sizeX} * sizeY * k;
    for (const RingRun& run : runs)
      std::memset(plane + int64_t{sizeX} * run.y + run.start, 125, static_cast<size_t>(run.end - run.start));
  }

  const int32_t pinY = Truncate(cyf + 117.0f);
  for (int32_t k = 12; k <= sizeZ - 13; ++k) SetVoxel(volume, cx, pinY, k, 120 - 2 * std::abs(k - zc));

  const int32_t headY = Truncate(cyf + 116.0f);
  for (int32_t k = 11; k <= sizeZ - 12; ++k) {
    const int32_t dz = std::abs(k - zc);
    SetVoxel(volume, cx, headY, k, 200 - 3 * dz);
    SetVoxel(volume, cx - 1, headY, k, 130 - 2 * dz);
    SetVoxel(volume, cx - 2, headY, k, 100 - 2 * dz);
    SetVoxel(volume, cx + 1, headY, k, 130 - 2 * dz);
    SetVoxel(volume, cx + 2, headY, k, 100 - 2 * dz);
  }

  // Lettering: the angles and the positions on the circle are taken in double precision.
  const float radius = 116.0f;
  const float step = 2.0f / radius;
  const double outerRadius = radius + 1.2;
  for (int32_t g = 0; g < 4; ++g) {
    for (int32_t r = 0; r < 14; ++r) {
      const int32_t zr = zc - 14 + 2 * r;
      for (int32_t b = 0; b < 8; ++b) {
        if ((ClockGlyphs[g][r] & (1 << b)) == 0) continue;
        const int32_t col = 8 - b + 8 * g;
        const float a0 = static_cast<float>(16 - col) * step;
        // Even n: a raised copy; odd n: an engraved one. Neighbouring copies lie a right
        // angle apart and never share a voxel, so taking them in this order is the same as
        // taking the raised pair first.
        for (int32_t n = 0; n < 4; ++n) {
          const double a = (0.5 * n + 0.25) * 3.1415926 + a0;
          const double c = std::cos(a);
          const double s = std::sin(a);
          if (n % 2 == 0) {
            SetVoxel(volume, Truncate(c * radius + cx + 0.5), Truncate(s * radius + cy + 0.5), zr, 255);
            SetVoxel(volume, Truncate(c * outerRadius + cx + 0.5), Truncate(s * outerRadius + cy + 0.5),
                     zr, 200);
          } else {
            const float inner1 = radius - 1.0f;
            const float inner2 = radius - 2.0f;
            SetPair(volume, Truncate(c * inner1 + cx + 0.5), Truncate(s * inner1 + cy + 0.5), zr, 0);
            SetPair(volume, Truncate(c * inner2 + cx + 0.5), Truncate(s * inner2 + cy + 0.5), zr, 5);
          }
        }
      }
    }
  }
  return 0;
}

int32_t GenerateClockTicks(uint8_t* bytes, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  const Volume volume{bytes, sizeX, sizeY, int64_t{sizeX} * sizeY * sizeZ + 2};
  const float cx = static_cast<float>(sizeX / 2);
  const float cy = static_cast<float>(sizeY / 2);
  const int32_t zc = sizeZ / 2;

  for (int32_t t = 0; t < 60; ++t) {
    const bool quarter = t % 15 == 0;
    const bool fifth = t % 5 == 0;
    const float a = static_cast<float>(t * 3.1415926 / 30);
    for (int32_t k = 15; k <= sizeZ - 16; ++k) {
      const int32_t dz = std::abs(k - zc);
      // The quarter-hour ticks are wedges: wider at the low planes.
      const float h = quarter ? static_cast<float>((1.25 - (k - zc) * 0.125) / 104.0)
                              : static_cast<float>(1.0 / 208.0);
      // The angle difference is a float, its cosine and sine are taken in double.
      const float c0 = static_cast<float>(std::cos(static_cast<double>(a - h)));
      const float s0 = static_cast<float>(std::sin(static_cast<double>(a - h)));
      const float c1 = static_cast<float>(std::cos(static_cast<double>(a + h)));
      const float s1 = static_cast<float>(std::sin(static_cast<double>(a + h)));

      float r0 = 104.0f;
      float r1 = 107.0f;
      if (fifth) {
        r0 = 100.0f;
        r1 = 108.0f;
      }
      if (quarter) {
        r0 -= 6.0f;
        r1 += 1.0f;
      }
      const float mid = (r0 + r1) * 0.5f;

      for (float r = r0; r <= r1; r += 1.0f) {
        const int32_t offset = std::abs(Truncate(r - mid));
        int32_t v = 120 - 15 * offset - 3 * dz;
        if (quarter && r == r0) v = 100 - 15 * offset - 5 * dz;
        if (v < 0) v = 0;
        const int32_t x0 = RoundEven(r * c0 + cx);
        const int32_t y0 = RoundEven(r * s0 + cy);
        SetPair(volume, x0, y0, k, v);
        const int32_t x1 = RoundEven(r * c1 + cx);
        const int32_t y1 = RoundEven(r * s1 + cy);
        SetPair(volume, x1, y1, k, v);
        if (quarter) SetPair(volume, (x0 + x1) / 2, (y0 + y1) / 2, k, v);
      }

      if (quarter) {
        const float rr = r0 - 1.0f;
        int32_t w = 80 - 5 * std::abs(Truncate(rr - mid)) - 5 * dz;
        if (w < 0) w = 0;
        // The wedge's point is computed in single precision like the rest of the tick (all its
        // operands are floats); halving is exact, the sum with the centre rounds to float.
        SetPair(volume, RoundEven(rr * (c0 + c1) * 0.5f + cx), RoundEven(rr * (s0 + s1) * 0.5f + cy), k, w);
      }
    }
  }
  return 0;
}

int32_t GenerateMinuteHand(uint8_t* bytes, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  FillHand(Volume{bytes, sizeX, sizeY, int64_t{sizeX} * sizeY * sizeZ + 2}, 20, 29, MinuteHandRuns,
           std::size(MinuteHandRuns));
  return 0;
}

int32_t GenerateHourHand(uint8_t* bytes, int32_t sizeX, int32_t sizeY, int32_t sizeZ) {
  FillHand(Volume{bytes, sizeX, sizeY, int64_t{sizeX} * sizeY * sizeZ + 2}, 21, 28, HourHandRuns,
           std::size(HourHandRuns));
  return 0;
}
