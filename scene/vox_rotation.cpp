/*
 * Converts signed axis permutations to and from their packed byte, chains them and applies them to
 * vectors, working on a source axis and a sign per row instead of a full matrix.
 */
#include "scene/vox_rotation.h"

VoxRotation IdentityVoxRotation() { return VoxRotation{{0, 1, 2}, {1, 1, 1}}; }

bool DecodeVoxRotation(int32_t packed, VoxRotation& rotation) {
  if (packed < 0 || packed > 127) return false;
  const int32_t first = packed & 3;
  const int32_t second = (packed >> 2) & 3;
  if (first == 3 || second == 3 || first == second) return false;
  // The columns 0, 1 and 2 sum to 3, so the third row takes what is left: packed 4 gives first 0,
  // second 1 and third 2.
  rotation.source = {static_cast<uint8_t>(first), static_cast<uint8_t>(second),
                     static_cast<uint8_t>(3 - first - second)};
  for (int row = 0; row < 3; ++row) rotation.sign[row] = (packed >> (4 + row)) & 1 ? -1 : 1;
  return true;
}

uint8_t EncodeVoxRotation(const VoxRotation& rotation) {
  int32_t packed = rotation.source[0] | rotation.source[1] << 2;
  for (int row = 0; row < 3; ++row)
    if (rotation.sign[row] < 0) packed |= 1 << (4 + row);
  return static_cast<uint8_t>(packed);
}

VoxRotation ComposeVoxRotations(const VoxRotation& outer, const VoxRotation& inner) {
  VoxRotation composed{};
  for (int axis = 0; axis < 3; ++axis) {
    // If outer takes -axis 1 and inner's row 1 takes -axis 2, the composed row takes +axis 2.
    const int through = outer.source[axis];
    composed.source[axis] = inner.source[through];
    composed.sign[axis] = static_cast<int8_t>(outer.sign[axis] * inner.sign[through]);
  }
  return composed;
}

std::array<int64_t, 3> RotateVoxVector(const VoxRotation& rotation, const std::array<int64_t, 3>& vector) {
  std::array<int64_t, 3> rotated{};
  for (int axis = 0; axis < 3; ++axis) rotated[axis] = rotation.sign[axis] * vector[rotation.source[axis]];
  return rotated;
}
