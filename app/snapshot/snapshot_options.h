// The command line of quorb-snapshot.
#pragma once

#include <cstdint>
#include <string>

struct SnapshotOptions {
  int32_t width = 640;     // render window width, 1..MaxSnapshotWidth
  int32_t height = 480;    // render window height, 1..MaxSnapshotHeight
  bool timeGiven = false;  // false: the current local time
  int hour = 0;
  int minute = 0;
  int second = 0;
  float angles[3] = {15.0f, -15.0f, 0.0f};  // view angles in degrees
  bool quarter = false;                     // the quarter level of detail
  std::string out = "quorb.png";
  std::string model;           // --model: the model file to render instead of the clock
  bool backgroundGiven = false;
  bool transparent = false;    // --background transparent: alpha 0 on background pixels
  uint32_t background = 0;     // --background RRGGBB: 0x00RRGGBB
  int32_t turntable = 0;       // --turntable N: N pictures turning once; 0: one picture
  bool help = false;     // --help: print SnapshotHelp() and do nothing else
  bool version = false;  // --version: print the version and do nothing else
};

// The largest window surface each way: the renderer covers every row up to it, and the limits
// keep the picture within sane memory.
inline constexpr int32_t MaxSnapshotWidth = 8192;
inline constexpr int32_t MaxSnapshotHeight = 8192;
// The most turntable pictures: one a degree.
inline constexpr int32_t MaxTurntableFrames = 360;

// The name of turntable picture frame (0-based) of out: the number, three digits at least,
// joined to the name before its extension ("turn.png", 7 gives "turn-007.png").
std::string TurntableFrameName(const std::string& out, int32_t frame);

// The one-line usage text.
extern const char* const SnapshotUsage;

// The --help text: the usage line, what the program does, and each option with its unit, range
// and default, several lines ending in a newline.
std::string SnapshotHelp();

// Reads the arguments after the program name. Returns true with the options filled in, or
// false with a short description of the first bad argument in *error.
[[nodiscard]] bool ParseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions* options,
                                        std::string* error);
