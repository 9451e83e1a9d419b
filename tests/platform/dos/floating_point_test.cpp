/*
 * Checks that MaskFloatingPointUnderflow switches an enabled underflow trap off, so that a tiny
 * product is just a tiny number.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "platform/dos/threads.h"

TEST(FloatingPoint, UnderflowIsMaskedAndGivesASubnormalOrZero) {
  feenableexcept(FE_UNDERFLOW);
  ASSERT_NE(fegetexcept() & FE_UNDERFLOW, 0);
  MaskFloatingPointUnderflow();
  EXPECT_EQ(fegetexcept() & FE_UNDERFLOW, 0);
  // volatile keeps the product from being folded at compile time.
  volatile float tiny = std::numeric_limits<float>::min();
  volatile float smaller = tiny * 1e-10f;  // would trap if underflow were unmasked
  EXPECT_GE(smaller, 0.0f);
  EXPECT_LT(smaller, tiny);
}
