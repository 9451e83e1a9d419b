/*
 * Scans the arguments once from left to right, so the last of a repeated option wins. Both numbers
 * pass through one strict decimal parser. The first bad argument ends the scan with a message, and
 * options read before it stay stored.
 */
#include "storm/storm_options.h"

#include <cstring>

const char* const StormUsage = "usage: quorb-storm --seed N --events K [--trace]";

namespace {

// A whole decimal number, no sign, no blanks, at most limit.
bool ParseCount(const char* text, uint64_t limit, uint64_t* value) {
  const size_t length = std::strlen(text);
  // Without this, an empty value would skip the loop and read as 0.
  if (length == 0) return false;
  uint64_t result = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap unnoticed: after
    // 1844674407370955161 a digit 5 still fits and gives UINT64_MAX, a digit 6 is refused.
    if (result > (UINT64_MAX - digit) / 10) return false;
    result = result * 10 + digit;
  }
  if (result > limit) return false;
  *value = result;
  return true;
}

}  // namespace

bool ParseStormOptions(int argc, const char* const* argv, StormOptions* options,
                       std::string* error) {
  for (int i = 0; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      options->help = true;
      continue;
    }
    if (name == "--trace") {
      options->trace = true;
      continue;
    }
    if (name != "--seed" && name != "--events") {
      *error = "unknown argument \"" + name + "\"";
      return false;
    }
    if (i + 1 >= argc) {
      *error = name + " needs a value";
      return false;
    }
    // Steps past the value, so "--seed --trace" fails as a bad number.
    const char* value = argv[++i];
    uint64_t number = 0;
    if (name == "--seed") {
      if (!ParseCount(value, UINT64_MAX, &number)) {
        *error = "bad --seed value \"" + std::string(value) + "\" (0 or more)";
        return false;
      }
      options->seed = number;
    } else {
      if (!ParseCount(value, MaxStormEvents, &number)) {
        *error = "bad --events value \"" + std::string(value) + "\" (0.." +
                 std::to_string(MaxStormEvents) + ")";
        return false;
      }
      options->events = static_cast<int64_t>(number);
    }
  }
  return true;
}
