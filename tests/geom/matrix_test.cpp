#include "geom/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double DegToRad = 0.017453292222222222;

TEST(MatrixRotation, TurnsEachAxisTowardsTheNext) {
  struct Case {
    const char* name;
    Mat4 (*rotate)(double);
    Vec3 axis;
    std::function<Vec3(double)> image;
  };
  const Case cases[] = {
      {"z turns x towards y", MatRotateZ, {1, 0, 0},
       [](double a) { return Vec3{float(std::cos(a)), float(std::sin(a)), 0}; }},
      {"x turns y towards z", MatRotateX, {0, 1, 0},
       [](double a) { return Vec3{0, float(std::cos(a)), float(std::sin(a))}; }},
      {"y turns z towards x", MatRotateY, {0, 0, 1},
       [](double a) { return Vec3{float(std::sin(a)), 0, float(std::cos(a))}; }},
  };
  for (const Case& c : cases) {
    for (double degrees : {0.0, 15.0, 90.0, -135.0, 240.0}) {
      double a = degrees * DegToRad;
      Vec3 got = TransformPoint(c.rotate(a), c.axis);
      Vec3 want = c.image(a);
      SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(degrees));
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.z, want.z);
    }
  }
}

TEST(MatrixProduct, LeftFactorIsAppliedFirst) {
  double a = 90 * DegToRad;
  Vec3 t{3, 4, 5};
  Vec3 origin{0, 0, 0};
  Vec3 turned = TransformPoint(MatMultiply(MatTranslate(t), MatRotateZ(a)), origin);
  EXPECT_NEAR(turned.x, -4, 1e-5);
  EXPECT_NEAR(turned.y, 3, 1e-5);
  EXPECT_EQ(turned.z, 5);
  Vec3 moved = TransformPoint(MatMultiply(MatRotateZ(a), MatTranslate(t)), origin);
  EXPECT_EQ(moved.x, 3);
  EXPECT_EQ(moved.y, 4);
  EXPECT_EQ(moved.z, 5);
}

TEST(MatrixProduct, SumsTermsInOrderFromZero) {
  // In the order k = 0..3 the small terms survive: 1e16 + 1 rounds back to 1e16, the big
  // terms cancel and the last 1 remains. Any other order gives 0.
  Mat4 a = MatIdentity();
  a.m[0][0] = 1e16;
  a.m[0][1] = 1;
  a.m[0][2] = -1e16;
  a.m[0][3] = 1;
  Mat4 b = MatIdentity();
  for (int k = 0; k < 4; ++k) b.m[k][0] = 1;
  EXPECT_EQ(MatMultiply(a, b).m[0][0], 1.0);
}

TEST(MatrixInverse, UndoesRotationScaleAndTranslation) {
  Mat4 m = MatMultiply(MatMultiply(MatRotateX(-90 * DegToRad), MatScale({2, 2, 2})),
                       MatTranslate({10, 20, 0}));
  Mat4 product = MatMultiply(m, MatInverse(m));
  Mat4 identity = MatIdentity();
  // The tiny pivot cos(90 degrees) costs about eight digits; the translation row carries
  // that relative error times the translation's length (about 22).
  for (int i = 0; i < 4; ++i) {
    double tolerance = i < 3 ? 1e-8 : 1e-8 * 22.4;
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(product.m[i][j], identity.m[i][j], tolerance) << i << j;
    }
  }
  Vec3 back = TransformPoint(MatInverse(m), TransformPoint(m, {7, -3, 11}));
  EXPECT_NEAR(back.x, 7, 1e-4);
  EXPECT_NEAR(back.y, -3, 1e-4);
  EXPECT_NEAR(back.z, 11, 1e-4);
  EXPECT_TRUE(MatEquals(MatInverse(identity), identity));
}

TEST(MatrixInverse, ExchangesNoRows) {
  // A row permutation needs an exchange; without one its zero pivot gives non-finite values.
  Mat4 swap = MatIdentity();
  swap.m[0][0] = 0;
  swap.m[1][1] = 0;
  swap.m[0][1] = 1;
  swap.m[1][0] = 1;
  Mat4 inverse = MatInverse(swap);
  EXPECT_FALSE(std::isfinite(inverse.m[0][0]));
}

TEST(MatrixEquals, IsExactToTheLastBit) {
  Mat4 m = MatMultiply(MatRotateY(0.3), MatTranslate({1.5f, -2, 8}));
  Mat4 copy = m;
  EXPECT_TRUE(MatEquals(m, copy));
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      for (double direction : {INFINITY, -INFINITY}) {
        Mat4 changed = m;
        changed.m[i][j] = std::nextafter(changed.m[i][j], direction);
        EXPECT_FALSE(MatEquals(m, changed)) << i << j;
        EXPECT_FALSE(MatEquals(changed, m)) << i << j;
      }
    }
  }
}

TEST(TransformPoint, DividesByWOnlyWhenItIsNotOne) {
  Mat4 m = MatIdentity();
  m.m[2][3] = 1;
  m.m[3][3] = 0;
  Vec3 p = TransformPoint(m, {1, 2, 4});
  EXPECT_EQ(p.x, 0.25f);
  EXPECT_EQ(p.y, 0.5f);
  EXPECT_EQ(p.z, 1.0f);
}

TEST(TransformPoint, SumsInDoubleAndRoundsOnce) {
  // In float, 2^24 + 1 would round to 2^24 before the -1 is added.
  Mat4 m = MatIdentity();
  m.m[1][0] = 1;
  m.m[3][0] = -1;
  Vec3 p = TransformPoint(m, {16777216.0f, 1, 0});
  EXPECT_EQ(p.x, 16777216.0f);
  // A double element meets a float component without first being rounded to float.
  Mat4 s = MatIdentity();
  s.m[0][0] = 1.0 / 3.0;
  EXPECT_EQ(TransformPoint(s, {3, 0, 0}).x, float(3.0 * (1.0 / 3.0)));
}

}  // namespace
