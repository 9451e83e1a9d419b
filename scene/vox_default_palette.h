// The palette a .vox file means when it carries no RGBA chunk.
#pragma once

#include <array>
#include <cstdint>

// 0x00RRGGBB by colour index; entry 0 (empty) is 0.
const std::array<uint32_t, 256>& DefaultVoxPalette();
