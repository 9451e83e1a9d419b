// Model benchmarks, on .vox files written here: LoadModel/NAME reads a file and makes it into
// the pieces ready to render; RenderPass/modelNAME/1920x1080/... draws it fitted as the viewer
// opens it, with full detail and new shade tables, and RenderPass/reshade/modelNAME/... only
// recomputes the tables (one per colour in use) and converts. Read them beside BuildStartupScene and
// Floor/1920x1080 of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

#include "bench/bench_viewer.h"
#include "geom/matrix.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/pass/pass_workers.h"
#include "render/pass/render_pass.h"
#include "scene/model_display.h"
#include "scene/model_scene.h"
#include "scene/vox_writer.h"
#include "scene/voxel_model.h"
#include "shell/redraw_requests.h"

namespace {

// A solid ball 256 voxels across, in one colour.
VoxWriterModel Sphere() {
  VoxWriterModel model;
  model.size = {256, 256, 256};
  for (int z = 0; z < 256; ++z)
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        const double dx = x - 127.5, dy = y - 127.5, dz = z - 127.5;
        if (dx * dx + dy * dy + dz * dz <= 128.0 * 128.0) {
          model.voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), 1});
        }
      }
  return model;
}

// Rolling ground 256 x 256, up to 64 high, its colour changing with the height and the place:
// some two hundred colours.
VoxWriterModel Terrain() {
  VoxWriterModel model;
  model.size = {256, 256, 64};
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const double h = 32.0 + 14.0 * std::sin(x / 19.0) * std::cos(y / 23.0) +
                       10.0 * std::sin((x + 2 * y) / 41.0);
      const int top = std::min(63, std::max(1, static_cast<int>(h)));
      for (int z = 0; z < top; ++z) {
        const int colour = 1 + (z * 3 + x / 32 * 8 + y / 32) % 254;
        model.voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(colour)});
      }
    }
  return model;
}

// A cube 64 a side with a hollow and one colour per eighth.
VoxWriterModel Cube() {
  VoxWriterModel model;
  model.size = {64, 64, 64};
  for (int z = 0; z < 64; ++z)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool hollow = x > 16 && x < 48 && y > 16 && y < 48 && z > 16;
        if (hollow) continue;
        const int colour = 1 + (x / 32) + 2 * (y / 32) + 4 * (z / 32);
        model.voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(colour)});
      }
  return model;
}

// The folder of this process's model files, removed when the program ends.
struct ModelFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("quorb-bench-" + std::to_string(getpid()));
  ~ModelFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// The file of the model, written once.
const std::string& ModelFile(const std::string& name) {
  static std::mutex lock;
  static ModelFolder folder;
  static std::map<std::string, std::string> written;
  std::lock_guard<std::mutex> guard(lock);
  auto found = written.find(name);
  if (found != written.end()) return found->second;
  const std::filesystem::path& dir = folder.path;
  std::filesystem::create_directories(dir);
  VoxWriterScene scene;
  scene.models.push_back(name == "sphere256" ? Sphere() : name == "terrain256x256x64" ? Terrain() : Cube());
  scene.hasPalette = true;
  for (int i = 1; i < 256; ++i) {
    scene.palette[i] = static_cast<uint32_t>((i * 97 % 256) << 16 | (i * 57 % 256) << 8 | (i * 31 % 256));
  }
  const std::string path = (dir / (name + ".vox")).string();
  if (!WriteVoxFile(path, scene)) std::abort();
  return written[name] = path;
}

bool Load(const std::string& path, ModelScene* scene) {
  VoxelModel model;
  std::string reason;
  return ReadModelFile(path, ModelReadOptions{}, model, reason) &&
         BuildModelScene(model, scene, &reason);
}

void LoadModelBench(benchmark::State& state, std::string name) {
  const std::string& path = ModelFile(name);
  int64_t voxels = 0;
  for (auto _ : state) {
    ModelScene scene;
    if (!Load(path, &scene)) {
      state.SkipWithError("the model could not be loaded");
      break;
    }
    voxels = scene.surfaceVoxels;
    state.PauseTiming();
    ReleaseModelScene(&scene);
    state.ResumeTiming();
  }
  state.counters["surfaceVoxels"] = static_cast<double>(voxels);
}

// The model fitted at the start-up angles as the viewer opens it, and full passes (or, with
// reshadeOnly, passes that only recompute the shade tables of the model's colours and convert,
// as a change of the light does).
void ModelPassBench(benchmark::State& state, std::string name, int threads, bool reshadeOnly) {
  StartBenchViewer();
  SetRenderThreads(threads);
  static ModelScene scene;
  static std::string shown;
  if (shown != name) {
    ShowClockScene();
    ReleaseModelScene(&scene);
    shown.clear();
    if (!Load(ModelFile(name), &scene)) {
      state.SkipWithError("the model could not be loaded");
      return;
    }
    ShowModelScene(scene);
    shown = name;
  }
  constexpr LONG Width = 1920, Height = 1080;
  BenchWindow& w = BenchWindowOfSize(Width, Height);
  SetRenderWindowPS(BenchRenderer(), w.ps);
  SetupColourMode(w.ps);
  const RECTL rect = BenchWindowRect(w);
  const float angles[3] = {15.0f, -15.0f, 0.0f};
  ComposeViewAtZoom(rect, angles, static_cast<float>(2.0 / 3.0 * Height / scene.extent));
  {
    std::lock_guard<std::mutex> guard(ViewLock());
    TheViewState.viewMatrix = TheViewState.requestedMatrix;
  }
  RedrawFlags.store(0);
  BenchPass(rect, RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL, false);
  const uint32_t flags = reshadeOnly ? RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER
                                     : RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL;
  for (auto _ : state) benchmark::DoNotOptimize(BenchPass(rect, flags, false));
  state.counters["surfaceVoxels"] = static_cast<double>(scene.surfaceVoxels);
}

const bool registered = [] {
  for (const char* name : {"sphere256", "terrain256x256x64", "cube64"}) {
    benchmark::RegisterBenchmark(("LoadModel/" + std::string(name)).c_str(), LoadModelBench, name)
        ->Unit(benchmark::kMillisecond);
    for (int threads : {1, 4}) {
      const std::string suffix = threads == 1 ? "" : "/threads" + std::to_string(threads);
      benchmark::RegisterBenchmark(
          ("RenderPass/model" + std::string(name) + "/1920x1080" + suffix).c_str(),
          ModelPassBench, name, threads, false)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(
        ("RenderPass/reshade/model" + std::string(name) + "/1920x1080").c_str(), ModelPassBench,
        name, 1, true)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
