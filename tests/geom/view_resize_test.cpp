/*
 * Checks that a window resize keeps the picture centred. CentreShiftForResize works out how far
 * the centre pixel moves, and FollowWindowResize applies that shift to the requested and
 * tool-start matrices in the shared TheViewState, reporting whether anything moved.
 */
#include "geom/view_resize.h"

#include <gtest/gtest.h>

#include <mutex>

#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"

namespace {

TEST(ViewResize, TheCentreMovesByTheDifferenceOfTheRoundedDownHalves) {
  const struct {
    int32_t oldWidth, oldHeight, newWidth, newHeight;
    int32_t dx, dy;
  } cases[] = {
      {640, 480, 300, 200, -170, -140},
      {300, 200, 640, 480, 170, 140},
      {641, 481, 640, 480, 0, 0},   // 320 either way: the same centre pixel
      {640, 480, 641, 483, 0, 1},
      {640, 480, 640, 480, 0, 0},   // the same size
      {0, 0, 640, 480, 0, 0},       // the first size of a new window
      {640, 480, 0, 480, 0, 0},     // no area: nothing to keep
      {640, 480, 640, -5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oldWidth << "x" << c.oldHeight << " -> " << c.newWidth
                                    << "x" << c.newHeight);
    const CentreShift shift = CentreShiftForResize(c.oldWidth, c.oldHeight, c.newWidth, c.newHeight);
    EXPECT_EQ(shift.dx, c.dx);
    EXPECT_EQ(shift.dy, c.dy);
  }
}

TEST(ViewResize, TheRequestedAndToolStartViewsMoveByTheShiftAndNothingElseChanges) {
  const Mat4 view = MatMultiply(MatRotateZ(0.3), MatTranslate(Vec3{12.5f, -3.0f, 7.0f}));
  // TheViewState is global and no fixture resets it here, so the test sets each matrix it later
  // checks.
  TheViewState.requestedMatrix = view;
  TheViewState.toolStartMatrix = view;
  TheViewState.viewMatrix = MatIdentity();
  // One more pixel each way leaves the halves at 320 and 240, so nothing moves and the result is
  // false.
  EXPECT_FALSE(FollowWindowResize(640, 480, 641, 481));
  EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, view));

  ASSERT_TRUE(FollowWindowResize(640, 480, 300, 200));
  const Vec3 p{5, 6, 7};
  const Vec3 before = TransformPoint(view, p);
  for (const Mat4* moved : {&TheViewState.requestedMatrix, &TheViewState.toolStartMatrix}) {
    const Vec3 after = TransformPoint(*moved, p);
    EXPECT_FLOAT_EQ(after.x, before.x - 170);
    EXPECT_FLOAT_EQ(after.y, before.y - 140);
    EXPECT_FLOAT_EQ(after.z, before.z);
  }
  // The drawing thread's own view is its to adopt.
  EXPECT_TRUE(MatEquals(TheViewState.viewMatrix, MatIdentity()));
}

}  // namespace
