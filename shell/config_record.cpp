#include "shell/config_record.h"

namespace {

constexpr ConfigRecord BuiltInDefaults = {
    {'1', '.', '0', '0', '.', '3', '\0', '\0'},
    0,                   // reserved
    1,                   // option flag
    0x00807060,          // background colour
    1.0f,                // lamp brightness
    {15.0f, 15.0f, 20.0f},  // light direction, normalised at start
    0, 0, 0, 0,          // frame window placement
};

}  // namespace

// Both are constant-initialised, so they hold the defaults before any static constructor.
constinit const ConfigRecord DefaultConfig = BuiltInDefaults;
constinit ConfigRecord TheConfig = BuiltInDefaults;
