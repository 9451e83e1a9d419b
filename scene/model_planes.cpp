#include "scene/model_planes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/level_build.h"
#include "scene/model_scene.h"
#include "scene/plane_classification.h"
#include "scene/surface_normal.h"

namespace {

constexpr int32_t Ring = 4;  // planes held: the one read and the three classified from
constexpr int32_t QuarterStep = 4;
// A surface voxel whose gradient does not point out through an empty face neighbour (a plate
// one voxel thick has no gradient across it) takes the direction of its empty faces instead,
// given as a gradient of this size.
constexpr int32_t FaceGradient = 255;

// One plane of the sweep: the colour indices of the model around the piece (one voxel more
// on each side than the piece, for the smoothing), the 3 x 3 solid counts of the piece's
// plane, its smoothed densities and solid marks, and the same sampled at the quarter level.
struct Plane {
  uint8_t* raw;
  uint8_t* counts;
  uint8_t* smooth;
  uint8_t* marks;
  uint8_t* rowSolid;
  uint8_t* quarterSmooth;
  uint8_t* quarterMarks;
  uint8_t* quarterRowSolid;
  uint8_t* quarterColours;
  bool rawAny = false;     // holds a voxel
  bool countsAny = false;  // counts not all zero
  bool smoothAny = false;  // smooth not all zero
  bool derivedZero = true; // every buffer but raw and counts is all zero
};

struct Sweep {
  const ModelPlaneIndex& index;
  const ModelPieceBox& box;
  int32_t sizeX, sizeY, sizeZ;  // the object's
  int32_t rawX, rawY;           // sizeX + 2, sizeY + 2
  int32_t quarterX, quarterY;
  std::vector<uint8_t> room;
  Plane planes[Ring];
  Plane empty;                  // every buffer zero
  uint8_t* rowCounts;           // rawY rows of sizeX three-column counts
  uint8_t* surface;
  std::vector<int32_t> rowSurface;
  // The surface voxels of one row, between finding their gradients and their normal indices.
  std::vector<int32_t> pendingX;
  std::vector<DensityGradient> pendingGradients;
};

const Plane& PlaneAt(const Sweep& s, int32_t k) {
  if (k < 0 || k >= s.sizeZ) return s.empty;
  return s.planes[k % Ring];
}

bool SetUp(Sweep& s) {
  const size_t plane = static_cast<size_t>(s.sizeX) * s.sizeY;
  const size_t raw = static_cast<size_t>(s.rawX) * s.rawY;
  const size_t quarter = static_cast<size_t>(s.quarterX) * s.quarterY;
  const size_t perPlane = raw + 3 * plane + s.sizeY + 3 * quarter + s.quarterY + quarter;
  const size_t total = perPlane * (Ring + 1) + static_cast<size_t>(s.sizeX) * s.rawY + plane;
  s.room.assign(total, 0);
  uint8_t* next = s.room.data();
  auto take = [&next](size_t bytes) {
    uint8_t* taken = next;
    next += bytes;
    return taken;
  };
  for (int32_t i = 0; i <= Ring; ++i) {
    Plane& p = i < Ring ? s.planes[i] : s.empty;
    p.raw = take(raw);
    p.counts = take(plane);
    p.smooth = take(plane);
    p.marks = take(plane);
    p.rowSolid = take(static_cast<size_t>(s.sizeY));
    p.quarterSmooth = take(quarter);
    p.quarterMarks = take(quarter);
    p.quarterRowSolid = take(static_cast<size_t>(s.quarterY));
    p.quarterColours = take(quarter);
  }
  s.rowCounts = take(static_cast<size_t>(s.sizeX) * s.rawY);
  s.surface = take(plane);
  s.rowSurface.assign(static_cast<size_t>(s.sizeY), 0);
  s.pendingX.assign(static_cast<size_t>(s.sizeX), 0);
  s.pendingGradients.assign(static_cast<size_t>(s.sizeX), DensityGradient{});
  return true;
}

// Whether any of count bytes is not 0, eight at a time.
bool AnyNonZero(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, bytes + i, 8);
    if (eight != 0) return true;
  }
  for (; i < count; ++i)
    if (bytes[i] != 0) return true;
  return false;
}

