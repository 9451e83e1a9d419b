// The start-up scene build and each of its steps, on the four 240 x 240 x 50 clock objects.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_viewer.h"
#include "geom/normal_directions.h"
#include "geom/view_state.h"
#include "scene/density_generators.h"
#include "scene/level_build.h"
#include "scene/normal_index_cache.h"
#include "scene/object_build.h"
#include "scene/startup_scene.h"
#include "scene/surface_normal.h"
#include "scene/voxel_image.h"
#include "scene/volume_smoothing.h"

namespace {

constexpr int32_t Side = 240;
constexpr int32_t Planes = 50;
constexpr size_t VolumeBytes = size_t{Side} * Side * Planes;

struct ObjectRecipe {
  DensityGenerator generator;
  int32_t threshold;
};
const ObjectRecipe Recipes[4] = {
    {GenerateClockCase, 44}, {GenerateClockTicks, 20}, {GenerateMinuteHand, 40}, {GenerateHourHand, 40}};

// The raw and the smoothed volume of each object, and its image in the memory file store.
struct SceneVolumes {
  SceneVolumes() {
    BuildDirectionTable(32);
    for (int i = 0; i < 4; ++i) {
      raw[i].assign(VolumeBytes + 2, 0);
      smoothed[i].assign(VolumeBytes + 2, 0);
      Recipes[i].generator(raw[i].data(), Side, Side, Planes);
      SmoothVolume(raw[i].data(), smoothed[i].data(), Side, Side, Planes);
      RequireBenchStep(
          WriteVoxelImage(ImageName(i).c_str(), "wb, type= memory", smoothed[i].data(), Side, Side, Planes) == VI_OK,
          "a scene volume could not be written");
    }
  }
  static std::string ImageName(int i) { return "bench-object-" + std::to_string(i) + ".img"; }
  std::vector<uint8_t> raw[4];
  std::vector<uint8_t> smoothed[4];
};

const SceneVolumes& Volumes() {
  static const SceneVolumes volumes;
  return volumes;
}

void FreeLists(VoxelSlice* slices, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    std::free(slices[k].voxels);
    slices[k].voxels = nullptr;
  }
}

