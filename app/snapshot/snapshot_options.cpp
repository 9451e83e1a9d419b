/*
 * Turns the command line of quorb-snapshot into a SnapshotOptions and builds the help text and the
 * turntable file names. ParseSnapshotOptions walks the arguments and hands the value of each
 * option that takes one to the check for that option. A value is checked in full before any of it
 * is stored, so a refused one leaves its fields as they were, while options accepted before it
 * stay set. The value parsers answer only true or false; the error text is put together in
 * ParseSnapshotOptions.
 */
#include "app/snapshot/snapshot_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Carries no newline of its own: main puts it behind an error message and SnapshotHelp() at the
// top of its text, and both add the line end.
const char* const SnapshotUsage =
    "usage: quorb-snapshot [--size WxH] [--time HH:MM:SS] [--view AX,AY,AZ] "
    "[--level full|quarter] [--model FILE] [--background RRGGBB|transparent] "
    "[--turntable N] [--out FILE] [--help] [--version]";

std::string SnapshotHelp() {
  // The defaults and limits are those of the code, so that the text cannot drift from them.
  const SnapshotOptions defaults;
  // snprintf drops what does not fit without a crash or a message, so this array has to grow when
  // the text outgrows it.
  char text[3072];
  std::snprintf(
      text, sizeof text,
      "%s\n"
      "\n"
      "Renders the clock of the Quorb viewer as a fresh start shows it right after its first\n"
      "clock tick, or a model file as the viewer opens it, and writes the render window as a\n"
      "PNG file. Needs no display.\n"
      "\n"
      "  --size WxH          render window width and height in pixels; W 1..%d, H 1..%d\n"
      "                      (default %dx%d)\n"
      "  --time HH:MM:SS     local time of the clock tick, 00:00:00..23:59:59\n"
      "                      (default: the current local time)\n"
      "  --view AX,AY,AZ     view angles in degrees, turned about x first, then y, then z;\n"
      "                      any finite numbers (default %g,%g,%g, the start-up view)\n"
      "  --level full|quarter\n"
      "                      level of detail: every surface voxel, or every fourth in x and\n"
      "                      y as the viewer draws while a tool moves (default %s)\n"
      "  --model FILE        a .vox file or a voxel image to render instead of the clock,\n"
      "                      fitted to two thirds of the smaller side\n"
      "  --background RRGGBB|transparent\n"
      "                      the background colour as six hexadecimal digits, or transparent\n"
      "                      (alpha 0 where no voxel is drawn) (default: the viewer's 807060)\n"
      "  --turntable N       N pictures, 1..%d, turning the view once about the vertical\n"
      "                      screen axis; the frame number goes into the name (turn.png gives\n"
      "                      turn-000.png, turn-001.png, ...)\n"
      "  --out FILE          the PNG file to write; a relative name starts in the current\n"
      "                      directory (default %s)\n"
      "  -h, --help          print this help and exit\n"
      "  --version           print the version and exit\n"
      "\n"
      "Exit codes: 0 the picture was written, 1 it could not be rendered or written,\n"
      "2 a bad argument or a model file that cannot be read.\n",
      SnapshotUsage, MaxSnapshotWidth, MaxSnapshotHeight, defaults.width, defaults.height,
      defaults.angles[0], defaults.angles[1], defaults.angles[2],
      defaults.quarter ? "quarter" : "full", MaxTurntableFrames, defaults.out.c_str());
  return text;
}

namespace {

// A whole decimal number of 1 to maxDigits digits, no sign, no blanks.
bool ParseDigits(const char* text, size_t length, size_t maxDigits, long* value) {
  // Refusing an empty piece is what rejects "640x" and "12::30". The cap on the length also keeps
  // the sum below from overflowing: callers allow at most 5 digits, so 99999 is the largest
  // result.
  if (length == 0 || length > maxDigits) return false;
  long result = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    result = result * 10 + (text[i] - '0');
  }
  *value = result;
  return true;
}

bool ParseSize(const char* text, SnapshotOptions* options) {
  // The split is at the first x, in lower case only. In "640x480x2" the rest, "480x2", goes to
  // ParseDigits as the height and fails on its x.
  const char* cross = std::strchr(text, 'x');
  if (!cross) return false;
  long width = 0, height = 0;
  if (!ParseDigits(text, cross - text, 5, &width)) return false;
  if (!ParseDigits(cross + 1, std::strlen(cross + 1), 5, &height)) return false;
  if (width < 1 || width > MaxSnapshotWidth || height < 1 || height > MaxSnapshotHeight) {
    return false;
  }
  options->width = static_cast<int32_t>(width);
  options->height = static_cast<int32_t>(height);
  return true;
}

