// Test support: filling surfaces with a recognisable pattern and reading them back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpi/pixel_surface.h"

// A distinct 0x00RRGGBB value for every pixel position, varying with the seed.
uint32_t PatternPixel(int32_t x, int32_t y, uint32_t seed);

// A surface of the size, filled with the pattern of the seed.
std::shared_ptr<PixelSurface> MakePatternSurface(int32_t width, int32_t height, uint32_t seed);

// A copy of all pixels, row 0 first, read under the lock.
std::vector<uint32_t> ReadPixels(PixelSurface& surface);

// Positions whose pixels differ between two copies of one surface size.
int32_t CountDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
