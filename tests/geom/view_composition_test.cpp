/*
 * Checks how a view is composed for a client rectangle and how the standard-view commands choose
 * its angles. ComposeViewForRect takes the zoom from viewMatrix and the pivot from TheViewState,
 * and leaves its result in requestedMatrix; Image then shows where a point beside the pivot lands.
 * SetStandardViewForRect first updates the shared StandardViewAngles and then requests the view.
 * Both work on global state, which the fixture resets around each test.
 */
#include "geom/view_composition.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include "geom/standard_views.h"
#include "geom/view_state.h"
#include "tests/geom/view_fixture.h"

namespace {

// RECTL lists left, bottom, right, top, so the centre is (200, 150), the point where the tests
// expect the pivot.
constexpr RECTL Client400x300{0, 0, 400, 300};

class ViewComposition : public ViewFixture {};

TEST_F(ViewComposition, StartsWithTheDefaultBoxAndIdentityMatrices) {
  // The two arguments are opposite corners of a box. The pivot is their midpoint, (0 + 201) / 2 =
  // 100.5 on each axis.
  ViewState fresh(Vec3{0, 0, 0}, Vec3{201, 201, 201});
  EXPECT_EQ(fresh.pivot.x, 100.5f);
  EXPECT_EQ(fresh.pivot.y, 100.5f);
  EXPECT_EQ(fresh.pivot.z, 100.5f);
  EXPECT_EQ(fresh.halfExtent, 100.5f);
  EXPECT_TRUE(MatEquals(fresh.viewMatrix, MatIdentity()));
  EXPECT_TRUE(MatEquals(fresh.toolStartMatrix, MatIdentity()));
  EXPECT_TRUE(MatEquals(fresh.requestedMatrix, MatIdentity()));
  EXPECT_EQ(fresh.scene.count.load(), 0);
  // The sides are 10, 50 and 4, so half the largest is 25.
  ViewState flat(Vec3{10, 0, 0}, Vec3{20, 50, 4});
  EXPECT_EQ(flat.halfExtent, 25.0f) << "half the largest side";
}

TEST_F(ViewComposition, CentresThePivotAndKeepsTheZoom) {
  const float startup[3] = {15, -15, 0};
  for (double zoom : {1.0, 2.0, 0.25}) {
    SCOPED_TRACE(zoom);
    // An earlier pan in the current view is dropped; only its zoom survives.
    TheViewState.viewMatrix = MatMultiply(MatMultiply(MatRotateY(0.7), MatScale({float(zoom),
                                          float(zoom), float(zoom)})), MatTranslate({33, -7, 5}));
    ComposeViewForRect(Client400x300, startup);
    ExpectNear(Image({0, 0, 0}), {200, 150, 0});
    EXPECT_NEAR(ViewZoom(TheViewState.requestedMatrix), zoom, 1e-6);
  }
  // A view collapsed to a point (or broken) comes back at zoom 1, never stays invisible.
  for (float zoom : {0.0f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(zoom);
    TheViewState.viewMatrix = MatScale({zoom, zoom, zoom});
    ComposeViewForRect(Client400x300, startup);
    EXPECT_NEAR(ViewZoom(TheViewState.requestedMatrix), 1.0, 1e-6);
    ExpectNear(Image({0, 0, 0}), {200, 150, 0});
  }
  // The centre is half the size, wherever the rectangle lies; an empty or inverted
  // rectangle (a minimised window) still gives a finite view with that centre.
  struct Case {
    RECTL rect;
    Vec3 centre;
  };
  // The first case is 411 - 10 = 401 wide, so its centre is 200.5. The inverted one gives (10 -
  // 30) / 2 = -10 and (0 - 30) / 2 = -15. In the last, INT32_MIN - INT32_MAX does not fit in 32
  // bits, so the difference must be taken in a wider type.
  const Case cases[] = {
      {RECTL{10, 20, 411, 321}, {200.5f, 150.5f, 0}},
      {RECTL{0, 0, 0, 0}, {0, 0, 0}},
      {RECTL{50, 40, 50, 40}, {0, 0, 0}},
      {RECTL{30, 30, 10, 0}, {-10, -15, 0}},
      {RECTL{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {-2147483647.5f, -2147483647.5f, 0}},
  };
  for (const Case& c : cases) {
    TheViewState.viewMatrix = MatIdentity();
    ComposeViewForRect(c.rect, startup);
    for (const auto& row : TheViewState.requestedMatrix.m)
      for (double element : row) EXPECT_TRUE(std::isfinite(element));
    const Vec3 image = Image({0, 0, 0});
    // Near 2^31 neighbouring floats lie 128 or more apart, so a fixed 1e-3 would be too strict;
    // the relative term allows about 215 there.
    EXPECT_NEAR(image.x, c.centre.x, 1e-3 + 1e-7 * std::fabs(c.centre.x)) << c.rect.xLeft << "," << c.rect.xRight;
    EXPECT_NEAR(image.y, c.centre.y, 1e-3 + 1e-7 * std::fabs(c.centre.y)) << c.rect.yBottom << "," << c.rect.yTop;
  }
}

TEST_F(ViewComposition, TopViewMapsSceneUnitsToPixels) {
  const float top[3] = {0, 0, 0};
  ComposeViewForRect(Client400x300, top);
  ExpectNear(Image({1, 0, 0}), {201, 150, 0});
  ExpectNear(Image({0, 1, 0}), {200, 151, 0});
  ExpectNear(Image({0, 0, 1}), {200, 150, 1});
}

TEST_F(ViewComposition, TurnsAboutXThenYThenZ) {
  struct Case {
    float angles[3];
    Vec3 offset;
    Vec3 image;
  };
  // The cases with two angles pin down the order. For {90, 90, 0}, turning about y first would
  // leave the y offset alone, and the turn about x would then give (200, 150, 1) instead of (201,
  // 150, 0).
  const Case cases[] = {
      {{90, 0, 0}, {0, 1, 0}, {200, 150, 1}},    // y turns towards z
      {{0, 90, 0}, {0, 0, 1}, {201, 150, 0}},    // z turns towards x
      {{0, 0, 90}, {1, 0, 0}, {200, 151, 0}},    // x turns towards y
      {{90, 90, 0}, {0, 1, 0}, {201, 150, 0}},   // y -> z about x, then z -> x about y
      {{0, 90, 90}, {0, 0, 1}, {200, 151, 0}},   // z -> x about y, then x -> y about z
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angles[0] << " " << c.angles[1] << " " << c.angles[2]);
    ComposeViewForRect(Client400x300, c.angles);
    ExpectNear(Image(c.offset), c.image);
  }
}

TEST_F(ViewComposition, IsTheProductOfRotationsScaleAndTranslationExactly) {
  TheViewState.viewMatrix = MatScale({1.5f, 1.5f, 1.5f});
  const float angles[3] = {240, 120, 30};
  ComposeViewForRect(Client400x300, angles);
  // MatEquals is exact, so the factors must be multiplied in this grouping; another grouping can
  // differ in the last bits.
  Mat4 r = MatMultiply(MatMultiply(MatRotateX(240 * DegToRad), MatRotateY(120 * DegToRad)),
                       MatRotateZ(30 * DegToRad));
  Mat4 v = MatMultiply(r, MatScale({1.5f, 1.5f, 1.5f}));
  // This is where the pivot lands after rotation and scale. The translation carries it from there
  // to (200, 150, 0).
  Vec3 c = TransformPoint(v, TheViewState.pivot);
  Mat4 want = MatMultiply(v, MatTranslate({200.0f - c.x, 150.0f - c.y, 0.0f - c.z}));
  EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, want));
  EXPECT_TRUE(MatEquals(TheViewState.viewMatrix, MatScale({1.5f, 1.5f, 1.5f})))
      << "only the requested view changes";
}