// The floor: clearing and copying the bytes of the four volumes once, as any build must.
void SceneFloorClearAndCopyVolumes(benchmark::State& state) {
  std::vector<uint8_t> source(VolumeBytes, 1);
  std::vector<uint8_t> target(VolumeBytes);
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) {
      std::memset(target.data(), 0, VolumeBytes);
      benchmark::ClobberMemory();
      std::memcpy(target.data(), source.data(), VolumeBytes);
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(SceneFloorClearAndCopyVolumes)->Unit(benchmark::kMillisecond);

// Every iteration builds the scene as at start-up: an empty list, and the automatic ids
// continuing from the static objects, so that the targets' old members are released.
void BuildStartupScene(benchmark::State& state) {
  Volumes();
  const int32_t count = VoxelObjectCount;
  for (auto _ : state) {
    ::BuildStartupScene();
    state.PauseTiming();
    TheViewState.scene.count.store(0);
    VoxelObjectCount = count;
    state.ResumeTiming();
  }
}
BENCHMARK(BuildStartupScene)->Unit(benchmark::kMillisecond);

// One object's generator on a zero-filled volume; argument: object 0..3.
void SceneGenerate(benchmark::State& state) {
  std::vector<uint8_t> volume(VolumeBytes + 2);
  const DensityGenerator generator = Recipes[state.range(0)].generator;
  for (auto _ : state) {
    std::memset(volume.data(), 0, volume.size());
    generator(volume.data(), Side, Side, Planes);
    benchmark::DoNotOptimize(volume.data());
  }
}
BENCHMARK(SceneGenerate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Smoothing one object's raw volume; argument: object 0..3 (the cost hardly depends on it).
void SceneSmooth(benchmark::State& state) {
  const std::vector<uint8_t>& raw = Volumes().raw[state.range(0)];
  std::vector<uint8_t> output(VolumeBytes + 2);
  for (auto _ : state) {
    std::memset(output.data(), 0, output.size());
    SmoothVolume(raw.data(), output.data(), Side, Side, Planes);
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(SceneSmooth)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void SceneImageWrite(benchmark::State& state) {
  const std::vector<uint8_t>& volume = Volumes().smoothed[0];
  for (auto _ : state) {
    if (WriteVoxelImage("bench-write.img", "wb, type= memory", volume.data(), Side, Side, Planes) != VI_OK) {
      state.SkipWithError("the image could not be written");
      break;
    }
  }
}
BENCHMARK(SceneImageWrite)->Unit(benchmark::kMillisecond);

// One level of one object's build from its image; arguments: object 0..3, level 0 or 1.
void SceneLevelBuild(benchmark::State& state) {
  Volumes();
  const int object = static_cast<int>(state.range(0));
  const int32_t level = static_cast<int32_t>(state.range(1));
  std::vector<VoxelSlice> slices(Planes);
  const std::string name = SceneVolumes::ImageName(object);
  for (auto _ : state) {
    FILE* file = nullptr;
    VoxelImageLayout layout{};
    if (OpenVoxelImage(name.c_str(), &file, &layout) != VI_OK) {
      state.SkipWithError("image not readable");
      break;
    }
    LevelBuild build{};
    const bool built =
        StartLevelBuild(build, file, layout, Recipes[object].threshold) && BuildLevel(build, level, slices.data());
    EndLevelBuild(build);
    std::fclose(file);
    FreeLists(slices.data(), Planes);
    if (!built) {
      state.SkipWithError("the level could not be built");
      break;
    }
  }
}
BENCHMARK(SceneLevelBuild)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// ReadVoxelImage of the ring: both levels, bounds, object construction and release.
void SceneReadVoxelImage(benchmark::State& state) {
  Volumes();
  const std::string name = SceneVolumes::ImageName(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    VoxelObject* object = ReadVoxelImage(name.c_str(), 100, 0, Recipes[state.range(0)].threshold);
    benchmark::DoNotOptimize(object);
    delete object;
  }
}
BENCHMARK(SceneReadVoxelImage)->Arg(0)->Unit(benchmark::kMillisecond);

// The density gradients of every surface voxel of the start-up scene's full levels, in
// build order, and their outward normals.
struct SceneGradients {
  std::vector<DensityGradient> gradients;
  std::vector<Vec3> normals;
};

const SceneGradients& Gradients() {
  static const SceneGradients all = [] {
    SceneGradients result;
    const SceneVolumes& volumes = Volumes();
    const size_t planeSize = size_t{Side} * Side;
    for (int i = 0; i < 4; ++i) {
      VoxelObject* object = ReadVoxelImage(SceneVolumes::ImageName(i).c_str(), 100, 0, Recipes[i].threshold);
      const uint8_t* v = volumes.smoothed[i].data();
      for (int32_t k = 1; k + 1 < Planes; ++k) {
        const VoxelSlice& slice = object->fullSlices[k];
        for (int32_t j = 0; j < slice.count; ++j) {
          const DensityGradient gradient = GradientAt(v + planeSize * (k - 1), v + planeSize * k,
                                                      v + planeSize * (k + 1), Side, slice.voxels[j].x,
                                                      slice.voxels[j].y);
          result.gradients.push_back(gradient);
          result.normals.push_back(VecNegate(NormalFromGradient(gradient, 1.0f)));
        }
      }
      delete object;
    }
    return result;
  }();
  return all;
}

// The direction table's own quantisation, per call.
void DirectionIndex(benchmark::State& state) {
  const std::vector<Vec3>& normals = Gradients().normals;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(::DirectionIndex(normals[i]));
    if (++i == normals.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DirectionIndex);

// What the build pays per surface voxel for its normal index: the normal and DirectionIndex
// on the first meeting of a gradient, a cache look-up afterwards. The cache starts empty for
// every pass over the scene, as it does for every object.
void OutwardNormalIndexPerVoxel(benchmark::State& state) {
  const std::vector<DensityGradient>& gradients = Gradients().gradients;
  NormalIndexCache cache{};
  StartNormalIndexCache(cache);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OutwardNormalIndex(cache, gradients[i], 1.0f));
    if (++i == gradients.size()) {
      i = 0;
      state.PauseTiming();
      EndNormalIndexCache(cache);
      StartNormalIndexCache(cache);
      state.ResumeTiming();
    }
  }
  EndNormalIndexCache(cache);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(OutwardNormalIndexPerVoxel);

}  // namespace
