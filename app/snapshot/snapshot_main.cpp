// quorb-snapshot: renders the start-up clock as a fresh start of the viewer shows it right
// after its first clock tick at a given local time, or a model file as the viewer opens it,
// and writes the render window as a PNG (or one for each turntable picture).
#include <cstdio>
#include <memory>
#include <optional>
#include <ctime>
#include <string>
#include <vector>

#include "app/drawing_thread.h"
#include "app/model_loading.h"
#include "png/png_writer.h"
#include "app/snapshot/snapshot_options.h"
#include "app/snapshot/snapshot_render.h"
#include "scene/voxel_model.h"
#include "shell/config_record.h"

int main(int argc, char** argv) {
  SnapshotOptions options;
  std::string error;
  if (!ParseSnapshotOptions(argc - 1, argv + 1, &options, &error)) {
    std::fprintf(stderr, "quorb-snapshot: %s; %s\n", error.c_str(), SnapshotUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(SnapshotHelp().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("quorb-snapshot %s\n", DefaultConfig.version);
    return 0;
  }
  if (!options.timeGiven) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    options.hour = local.tm_hour;
    options.minute = local.tm_min;
    options.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second shows as 59
  }

  if (!options.model.empty()) {
    // Read here, so that a file that cannot be read ends the program before anything starts;
    // the session then takes the model read.
    auto model = std::make_shared<VoxelModel>();
    std::string reason;
    if (!ReadModelFile(options.model, ModelReadOptions{}, *model, reason)) {
      std::fprintf(stderr, "quorb-snapshot: %s\n", reason.c_str());
      return 2;
    }
    SetModelFileReader([model](const std::string&, VoxelModel& read, std::string&) {
      read = std::move(*model);
      return true;
    });
  }

  std::vector<std::vector<uint32_t>> pictures;
  // The file is written from the render window's pixels: no picture is kept beside them.
  KeepPictureInWindowOnly();
  if (RenderSnapshot(options, &pictures, &error) != 0) {
    std::fprintf(stderr, "quorb-snapshot: %s\n", error.c_str());
    return 1;
  }
  const std::optional<uint32_t> transparent =
      options.transparent ? std::optional<uint32_t>(TransparentPixel) : std::nullopt;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string name =
        options.turntable > 0 ? TurntableFrameName(options.out, static_cast<int32_t>(i)) : options.out;
    if (WritePng(name, options.width, options.height, pictures[i], &error, transparent) != 0) {
      std::fprintf(stderr, "quorb-snapshot: %s\n", error.c_str());
      return 1;
    }
    if (!options.model.empty()) {
      std::printf("quorb-snapshot: wrote the %dx%d picture of %s to %s\n", options.width,
                  options.height, options.model.c_str(), name.c_str());
    } else {
      std::printf("quorb-snapshot: wrote the %dx%d picture at %02d:%02d:%02d to %s\n",
                  options.width, options.height, options.hour, options.minute, options.second,
                  name.c_str());
    }
  }
  return 0;
}