// The raw rows of model plane z (model coordinates) from the grid's cells within the model's
// box, which the grid holds, copied row by row.
void ReadGridPlane(Sweep& s, Plane& p, int32_t z, int32_t left, int32_t bottom) {
  const int32_t firstX = std::max(left, s.index.minX), endX = std::min(left + s.rawX, s.index.maxX + 1);
  const int32_t firstY = std::max(bottom, s.index.minY), endY = std::min(bottom + s.rawY, s.index.maxY + 1);
  if (firstX >= endX) return;
  const size_t length = static_cast<size_t>(endX - firstX);
  const ModelGrid& grid = *s.index.grid;
  for (int32_t y = firstY; y < endY; ++y) {
    const uint8_t* from = grid.cells.get() +
                          ((int64_t{z} - grid.min[2]) * grid.size[1] + (y - grid.min[1])) * int64_t{grid.size[0]} +
                          (firstX - grid.min[0]);
    uint8_t* to = p.raw + static_cast<size_t>(y - bottom) * s.rawX + (firstX - left);
    std::memcpy(to, from, length);
    p.rawAny = p.rawAny || AnyNonZero(to, length);
  }
}

// Local plane k holds model plane k - 1; the raw columns start one before the piece's own.
void ReadRaw(Sweep& s, Plane& p, int32_t k) {
  const int32_t z = k - 1;
  const bool inBox = z >= 0 && z < s.index.depth;
  // Planes without voxels are the most of a sparse scene's box: an empty slot stays as it is.
  // A grid's plane within the box is copied over the same rows and columns every time (the
  // piece's within the model's box), so what the last one left is overwritten whole.
  if (p.rawAny && !(s.index.grid && inBox)) std::memset(p.raw, 0, static_cast<size_t>(s.rawX) * s.rawY);
  p.rawAny = false;
  if (!inBox) return;
  const int32_t left = s.index.minX + s.box.x0 - ModelPieceBorder - 1;
  const int32_t bottom = s.index.minY + s.box.y0 - ModelPieceBorder - 1;
  if (s.index.grid) {
    ReadGridPlane(s, p, s.index.minZ + z, left, bottom);
    return;
  }
  for (int64_t i = s.index.planeStart[z]; i < s.index.planeStart[z + 1]; ++i) {
    const ModelVoxel& v = s.index.voxels[s.index.order ? s.index.order[i] : i];
    const int32_t x = v.x - left;
    const int32_t y = v.y - bottom;
    if (x < 0 || x >= s.rawX || y < 0 || y >= s.rawY) continue;
    p.raw[static_cast<size_t>(y) * s.rawX + x] = v.colourIndex;
    p.rawAny = true;
  }
}

// counts[x, y] = solid voxels among raw columns x .. x + 2 and rows y .. y + 2.
void CountSolid(Sweep& s, Plane& p) {
  p.countsAny = p.rawAny;
  if (!p.rawAny) return;
  for (int32_t y = 0; y < s.rawY; ++y) {
    const uint8_t* r = p.raw + static_cast<size_t>(y) * s.rawX;
    uint8_t* c = s.rowCounts + static_cast<size_t>(y) * s.sizeX;
    for (int32_t x = 0; x < s.sizeX; ++x) c[x] = (r[x] != 0) + (r[x + 1] != 0) + (r[x + 2] != 0);
  }
  for (int32_t y = 0; y < s.sizeY; ++y) {
    const uint8_t* a = s.rowCounts + static_cast<size_t>(y) * s.sizeX;
    const uint8_t* b = a + s.sizeX;
    const uint8_t* c = b + s.sizeX;
    uint8_t* out = p.counts + static_cast<size_t>(y) * s.sizeX;
    for (int32_t x = 0; x < s.sizeX; ++x) out[x] = static_cast<uint8_t>(a[x] + b[x] + c[x]);
  }
}

