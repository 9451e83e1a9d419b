// The packed rotation byte of .vox scene graphs.
#include "scene/vox_rotation.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The matrix of a rotation, row by row.
using Matrix = std::array<std::array<int, 3>, 3>;

// Turns a rotation into the full matrix so tests can compare entries. source[row] is the column of
// that row's single non-zero entry and sign[row] is its value; the braces zero the rest.
Matrix MatrixOf(const VoxRotation& rotation) {
  Matrix matrix{};
  for (int row = 0; row < 3; ++row) matrix[row][rotation.source[row]] = rotation.sign[row];
  return matrix;
}

struct DecodeCase {
  int32_t packed;
  Matrix matrix;
};

// Two bits each give the columns of rows 0 and 1, and bits 4 to 6 negate rows 0 to 2. Row 2 takes
// the column left over: 17 is 1 | 0 << 2 | 1 << 4, so row 0 is -1 in column 1, row 1 is 1 in
// column 0 and row 2 is 1 in column 2.
TEST(VoxRotation, DecodesRowColumnsAndSigns) {
  const DecodeCase cases[] = {
      {4, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
      // the format's own example: (1 << 0) | (2 << 2) | (0 << 4) | (1 << 5) | (1 << 6)
      {105, {{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}}},
      {17, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
      {40, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
      {6, {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}}},
      {4 | 16 | 32 | 64, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
  };
  for (const DecodeCase& c : cases) {
    VoxRotation rotation{};
    ASSERT_TRUE(DecodeVoxRotation(c.packed, rotation)) << c.packed;
    EXPECT_EQ(MatrixOf(rotation), c.matrix) << c.packed;
    EXPECT_EQ(EncodeVoxRotation(rotation), c.packed);
  }
}

TEST(VoxRotation, RefusesBytesThatAreNoRotation) {
  // Both rows on column 0, 1 or 2; a row on column 3; bit 7 or beyond; negative.
  for (int32_t packed : {0, 5, 10, 64, 3, 7, 12, 13, 14, 15, 128, 132, 255, 256, -1, -124}) {
    VoxRotation rotation{};
    EXPECT_FALSE(DecodeVoxRotation(packed, rotation)) << packed;
  }
}

TEST(VoxRotation, ExactlyFortyEightBytesDecodeEachToADifferentSignedPermutation) {
  std::set<Matrix> seen;
  for (int32_t packed = 0; packed < 256; ++packed) {
    VoxRotation rotation{};
    if (!DecodeVoxRotation(packed, rotation)) continue;
    std::set<int> columns(rotation.source.begin(), rotation.source.end());
    EXPECT_EQ(columns.size(), 3u) << packed;
    // Encoding back to the same byte rules out two accepted bytes sharing one rotation, so the
    // count of matrices below is also the count of accepted bytes.
    EXPECT_EQ(EncodeVoxRotation(rotation), packed);
    seen.insert(MatrixOf(rotation));
  }
  // Six column orders times eight sign choices.
  EXPECT_EQ(seen.size(), 48u);
}

TEST(VoxRotation, ComposingIsTheMatrixProduct) {
  // 128 is enough, as bytes with bit 7 set are refused.
  for (int32_t a = 0; a < 128; ++a)
    for (int32_t b = 0; b < 128; ++b) {
      VoxRotation outer{}, inner{};
      if (!DecodeVoxRotation(a, outer) || !DecodeVoxRotation(b, inner)) continue;
      const Matrix m = MatrixOf(outer), n = MatrixOf(inner);
      Matrix product{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) product[i][j] += m[i][k] * n[k][j];
      // The inner rotation applies first, so its matrix stands on the right of the product.
      ASSERT_EQ(MatrixOf(ComposeVoxRotations(outer, inner)), product) << a << " after " << b;
      const std::array<int64_t, 3> v{3, -5, 7};
      const std::array<int64_t, 3> rotated = RotateVoxVector(outer, v);
      // Row i of the outer matrix times the column vector (3, -5, 7), written out.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(rotated[i], m[i][0] * 3 - m[i][1] * 5 + m[i][2] * 7);
    }
}

}  // namespace
