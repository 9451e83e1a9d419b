#include "scene/level_build.h"

#include <cstdlib>
#include <cstring>

#include "geom/normal_directions.h"
#include "platform/win/win.h"
#include "scene/plane_classification.h"
#include "scene/surface_normal.h"
#include "shell/status_line.h"

namespace {

constexpr int BuildStatusField = 3;
constexpr ULONG ProgressInterval = 200;  // milliseconds between two progress texts

// One plane of the level: its densities (a slot of planeBytes, the read target), its solid
// marks and which of its rows hold a solid voxel.
struct PlaneSlot {
  uint8_t* densities;
  uint8_t* marks;
  uint8_t* rowSolid;
};

// The level's plane geometry.
struct Level {
  int32_t sizeX;
  int32_t sizeY;
  int64_t planeSize;
  float zScale;    // plane spacing relative to rows
  int32_t scale;   // full-level units per voxel
};

// Reads the next plane of the image into the slot and marks it; the quarter level keeps
// every fourth voxel of every fourth row, packed in place in ascending order (a kept voxel
// never lies after the one it comes from).
bool ReadPlane(LevelBuild& build, const Level& level, PlaneSlot& slot) {
  const VoxelImageLayout& layout = build.layout;
  const size_t bytes = static_cast<size_t>(layout.planeBytes);
  if (std::fread(slot.densities, 1, bytes, build.file) != bytes) return false;
  if (level.scale == 4) {
    for (int32_t y = 0; y < level.sizeY; ++y) {
      const uint8_t* from = slot.densities + int64_t{4 * y} * layout.sizeX;
      uint8_t* to = slot.densities + int64_t{y} * level.sizeX;
      for (int32_t x = 0; x < level.sizeX; ++x) to[x] = from[4 * x];
    }
  }
  MarkSolid(slot.densities, level.sizeX, level.sizeY, build.threshold, slot.marks, slot.rowSolid);
  return true;
}

void ClearPlane(const Level& level, PlaneSlot& slot) {
  std::memset(slot.densities, 0, static_cast<size_t>(level.planeSize));
  std::memset(slot.marks, 0, static_cast<size_t>(level.planeSize));
  std::memset(slot.rowSolid, 0, static_cast<size_t>(level.sizeY));
}

void ReportProgress(LevelBuild& build) {
  const ULONG now = WinGetCurrentTime(nullptr);
  if (now - build.lastReport <= ProgressInterval) return;
  char text[48];
  std::snprintf(text, sizeof(text), "Voxels=%i %i", build.totals[0], build.totals[1]);
  SetStatusText(nullptr, text, BuildStatusField);
  build.lastReport = now;
  build.reported = true;
}

// Lists the flagged surface voxels of the current plane in row order, each with the normal
// index of its outward normal.
void ListPlane(LevelBuild& build, const Level& level, const PlaneSlot& previous, const PlaneSlot& current,
               const PlaneSlot& next, const uint8_t* surface, const int32_t* rowSurface, SurfaceVoxel* voxels) {
  int32_t n = 0;
  for (int32_t y = 1; y <= level.sizeY - 2; ++y) {
    int32_t left = rowSurface[y];
    const uint8_t* flags = surface + int64_t{y} * level.sizeX;
    const int32_t end = level.sizeX - 1;
    for (int32_t x = 1; left > 0 && x < end;) {
      // Most of a row is not surface: skip eight flags at a time.
      if (x + 8 <= end) {
        uint64_t eight;
        std::memcpy(&eight, flags + x, 8);
        if (eight == 0) {
          x += 8;
          continue;
        }
      }
      if (flags[x] != 0) {
        const DensityGradient gradient =
            GradientAt(previous.densities, current.densities, next.densities, level.sizeX, x, y);
        voxels[n++] = SurfaceVoxel{static_cast<int16_t>(x * level.scale), static_cast<int16_t>(y * level.scale),
                                   static_cast<int16_t>(OutwardNormalIndex(build.normals, gradient, level.zScale)),
                                   0};
        --left;
      }
      ++x;
    }
  }
}

}  // namespace

