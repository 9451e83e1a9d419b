// quorb-snapshot's argument parsing: the bytes, split at zero bytes, are the arguments.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/snapshot/snapshot_options.h"

namespace {

// Counts the arguments after the program name: the vector starts with one string, so the loop ends
// once it holds 65.
constexpr size_t MaxArguments = 64;

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG and the fuzzer
// keeps the failing input.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "snapshot_options: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The one starting string is argv[0]: bytes before the first zero go there, so a, 0, b gives
  // {"a", "b"}.
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size && arguments.size() <= MaxArguments; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  // Pointers are taken only once the list is complete, since a growing vector moves its strings
  // and would leave them dangling.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());

  SnapshotOptions options;
  std::string error;
  if (!ParseSnapshotOptions(static_cast<int>(argv.size()), argv.data(), &options, &error)) {
    Require(!error.empty(), "a refusal says why");
    return 0;
  }
  Require(error.empty(), "no error on success");
  Require(options.width >= 1 && options.width <= MaxSnapshotWidth, "width");
  Require(options.height >= 1 && options.height <= MaxSnapshotHeight, "height");
  Require(options.hour >= 0 && options.hour <= 23 && options.minute >= 0 && options.minute <= 59 &&
              options.second >= 0 && options.second <= 59,
          "time");
  // NaN fails this test as well as the infinities.
  for (float angle : options.angles) Require(std::isfinite(angle), "angles");
  Require(!options.out.empty(), "output name");
  return 0;
}