// The clock's filter on the solid (255 inside, 0 outside): the 27 neighbours and the centre
// three times more, over 30; (n + 3c) 255 / 30 is exactly (n + 3c) 17 / 2, at most 255, and
// with s = n + 3c (at most 30) that is 8 s + s / 2, which stays within a byte throughout.
void SmoothAndMark(Sweep& s, Plane& p, int32_t k) {
  const Plane& below = PlaneAt(s, k - 1);
  const Plane& above = k + 1 < s.sizeZ ? s.planes[(k + 1) % Ring] : s.empty;
  p.smoothAny = below.countsAny || p.countsAny || above.countsAny;
  if (!p.rawAny && !p.smoothAny) {
    if (!p.derivedZero) {
      const size_t plane = static_cast<size_t>(s.sizeX) * s.sizeY;
      const size_t quarter = static_cast<size_t>(s.quarterX) * s.quarterY;
      std::memset(p.smooth, 0, plane);
      std::memset(p.marks, 0, plane);
      std::memset(p.rowSolid, 0, static_cast<size_t>(s.sizeY));
      std::memset(p.quarterSmooth, 0, quarter);
      std::memset(p.quarterMarks, 0, quarter);
      std::memset(p.quarterRowSolid, 0, static_cast<size_t>(s.quarterY));
      std::memset(p.quarterColours, 0, quarter);
      p.derivedZero = true;
    }
    return;
  }
  p.derivedZero = false;
  for (int32_t y = 0; y < s.sizeY; ++y) {
    const size_t row = static_cast<size_t>(y) * s.sizeX;
    const uint8_t* centre = p.raw + static_cast<size_t>(y + 1) * s.rawX + 1;
    uint8_t* marks = p.marks + row;
    uint8_t any = 0;
    for (int32_t x = 0; x < s.sizeX; ++x) {
      marks[x] = centre[x] != 0;
      any |= marks[x];
    }
    p.rowSolid[y] = any;
    if (!p.smoothAny) continue;
    // A plane without voxels kept the counts of an older one.
    const uint8_t* a = (below.countsAny ? below.counts : s.empty.counts) + row;
    const uint8_t* b = (p.countsAny ? p.counts : s.empty.counts) + row;
    const uint8_t* c = (above.countsAny ? above.counts : s.empty.counts) + row;
    uint8_t* out = p.smooth + row;
    for (int32_t x = 0; x < s.sizeX; ++x) {
      const uint8_t sum = static_cast<uint8_t>(a[x] + b[x] + c[x] + 3 * marks[x]);
      out[x] = static_cast<uint8_t>(sum * 8 + sum / 2);
    }
  }
  if (!p.smoothAny) std::memset(p.smooth, 0, static_cast<size_t>(s.sizeX) * s.sizeY);
  for (int32_t y = 0; y < s.quarterY; ++y) {
    uint8_t any = 0;
    for (int32_t x = 0; x < s.quarterX; ++x) {
      const size_t from = static_cast<size_t>(QuarterStep * y) * s.sizeX + QuarterStep * x;
      const size_t to = static_cast<size_t>(y) * s.quarterX + x;
      p.quarterSmooth[to] = p.smooth[from];
      p.quarterMarks[to] = p.marks[from];
      p.quarterColours[to] =
          p.raw[static_cast<size_t>(QuarterStep * y + 1) * s.rawX + QuarterStep * x + 1];
      any |= p.quarterMarks[to];
    }
    p.quarterRowSolid[y] = any;
  }
}

