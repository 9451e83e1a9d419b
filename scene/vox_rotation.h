// The rotations of .vox scene graphs: signed permutations of the three axes, packed into one
// byte. Bits 0-1 give the column of the non-zero entry in the matrix's first row, bits 2-3 that
// of its second row (the third row takes the column left over), and bits 4, 5 and 6 the signs
// of the three rows (1 negative). The matrix R takes a node's child frame into the node's own:
// a point p of the child is R p in the node, so placed axis i is sign[i] times axis source[i].
// Reflections (an odd number of negative signs) are rotations too in this sense.
#pragma once

#include <array>
#include <cstdint>

struct VoxRotation {
  std::array<uint8_t, 3> source;  // placed axis i takes the child's axis source[i] ...
  std::array<int8_t, 3> sign;     // ... times sign[i], +1 or -1
};

// The packed byte of the identity: rows (1 0 0), (0 1 0), (0 0 1).
constexpr uint8_t VoxIdentityRotationByte = 4;

VoxRotation IdentityVoxRotation();

// Decodes a packed rotation; false when packed is no rotation: outside 0..127, a row column of
// 3, or both rows naming the same column.
bool DecodeVoxRotation(int32_t packed, VoxRotation& rotation);
uint8_t EncodeVoxRotation(const VoxRotation& rotation);

// The rotation that applies inner first and then outer (the matrix product outer x inner).
VoxRotation ComposeVoxRotations(const VoxRotation& outer, const VoxRotation& inner);

// R v for a vector of whole voxels.
std::array<int64_t, 3> RotateVoxVector(const VoxRotation& rotation, const std::array<int64_t, 3>& vector);
