// A view state reset to the pivot (120, 120, 25), identity matrices and zero standard-view
// angles before and after each test, and the image of a point beside the pivot under the
// requested matrix.
#pragma once

#include <gtest/gtest.h>

#include "geom/matrix.h"
#include "geom/standard_views.h"
#include "geom/view_state.h"

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TheViewState.pivot = {120, 120, 25};
    TheViewState.viewMatrix = MatIdentity();
    TheViewState.requestedMatrix = MatIdentity();
    for (float& angle : StandardViewAngles) angle = 0;
  }
  void TearDown() override { SetUp(); }

  static Vec3 Image(Vec3 offset) {
    return TransformPoint(TheViewState.requestedMatrix, VecAdd(TheViewState.pivot, offset));
  }
  static void ExpectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.z, want.z, 1e-3);
  }
};
