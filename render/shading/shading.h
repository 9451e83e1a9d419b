// Shading of normal directions: every voxel object gets one colour per entry of the normal
// direction table, computed once per pass with one fixed lighting model (diffuse light fixed to
// the viewer, a highlight for the first three scene slots, a dark ramp on the unlit side).
#pragma once

#include <cstdint>

#include "geom/vector.h"
#include "scene/voxel_object.h"

// The rotation that carries object-space directions into view space, as cosine and sine pairs
// about x, y and z (applied in that order).
struct ShadeRotation {
  float cx, sx;
  float cy, sy;
  float cz, sz;
};

// The rotation that turns nothing.
inline constexpr ShadeRotation IdentityShadeRotation{1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};

// The rotation of the object's objectToView (rotation x uniform zoom x translation; the zoom
// plays no part).
ShadeRotation ShadeRotationOf(const SceneObject& object);

// A table direction turned into view space with the rotation (single-precision arithmetic).
Vec3 RotateDirection(const ShadeRotation& rotation, Vec3 direction);

// The shade table entry of a view-space normal n: -1 when n faces away from the viewer
// (n.z <= 0), else a 0x00RRGGBB colour. light: unit vector towards the light; brightness:
// the lamp multiplier; highlight: true for scene slots 0, 1 and 2. Channels are clamped to
// 0..255.
int32_t ShadeEntry(Vec3 n, Vec3 light, float brightness, int32_t colour, bool highlight);

// Fills DirectionCount() entries of the object's shade table with the rotation in force. slot
// is the object's index in the scene list.
void ComputeShadeTable(SceneObject& object, const ShadeRotation& rotation, int slot, Vec3 light,
                       float brightness);
