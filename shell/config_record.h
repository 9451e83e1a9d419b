// The settings that survive a restart: one 52-byte little-endian record, which is also the
// exact content of the configuration file.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct ConfigRecord {
  char version[8];           // "1.00.3" and two zero bytes
  int32_t reserved;          // kept as read
  int32_t optionFlag;        // kept as read
  uint32_t backgroundColour;  // 0x00RRGGBB
  float lampBrightness;
  float lightDirection[3];   // unit vector in view space, towards the light
  int32_t frameX;
  int32_t frameY;
  int32_t frameWidth;
  int32_t frameHeight;
};
static_assert(sizeof(ConfigRecord) == 52, "the configuration record is 52 bytes on disk");
static_assert(offsetof(ConfigRecord, lightDirection) == 24);
static_assert(offsetof(ConfigRecord, frameX) == 36);

// The settings in use, holding the built-in defaults until a file is loaded. The light
// direction, lamp brightness and background colour are shared with the drawing thread:
// reach them through geom/light.h, not directly.
extern ConfigRecord TheConfig;

// The built-in defaults: version "1.00.3", option flag 1, background 0x00807060, brightness
// 1, light (15, 15, 20) before normalisation, placement all zero.
extern const ConfigRecord DefaultConfig;
