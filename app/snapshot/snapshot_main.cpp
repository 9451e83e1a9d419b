// quorb-snapshot: renders the start-up clock as a fresh start of the viewer shows it right
// after its first clock tick at a given local time, and writes the render window as a PNG.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/snapshot/png_writer.h"
#include "app/snapshot/snapshot_options.h"
#include "app/snapshot/snapshot_render.h"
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

  std::vector<uint32_t> pixels;
  if (RenderSnapshot(options, &pixels, &error) != 0) {
    std::fprintf(stderr, "quorb-snapshot: %s\n", error.c_str());
    return 1;
  }
  if (WritePng(options.out, options.width, options.height, pixels, &error) != 0) {
    std::fprintf(stderr, "quorb-snapshot: %s\n", error.c_str());
    return 1;
  }
  std::printf("quorb-snapshot: wrote the %dx%d picture at %02d:%02d:%02d to %s\n", options.width,
              options.height, options.hour, options.minute, options.second, options.out.c_str());
  return 0;
}
