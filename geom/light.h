// The light: one direction fixed to the viewer (view space, towards the light, unit length)
// and a lamp brightness, both kept in TheConfig. The window thread writes them; the render
// pass copies the direction under the light lock and loads the brightness whole.
#pragma once

#include <cstdint>

#include "geom/vector.h"

constexpr int LightPositionFirst = 331;
constexpr int LightPositionCount = 9;

// The Light menu's directions before normalisation, for commands 331..339: for k = command -
// 331, ((k % 3 - 1) * -15, (k / 3 - 1) * -15, 20). TopRight first, Center in the middle.
extern const Vec3 LightPositions[LightPositionCount];

// Stores the direction as given (no normalisation, no redraw request) under the light lock.
void SetLightDirection(float x, float y, float z);
// The render pass's copy of the direction, taken under the light lock.
Vec3 CopyLightDirection();
// Normalises the command's row of LightPositions and stores it. Returns 0, or 1 (and changes
// nothing) for a command outside 331..339. The caller requests the redraw.
int SetLightPosition(int command);
// Start-up: normalises TheConfig's direction in place (double length, float result). A
// direction of zero or non-finite length, which only a damaged file can hold, is replaced by
// the normalised default.
void NormaliseConfiguredLight();

// The lamp brightness and the background colour (0x00RRGGBB), each stored and loaded whole.
float LoadLampBrightness();
void StoreLampBrightness(float brightness);
uint32_t LoadBackgroundColour();
void StoreBackgroundColour(uint32_t colour);