// The gradient whose outward direction the voxel takes: its density gradient when that
// points out through its empty faces, else the direction of those faces. A part one voxel
// thin has no gradient across it and would be seen edge-on from both sides; its voxels face
// the front (-y), the top (+z) or the left across the thin axis, the sides that the first
// views show, so that it shows from there.
DensityGradient SurfaceGradient(DensityGradient g, const uint8_t* previous, const uint8_t* current,
                                const uint8_t* next, size_t i, int32_t row) {
  const int32_t left = !current[i - 1], right = !current[i + 1];
  const int32_t front = !current[i - row], back = !current[i + row];
  const int32_t below = !previous[i], above = !next[i];
  const bool thin = (left && right) || (front && back) || (below && above);
  const int32_t fx = left && right ? -1 : right - left;
  const int32_t fy = front && back ? -1 : back - front;
  const int32_t fz = below && above ? 1 : above - below;
  const int64_t outward = -(int64_t{g.dx} * fx + int64_t{g.dy} * fy + int64_t{g.dz} * fz);
  if (!thin && outward > 0) return g;
  if (fx == 0 && fy == 0 && fz == 0) return g;
  return DensityGradient{-fx * FaceGradient, -fy * FaceGradient, -fz * FaceGradient};
}

// The level's view of three planes.
struct LevelPlanes {
  const uint8_t* marks[3];
  const uint8_t* smooth[3];
  const uint8_t* rowSolid;
  const uint8_t* colours;  // colour index of voxel (x, y) at colourStart + y colourPitch + x
  size_t colourPitch;
  size_t colourStart;
  int32_t sizeX, sizeY, scale;
  float zScale;
  // The voxels the piece owns, in the level's columns and rows: first <= x < end.
  int32_t firstX, endX, firstY, endY;
};

bool ListLevel(Sweep& s, const LevelPlanes& l, NormalIndexCache& normals, VoxelSlice& slice) {
  const int32_t n = FindSurfaceVoxels(l.marks[0], l.marks[1], l.marks[2], l.rowSolid, l.sizeX,
                                      l.sizeY, s.surface, s.rowSurface.data());
  if (n == 0) return true;
  // The border's voxels belong to the neighbouring piece: the list may come out shorter.
  slice.voxels = static_cast<SurfaceVoxel*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(SurfaceVoxel)));
  if (!slice.voxels) return false;
  int32_t listed = 0;
  SurfaceVoxel* const list = slice.voxels;
  const uint8_t* const surface = s.surface;
  const int32_t* const rowSurface = s.rowSurface.data();
  const uint8_t* const colourIds = s.index.colourIds;
  int32_t* const pendingX = s.pendingX.data();
  DensityGradient* const pendingGradients = s.pendingGradients.data();
  const int32_t firstX = std::max(1, l.firstX), endX = std::min(l.sizeX - 1, l.endX);
  const int32_t endY = std::min(l.sizeY - 1, l.endY);
  for (int32_t y = std::max(1, l.firstY); y < endY; ++y) {
    if (rowSurface[y] == 0) continue;
    const size_t row = static_cast<size_t>(y) * l.sizeX;
    int32_t pending = 0;
    for (int32_t x = firstX; x < endX; ++x) {
      const size_t i = row + x;
      // Surface voxels are few in a row: eight cells that hold none are one look.
      if (x + 8 <= endX) {
        uint64_t eight;
        std::memcpy(&eight, surface + i, 8);
        if (eight == 0) {
          x += 7;
          continue;
        }
      }
      if (!surface[i]) continue;
      const DensityGradient g = SurfaceGradient(
          GradientAt(l.smooth[0], l.smooth[1], l.smooth[2], l.sizeX, x, y), l.marks[0],
          l.marks[1], l.marks[2], i, l.sizeX);
      if (!normals.passedBy) PrefetchNormalIndex(normals, g, l.zScale);
      pendingX[pending] = x;
      pendingGradients[pending++] = g;
    }
    // The row's cache slots were fetched while its gradients were found: the lookups come
    // after, so that each does not wait for memory in turn.
    const uint8_t* const colours = l.colours + l.colourStart + static_cast<size_t>(y) * l.colourPitch;
    for (int32_t j = 0; j < pending; ++j) {
      const int32_t x = pendingX[j];
      list[listed++] = SurfaceVoxel{static_cast<int16_t>(x * l.scale), static_cast<int16_t>(y * l.scale),
                                    static_cast<int16_t>(OutwardNormalIndex(normals, pendingGradients[j], l.zScale)),
                                    static_cast<int16_t>(colourIds[colours[x]])};
    }
  }
  slice.count = listed;
  if (listed == 0) {
    std::free(slice.voxels);
    slice.voxels = nullptr;
  }
  return true;
}

