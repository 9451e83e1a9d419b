// The four density generators of the clock. Each fills a zero-filled volume of
// X * Y * Z + 2 bytes (voxel (x, y, z) at x + X * (y + Y * z); the two spare bytes take the
// second voxel of a two-voxel write at the very end) with the raw densities 0..255 of one
// object and writes nothing else. All return 0.
#pragma once

#include <cstdint>

using DensityGenerator = int32_t (*)(uint8_t* volume, int32_t sizeX, int32_t sizeY, int32_t sizeZ);

// The letters "O", "S", "/" and "2", 14 rows of 8 columns each; bit 0 is the rightmost column.
extern const uint8_t ClockGlyphs[4][14];

// Object 1: the ring (radii 110..115, planes 10..Z - 10), the crown and the lettering.
int32_t GenerateClockCase(uint8_t* volume, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// Object 2: 60 tick marks on planes 15..Z - 16; every fifth longer, every fifteenth a wedge.
int32_t GenerateClockTicks(uint8_t* volume, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// Object 3: the minute hand along +x from the centre, planes 20..29.
int32_t GenerateMinuteHand(uint8_t* volume, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
// Object 4: the hour hand along +x from the centre, planes 21..28.
int32_t GenerateHourHand(uint8_t* volume, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
