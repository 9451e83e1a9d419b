// Icon 256: a small clock face at ten past ten. The artwork is drawn as text, one character
// per pixel and the top row first, and turned into pixels when the program is compiled.
#include <array>
#include <cstdint>
#include <iterator>

#include "resources/resource_data.h"

namespace {

constexpr int32_t IconSize = 32;
constexpr uint32_t Transparent = 0x00FF00FF;

// One string per row of pixels.
// clang-format off
constexpr const char* Artwork[IconSize] = {
    "................................",
    "...........oooooooooo...........",
    "........oooooowttwoooooo........",
    ".......oooowwwwttwwwwoooo.......",
    "......ooottwwwwttwwwwttooo......",
    ".....oowwttwwwwwwwwwwttwwoo.....",
    "....oowwwtwwwwwwwwwwwwtwwwoo....",
    "...oowwwwwwwwwwwwwwwwwwwwwwoo...",
    "..ooowwwwwwwwwwwwwwwwwwwwwwooo..",
    "..ootttwwwwwwwwwwwwwwwwwwtttoo..",
    "..oottwwwwwwwwwwwwwwwwwwhwttoo..",
    ".oowwwwwwwwwwwwwwwwwwwhhhhwwwoo.",
    ".oowwwwwwwhhwwwwwwwwhhhhwwwwwoo.",
    ".oowwwwwwhhhhhwwwwwhhhwwwwwwwoo.",
    ".owwwwwwwwwhhhhrrhhhwwwwwwwwwwo.",
    ".otttwwwwwwwwhrrrrhwwwwwwwwttto.",
    ".otttwwwwwwwwwrrrrwwwwwwwwwttto.",
    ".owwwwwwwwwwwwwrrwwwwwwwwwwwwwo.",
    ".oowwwwwwwwwwwwwwwwwwwwwwwwwwoo.",
    ".oowwwwwwwwwwwwwwwwwwwwwwwwwwoo.",
    ".oowwwwwwwwwwwwwwwwwwwwwwwwwwoo.",
    "..oottwwwwwwwwwwwwwwwwwwwwttoo..",
    "..ootttwwwwwwwwwwwwwwwwwwtttoo..",
    "..ooowwwwwwwwwwwwwwwwwwwwwwooo..",
    "...oowwwwwwwwwwwwwwwwwwwwwwoo...",
    "....oowwwtwwwwwwwwwwwwtwwwoo....",
    ".....oowwttwwwwwwwwwwttwwoo.....",
    "......ooottwwwwttwwwwttooo......",
    ".......oooowwwwttwwwwoooo.......",
    "........oooooowttwoooooo........",
    "...........oooooooooo...........",
    "................................",
};
// clang-format on

// '.' transparent, 'o' rim, 'w' face, 't' hour ticks, 'h' hands, 'r' the hub.
constexpr uint32_t ColourOf(char key) {
  switch (key) {
    case 'o':
      return 0x00303848;
    case 'w':
      return 0x00F4F0E6;
    case 't':
      return 0x00202020;
    case 'h':
      return 0x00101010;
    case 'r':
      return 0x00C02020;
    default:
      return Transparent;
  }
}

constexpr std::array<uint32_t, IconSize * IconSize> MakePixels() {
  std::array<uint32_t, IconSize * IconSize> pixels{};
  for (int32_t y = 0; y < IconSize; ++y) {
    const char* row = Artwork[IconSize - 1 - y];  // pixels run bottom row first
    for (int32_t x = 0; x < IconSize; ++x) pixels[y * IconSize + x] = ColourOf(row[x]);
  }
  return pixels;
}

constexpr std::array<uint32_t, IconSize * IconSize> IconPixels = MakePixels();

}  // namespace

const IconTemplate ProgramIcons[] = {
    {.id = 256, .width = IconSize, .height = IconSize, .pixels = IconPixels.data(),
     .transparent = Transparent},
};
const size_t ProgramIconCount = std::size(ProgramIcons);
