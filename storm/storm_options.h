// The command line of quorb-storm.
#pragma once

#include <cstdint>
#include <string>

struct StormOptions {
  uint64_t seed = 1;
  int64_t events = 1000;
  bool trace = false;  // every event on the standard error as it is played
  bool help = false;
};

// The most events one run takes: far more than any run needs, few enough that the event
// numbers of a report stay readable.
inline constexpr int64_t MaxStormEvents = 1000000000;

// The one-line usage text.
extern const char* const StormUsage;

// Reads the arguments after the program name. Returns true with the options filled in, or
// false with a short description of the first bad argument in *error.
bool ParseStormOptions(int argc, const char* const* argv, StormOptions* options,
                       std::string* error);