// The work block: the per-row surface counts first (so that they are aligned), then three
// sets of row flags, three density slots of a full plane each, three planes of marks and the
// surface flags.
size_t WorkBytes(const VoxelImageLayout& layout) {
  return static_cast<size_t>(layout.sizeY) * sizeof(int32_t) +
         static_cast<size_t>(3 * int64_t{layout.sizeY} + 7 * layout.planeBytes);
}

void ResetSlice(VoxelSlice& slice, int32_t plane) {
  slice.count = 0;
  slice.plane = plane;
  slice.planeAgain = plane;
  slice.reservedA = 0.0f;
  slice.reservedB = 0.0f;
  slice.planeZ = static_cast<float>(plane);
  slice.voxels = nullptr;
}

bool StartLevelBuild(LevelBuild& build, FILE* file, const VoxelImageLayout& layout, int32_t threshold) {
  build.file = file;
  build.layout = layout;
  build.threshold = threshold;
  build.work = static_cast<uint8_t*>(std::malloc(WorkBytes(layout)));
  build.totals[0] = 0;
  build.totals[1] = 0;
  build.lastReport = WinGetCurrentTime(nullptr);
  build.reported = false;
  const bool cached = StartNormalIndexCache(build.normals);
  if (build.work != nullptr && cached) return true;
  EndLevelBuild(build);
  return false;
}

void EndLevelBuild(LevelBuild& build) {
  std::free(build.work);
  build.work = nullptr;
  EndNormalIndexCache(build.normals);
}

bool BuildLevel(LevelBuild& build, int32_t levelIndex, VoxelSlice* slices) {
  const VoxelImageLayout& layout = build.layout;
  const int32_t scale = levelIndex == 0 ? 1 : 4;
  const Level level{layout.sizeX / scale, layout.sizeY / scale,
                    int64_t{layout.sizeX / scale} * (layout.sizeY / scale), levelIndex == 0 ? 1.0f : 0.25f, scale};
  const int64_t planeBytes = layout.planeBytes;
  const int64_t rows = layout.sizeY;
  int32_t* rowSurface = reinterpret_cast<int32_t*>(build.work);
  uint8_t* rowSolid = build.work + rows * int64_t{sizeof(int32_t)};
  uint8_t* densities = rowSolid + 3 * rows;
  uint8_t* marks = densities + 3 * planeBytes;
  uint8_t* surface = marks + 3 * planeBytes;
  PlaneSlot previous{densities, marks, rowSolid};
  PlaneSlot current{densities + planeBytes, marks + planeBytes, rowSolid + rows};
  PlaneSlot next{densities + 2 * planeBytes, marks + 2 * planeBytes, rowSolid + 2 * rows};
  // Before the first plane and after the last there is nothing, whatever the threshold: the
  // cleared planes get no marks, not even at threshold 0, where marking their zero densities
  // would make the last plane's outer face vanish while the first plane's stays.
  ClearPlane(level, previous);

  if (std::fseek(build.file, static_cast<long>(layout.dataOffset), SEEK_SET) != 0) return false;
  if (!ReadPlane(build, level, current)) return false;

  for (int32_t k = 0; k < layout.sizeZ; ++k) {
    if (k == layout.sizeZ - 1) {
      ClearPlane(level, next);
    } else if (!ReadPlane(build, level, next)) {
      return false;
    }

    const int32_t n = FindSurfaceVoxels(previous.marks, current.marks, next.marks, current.rowSolid, level.sizeX,
                                        level.sizeY, surface, rowSurface);
    VoxelSlice& slice = slices[k];
    ResetSlice(slice, k);
    if (n > 0) {
      // Room for one entry more than listed; the spare entry is cleared.
      slice.voxels = static_cast<SurfaceVoxel*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(SurfaceVoxel)));
      if (slice.voxels == nullptr) return false;
      slice.count = n;
      ListPlane(build, level, previous, current, next, surface, rowSurface, slice.voxels);
    }
    build.totals[levelIndex] += n;

    // The planes move down by one: the oldest slot takes the next plane.
    const PlaneSlot oldest = previous;
    previous = current;
    current = next;
    next = oldest;
    ReportProgress(build);
  }
  return true;
}
