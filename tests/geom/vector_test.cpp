/*
 * Checks componentwise arithmetic, the cross product, division and normalisation of vectors for
 * exact float results. Where a function works in double, the expected value is rounded to float
 * once, so an extra rounding on the way can show up as a mismatch.
 */
#include "geom/vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The comparison is exact, but == treats -0 and 0 as equal, so signs of zeros need the separate
// signbit test.
void ExpectSame(Vec3 got, Vec3 want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.z, want.z);
}

TEST(VectorOperations, ComputeComponentwise) {
  Vec3 a{1.5f, -2, 4};
  Vec3 b{0.5f, 3, -8};
  ExpectSame(VecAdd(a, b), {2, 1, -4});
  ExpectSame(VecSub(a, b), {1, -5, 12});
  ExpectSame(VecMulComponents(a, b), {0.75f, -6, -32});
  ExpectSame(VecNegate(a), {-1.5f, 2, -4});
  ExpectSame(VecCross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
  ExpectSame(VecCross({0, 1, 0}, {0, 0, 1}), {1, 0, 0});
  ExpectSame(VecCross(a, b), {-2.0f * -8 - 4.0f * 3, 4.0f * 0.5f - 1.5f * -8, 1.5f * 3 - -2.0f * 0.5f});
  Vec3 z = a;
  VecZero(z);
  ExpectSame(z, {0, 0, 0});
}

TEST(VectorOperations, NegateFlipsTheSignOfZeros) {
  Vec3 n = VecNegate({0, 0, 0});
  EXPECT_TRUE(std::signbit(n.x));
  EXPECT_TRUE(std::signbit(n.y));
  EXPECT_TRUE(std::signbit(n.z));
  Vec3 p = VecNegate(n);
  EXPECT_FALSE(std::signbit(p.x) || std::signbit(p.y) || std::signbit(p.z));
}

TEST(VectorOperations, DivideInDoubleAndRoundOnce) {
  // 1 / 0.1 is 10 in double; with the divisor first rounded to float it would be 9.9999998.
  ExpectSame(VecDivScalar({1, -2, 0}, 0.1), {10, -20, 0});
}

TEST(VectorOperations, NormaliseByTheDoubleLength) {
  // 15 * 15 + 15 * 15 + 20 * 20 = 850.
  double length = std::sqrt(850.0);
  ExpectSame(VecNormalise({15, 15, 20}),
             {float(15 / length), float(15 / length), float(20 / length)});
  ExpectSame(VecNormalise({3, 0, -4}), {float(3 / 5.0), 0, float(-4 / 5.0)});
  ExpectSame(VecNormalise({0, 0, 20}), {0, 0, 1});
}

}  // namespace