TEST_F(ViewComposition, StandardViewsSetTheirAngles) {
  for (const StandardView& view : StandardViews) {
    ASSERT_EQ(SetStandardViewForRect(Client400x300, view.command), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(StandardViewAngles[i], float(view.angles[i]));
    ExpectNear(Image({0, 0, 0}), {200, 150, 0});
  }
  const int32_t iso[3] = {240, 120, 30};
  const int32_t back[3] = {90, 0, 180};
  // The table is indexed by command minus StandardViewFirst, so its rows must stay in command
  // order without gaps.
  EXPECT_EQ(StandardViews[317 - StandardViewFirst].command, 317);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(StandardViews[317 - StandardViewFirst].angles[i], iso[i]);
    EXPECT_EQ(StandardViews[314 - StandardViewFirst].angles[i], back[i]);
  }
  // The bottom view looks from below: a point above the pivot lies behind it.
  EXPECT_EQ(SetStandardViewForRect(Client400x300, 312), 0);
  ExpectNear(Image({0, 0, 1}), {200, 150, -1});
}

TEST_F(ViewComposition, TurnOverFlipsTheXAngleOnly) {
  struct Case {
    const char* name;
    int first;         // a standard view, or 0 to start from the given angles
    float start[3];
    float sequence[3];  // x after each of three Turn overs
  };
  // The sequences follow from truncating x to an int, adding 180 and taking the remainder by 360,
  // whose sign is that of the dividend. Iso goes 240 + 180 = 420 to 60; -200 goes to -20, then
  // 160, then 340; -90.7 becomes -90 and then 90.
  const Case cases[] = {
      {"Front", 313, {}, {90, 270, 90}},
      {"Iso", 317, {}, {60, 240, 60}},
      {"before any standard view", 0, {0, 0, 0}, {180, 0, 180}},
      {"negative remainder", 0, {-200, 5, 7}, {-20, 160, 340}},
      {"fraction truncated towards zero", 0, {-90.7f, 1, 2}, {90, 270, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) StandardViewAngles[i] = c.start[i];
    if (c.first != 0) {
      EXPECT_EQ(SetStandardViewForRect(Client400x300, c.first), 0);
    }
    // Read after the standard view has been set, because that command replaces all three angles.
    float y = StandardViewAngles[1];
    float z = StandardViewAngles[2];
    for (float x : c.sequence) {
      ASSERT_EQ(SetStandardViewForRect(Client400x300, StandardViewTurnOver), 0);
      EXPECT_EQ(StandardViewAngles[0], x);
      EXPECT_EQ(StandardViewAngles[1], y);
      EXPECT_EQ(StandardViewAngles[2], z);
    }
  }
}

TEST_F(ViewComposition, IgnoresOtherCommands) {
  // A value other than the fixture's 0 makes an unwanted reset of the angles visible.
  StandardViewAngles[0] = 30;
  for (int command : {310, 321, 331, -1}) {
    EXPECT_EQ(SetStandardViewForRect(Client400x300, command), 1) << command;
    EXPECT_EQ(StandardViewAngles[0], 30);
    EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, MatIdentity())) << command;
  }
  StandardViewAngles[0] = INFINITY;
  EXPECT_EQ(SetStandardViewForRect(Client400x300, StandardViewTurnOver), 0);
  EXPECT_EQ(StandardViewAngles[0], 180) << "an angle no int holds counts as 0";
}

}  // namespace
