// quorb-storm: plays a storm of a person's input, drawn from a seed, on the whole program
// running on the headless host, and checks that it keeps working, never crashes or hangs,
// and loses no setting.
#include <cstdio>
#include <string>

#include "storm/storm_options.h"
#include "storm/storm_supervisor.h"

int main(int argc, char** argv) {
  StormOptions options;
  std::string error;
  if (!ParseStormOptions(argc - 1, argv + 1, &options, &error)) {
    std::fprintf(stderr, "quorb-storm: %s; %s\n", error.c_str(), StormUsage);
    return 2;
  }
  if (options.help) {
    std::printf("%s\n", StormUsage);
    return 0;
  }
  return SuperviseStorm(options);
}
