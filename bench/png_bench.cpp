// PngWrite/clock1920x1080/zoomZ/levelN: writing the clock of the start-up view at 1920 x 1080
// and zoom Z as quorb-snapshot writes its files, at deflate level N; the counter bytes is the
// file's size. Read the levels
// side by side to choose the one quorb-snapshot uses.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_viewer.h"
#include "platform/gpi/pixel_surface.h"
#include "platform/win/win.h"
#include "png/png_writer.h"

namespace {

// The clock as the start-up view shows it in a window of that size at the zoom, top row first.
const std::vector<uint32_t>& ClockPicture(LONG width, LONG height, float zoom) {
  static std::map<float, std::vector<uint32_t>> made;
  if (auto found = made.find(zoom); found != made.end()) return found->second;
  return made[zoom] = [&] {
    ShowStartupView(width, height, zoom);
    // The window's pixels, as quorb-snapshot reads them.
    const std::shared_ptr<PixelSurface> surface =
        WinQueryWindowSurface(BenchWindowOfSize(width, height).window);
    RequireBenchStep(surface && surface->width() >= width && surface->height() >= height,
                     "reading the picture");
    std::lock_guard<std::mutex> guard(surface->mutex());
    std::vector<uint32_t> topFirst;
    topFirst.reserve(static_cast<size_t>(width) * height);
    for (int32_t y = height - 1; y >= 0; --y) {
      const uint32_t* row = surface->row(y);
      topFirst.insert(topFirst.end(), row, row + width);
    }
    return topFirst;
  }();
}

void PngWriteBench(benchmark::State& state, float zoom, int level) {
  constexpr LONG Width = 1920, Height = 1080;
  const std::vector<uint32_t>& pixels = ClockPicture(Width, Height, zoom);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quorb-bench-" + std::to_string(getpid()) + ".png"))
                               .string();
  std::string error;
  for (auto _ : state) {
    if (WritePng(path, Width, Height, pixels, &error, std::nullopt, level) != 0) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  std::error_code ignored;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
  std::filesystem::remove(path, ignored);
}

const bool registered = [] {
  for (int zoom : {1, 4}) {
    for (int level = 1; level <= 9; ++level) {
      const std::string name = "PngWrite/clock1920x1080/zoom" + std::to_string(zoom) + "/level" +
                               std::to_string(level);
      benchmark::RegisterBenchmark(name.c_str(), PngWriteBench, float(zoom), level)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
