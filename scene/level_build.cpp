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

// Reads the next plane of the image into slot; the quarter level keeps every fourth voxel of
// every fourth row, packed in place in ascending order (the kept voxel never lies after the
// one it comes from).
bool ReadPlane(LevelBuild& build, int32_t level, uint8_t* slot) {
  const VoxelImageLayout& layout = build.layout;
  const size_t bytes = static_cast<size_t>(layout.planeBytes);
  if (std::fread(slot, 1, bytes, build.file) != bytes) return false;
  if (level == 1) {
    const int32_t sizeX = layout.sizeX / 4;
    const int32_t sizeY = layout.sizeY / 4;
    for (int32_t y = 0; y < sizeY; ++y)
      for (int32_t x = 0; x < sizeX; ++x) slot[y * sizeX + x] = slot[int64_t{4 * y} * layout.sizeX + 4 * x];
  }
  return true;
}

void MarkPlane(const LevelBuild& build, const uint8_t* densities, uint8_t* marks, int64_t planeSize) {
  for (int64_t i = 0; i < planeSize; ++i) marks[i] = build.inside[densities[i]];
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

// Lists the surface voxels of the classified current plane, with the outward normal index.
void ListPlane(const LevelBuild& build, int32_t sizeX, int32_t sizeY, float zScale, int32_t scale,
               SurfaceVoxel* voxels) {
  const int64_t planeSize = int64_t{sizeX} * sizeY;
  const uint8_t* marks = build.marks + planeSize;
  const uint8_t* densities = build.densities + planeSize;
  int32_t n = 0;
  for (int32_t y = 1; y <= sizeY - 2; ++y) {
    for (int32_t x = 1; x <= sizeX - 2; ++x) {
      if (marks[y * sizeX + x] < 2) continue;
      Vec3 normal;
      SurfaceNormal(densities, sizeX, sizeY, x, y, zScale, &normal);
      // The gradient points into the object; the surface normal points out of it.
      const Vec3 outward = VecNegate(normal);
      voxels[n++] = SurfaceVoxel{static_cast<int16_t>(x * scale), static_cast<int16_t>(y * scale),
                                 static_cast<int16_t>(DirectionIndex(outward)), 0};
    }
  }
}

}  // namespace

bool StartLevelBuild(LevelBuild& build, FILE* file, const VoxelImageLayout& layout, int32_t threshold) {
  build.file = file;
  build.layout = layout;
  // Thresholds outside 0..255 need no special case: below 0 every density is solid, above
  // 255 none is.
  for (int32_t v = 0; v < 256; ++v) build.inside[v] = v >= threshold ? 1 : 0;
  const size_t bufferBytes = static_cast<size_t>(3 * layout.planeBytes + 2);
  build.densities = static_cast<uint8_t*>(std::malloc(bufferBytes));
  build.marks = static_cast<uint8_t*>(std::malloc(bufferBytes));
  build.totals[0] = 0;
  build.totals[1] = 0;
  build.lastReport = WinGetCurrentTime(nullptr);
  build.reported = false;
  if (build.densities == nullptr || build.marks == nullptr) {
    EndLevelBuild(build);
    return false;
  }
  return true;
}

void EndLevelBuild(LevelBuild& build) {
  std::free(build.densities);
  std::free(build.marks);
  build.densities = nullptr;
  build.marks = nullptr;
}

bool BuildLevel(LevelBuild& build, int32_t level, VoxelSlice* slices) {
  const VoxelImageLayout& layout = build.layout;
  const int32_t sizeX = level == 0 ? layout.sizeX : layout.sizeX / 4;
  const int32_t sizeY = level == 0 ? layout.sizeY : layout.sizeY / 4;
  const float zScale = level == 0 ? 1.0f : 0.25f;
  const int32_t scale = level == 0 ? 1 : 4;
  const int64_t planeSize = int64_t{sizeX} * sizeY;
  const size_t bufferBytes = static_cast<size_t>(3 * layout.planeBytes + 2);
  std::memset(build.densities, 0, bufferBytes);
  std::memset(build.marks, 0, bufferBytes);

  if (std::fseek(build.file, static_cast<long>(layout.dataOffset), SEEK_SET) != 0) return false;
  if (!ReadPlane(build, level, build.densities + planeSize)) return false;
  MarkPlane(build, build.densities + planeSize, build.marks + planeSize, planeSize);

  for (int32_t k = 0; k < layout.sizeZ; ++k) {
    uint8_t* nextDensities = build.densities + 2 * planeSize;
    uint8_t* nextMarks = build.marks + 2 * planeSize;
    if (k == layout.sizeZ - 1) {
      // Beyond the last plane there is nothing, whatever the threshold.
      std::memset(nextDensities, 0, static_cast<size_t>(planeSize));
      std::memset(nextMarks, 0, static_cast<size_t>(planeSize));
    } else {
      if (!ReadPlane(build, level, nextDensities)) return false;
      MarkPlane(build, nextDensities, nextMarks, planeSize);
    }

    const int32_t n = ClassifyPlane(build.marks, sizeX, sizeY);
    VoxelSlice& slice = slices[k];
    slice.count = 0;
    slice.plane = k;
    slice.planeAgain = k;
    slice.reservedA = 0.0f;
    slice.reservedB = 0.0f;
    slice.planeZ = static_cast<float>(k);
    slice.voxels = nullptr;
    if (n > 0) {
      // Room for one entry more than listed; the spare entry is cleared.
      slice.voxels = static_cast<SurfaceVoxel*>(std::calloc(static_cast<size_t>(n) + 1, sizeof(SurfaceVoxel)));
      if (slice.voxels == nullptr) return false;
      slice.count = n;
      ListPlane(build, sizeX, sizeY, zScale, scale, slice.voxels);
    }
    build.totals[level] += n;

    std::memmove(build.densities, build.densities + planeSize, static_cast<size_t>(2 * planeSize));
    std::memmove(build.marks, build.marks + planeSize, static_cast<size_t>(2 * planeSize));
    ReportProgress(build);
  }
  return true;
}