bool ParseTime(const char* text, SnapshotOptions* options) {
  long parts[3];
  const char* start = text;
  for (int i = 0; i < 3; ++i) {
    // The last part runs to the end of the string, so a fourth part, as in "1:2:3:4", ends up in
    // it and is refused. One digit is enough for a part: "9:5:0" is 09:05:00.
    const char* end = i < 2 ? std::strchr(start, ':') : start + std::strlen(start);
    if (!end || !ParseDigits(start, end - start, 2, &parts[i])) return false;
    start = end + 1;
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  // Without this flag main would replace the three values with the current local time.
  options->timeGiven = true;
  options->hour = static_cast<int>(parts[0]);
  options->minute = static_cast<int>(parts[1]);
  options->second = static_cast<int>(parts[2]);
  return true;
}

bool ParseAngles(const char* text, SnapshotOptions* options) {
  float angles[3];
  const char* start = text;
  for (int i = 0; i < 3; ++i) {
    // strtof skips leading blanks by itself, so "15, -15,0" would pass without this test. The cast
    // is needed because isspace is undefined for negative char values.
    if (*start == '\0' || *start == ',' || std::isspace(static_cast<unsigned char>(*start))) {
      return false;
    }
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    angles[i] = std::strtof(start, &end);
    // "nan" and "inf" are read by strtof without a range error; only isfinite turns them away. A
    // number too large for a float, such as 1e99, gives ERANGE.
    if (end == start || errno == ERANGE || !std::isfinite(angles[i])) return false;
    // Each number must end exactly at its separator: "15x,0,0" fails at the x, and a fourth angle
    // fails because the third must end the string.
    if (*end != (i < 2 ? ',' : '\0')) return false;
    start = end + 1;
  }
  for (int i = 0; i < 3; ++i) options->angles[i] = angles[i];
  return true;
}

bool ParseBackground(const char* text, SnapshotOptions* options) {
  if (std::strcmp(text, "transparent") == 0) {
    // Set for transparent too, with the colour left alone; RenderSnapshot therefore tests both
    // flags before it stores a background colour.
    options->backgroundGiven = true;
    options->transparent = true;
    return true;
  }
  if (std::strlen(text) != 6) return false;
  uint32_t colour = 0;
  for (int i = 0; i < 6; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    // After tolower, whatever is above '9' is a letter from a to f, so 'c' counts 'c' - 'a' + 10 =
    // 12. Six digits fill the low 24 bits and leave the top byte 0.
    colour = colour * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  options->backgroundGiven = true;
  // Undoes an earlier "--background transparent", so that the last one given counts.
  options->transparent = false;
  options->background = colour;
  return true;
}

bool ParseTurntable(const char* text, SnapshotOptions* options) {
  long frames = 0;
  if (!ParseDigits(text, std::strlen(text), 3, &frames)) return false;
  // 0 is refused here although it is the field's default, where it stands for a single picture
  // without a number in its name.
  if (frames < 1 || frames > MaxTurntableFrames) return false;
  options->turntable = static_cast<int32_t>(frames);
  return true;
}

}  // namespace

std::string TurntableFrameName(const std::string& out, int32_t frame) {
  char number[16];
  std::snprintf(number, sizeof number, "-%03d", static_cast<int>(frame));
  const size_t slash = out.find_last_of('/');
  const size_t dot = out.find_last_of('.');
  // A dot that starts the file name (".png") or lies in a folder's name is no extension.
  const bool extension = dot != std::string::npos && dot > 0 &&
                         (slash == std::string::npos || dot > slash + 1);
  // For "out.d/turn" the slash is at 5 and the dot at 3, so the number goes to the end:
  // "out.d/turn-007". For "shots/turn.png" the dot at 10 lies beyond 6, which gives
  // "shots/turn-007.png".
  if (!extension) return out + number;
  return out.substr(0, dot) + number + out.substr(dot);
}

bool ParseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions* options,
                          std::string* error) {
  // A repeated option overwrites the earlier value. --help and --version do not stop the loop, so
  // a bad argument after them still makes the whole call fail.
  for (int i = 0; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      options->help = true;
      continue;
    }
    if (name == "--version") {
      options->version = true;
      continue;
    }
    const bool known = name == "--size" || name == "--time" || name == "--view" ||
                       name == "--level" || name == "--out" || name == "--model" ||
                       name == "--background" || name == "--turntable";
    if (!known) {
      *error = "unknown argument \"" + name + "\"";
      return false;
    }
    if (i + 1 >= argc) {
      *error = name + " needs a value";
      return false;
    }
    // The next argument is taken as the value whatever it looks like: "--out --help" names a file
    // "--help" and prints no help.
    const char* value = argv[++i];
    bool good = false;
    if (name == "--size") {
      good = ParseSize(value, options);
    } else if (name == "--time") {
      good = ParseTime(value, options);
    } else if (name == "--view") {
      good = ParseAngles(value, options);
    } else if (name == "--level") {
      good = std::strcmp(value, "full") == 0 || std::strcmp(value, "quarter") == 0;
      if (good) options->quarter = std::strcmp(value, "quarter") == 0;
    } else if (name == "--background") {
      good = ParseBackground(value, options);
    } else if (name == "--turntable") {
      good = ParseTurntable(value, options);
    } else if (name == "--model") {
      good = value[0] != '\0';
      if (good) options->model = value;
    } else {
      // Only --out is left here, as the test of known names let nothing else through. A name added
      // to that test needs its own branch above, or its value would become the output file.
      good = value[0] != '\0';
      if (good) options->out = value;
    }
    if (!good) {
      *error = "bad " + name + " value \"" + std::string(value) + "\"";
      if (name == "--size") {
        *error += " (W 1.." + std::to_string(MaxSnapshotWidth) + ", H 1.." +
                  std::to_string(MaxSnapshotHeight) + ")";
      }
      if (name == "--turntable") *error += " (1.." + std::to_string(MaxTurntableFrames) + ")";
      return false;
    }
  }
  return true;
}