bool ClassifyPlane(Sweep& s, int32_t k, NormalIndexCache& normals, VoxelObject& object) {
  const Plane& previous = PlaneAt(s, k - 1);
  const Plane& current = PlaneAt(s, k);
  const Plane& next = PlaneAt(s, k + 1);
  if (!current.rawAny) return true;
  const LevelPlanes full{{previous.marks, current.marks, next.marks},
                         {previous.smooth, current.smooth, next.smooth},
                         current.rowSolid,
                         current.raw,
                         static_cast<size_t>(s.rawX),
                         static_cast<size_t>(s.rawX) + 1,
                         s.sizeX,
                         s.sizeY,
                         1,
                         1.0f,
                         ModelPieceBorder,
                         ModelPieceBorder + s.box.ownedX,
                         ModelPieceBorder,
                         ModelPieceBorder + s.box.ownedY};
  if (!ListLevel(s, full, normals, object.fullSlices[k])) return false;
  const LevelPlanes quarter{{previous.quarterMarks, current.quarterMarks, next.quarterMarks},
                            {previous.quarterSmooth, current.quarterSmooth, next.quarterSmooth},
                            current.quarterRowSolid,
                            current.quarterColours,
                            static_cast<size_t>(s.quarterX),
                            0,
                            s.quarterX,
                            s.quarterY,
                            QuarterStep,
                            0.25f,
                            ModelPieceBorder / QuarterStep,
                            (ModelPieceBorder + s.box.ownedX + QuarterStep - 1) / QuarterStep,
                            ModelPieceBorder / QuarterStep,
                            (ModelPieceBorder + s.box.ownedY + QuarterStep - 1) / QuarterStep};
  return ListLevel(s, quarter, normals, object.quarterSlices[k]);
}

}  // namespace

bool SweepModelPiece(const ModelPlaneIndex& index, const ModelPieceBox& box, VoxelObject& object,
                     NormalIndexCache& normals) {
  Sweep s{index, box, object.sizeX, object.sizeY, object.sizeZ, object.sizeX + 2,
          object.sizeY + 2, object.sizeX / QuarterStep, object.sizeY / QuarterStep, {}, {}, {},
          nullptr, nullptr, {}, {}, {}};
  for (int32_t k = 0; k < s.sizeZ; ++k) {
    ResetSlice(object.fullSlices[k], k);
    ResetSlice(object.quarterSlices[k], k);
  }
  if (!SetUp(s)) return false;
  // Plane t is read; t - 1 can then be smoothed (it needs the counts of t), and t - 2
  // classified (it needs the smoothed planes on both sides).
  for (int32_t t = 0; t <= s.sizeZ + 1; ++t) {
    if (t < s.sizeZ) {
      Plane& p = s.planes[t % Ring];
      ReadRaw(s, p, t);
      CountSolid(s, p);
    }
    if (t >= 1 && t - 1 < s.sizeZ) SmoothAndMark(s, s.planes[(t - 1) % Ring], t - 1);
    if (t >= 2 && !ClassifyPlane(s, t - 2, normals, object)) return false;
  }
  return true;
}
