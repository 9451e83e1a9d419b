#include "scene/vox_default_palette.h"

namespace {

// The format's default palette has a regular layout, built here rather than listed: indices
// 1..215 are the 6 x 6 x 6 cube of the channel levels FF, CC, 99, 66, 33, 00 without black,
// blue changing fastest and red slowest; then ten-step ramps of red, green, blue and grey
// through the levels EE, DD, BB, AA, 88, 77, 55, 44, 22, 11 (the multiples of 0x11 that the
// cube leaves out).
std::array<uint32_t, 256> BuildDefaultPalette() {
  std::array<uint32_t, 256> palette{};
  int index = 1;
  for (uint32_t red = 0; red < 6; ++red)
    for (uint32_t green = 0; green < 6; ++green)
      for (uint32_t blue = 0; blue < 6 && index < 216; ++blue)
        palette[index++] = (0xFF - 0x33 * red) << 16 | (0xFF - 0x33 * green) << 8 | (0xFF - 0x33 * blue);
  const uint32_t rampLevels[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
  for (uint32_t level : rampLevels) palette[index++] = level << 16;
  for (uint32_t level : rampLevels) palette[index++] = level << 8;
  for (uint32_t level : rampLevels) palette[index++] = level;
  for (uint32_t level : rampLevels) palette[index++] = level * 0x010101;
  return palette;
}

}  // namespace

const std::array<uint32_t, 256>& DefaultVoxPalette() {
  static const std::array<uint32_t, 256> palette = BuildDefaultPalette();
  return palette;
}
