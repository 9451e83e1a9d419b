/*
 * Checks the clock's angles as plain numbers and then the model matrices that SetClockHands and
 * SpinTickRing put into the global StartupObjects. The matrix tests set an object's centre first,
 * call the function and follow single points through the resulting model.
 */
#include "app/clock_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geom/matrix.h"
#include "scene/startup_scene.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(ClockPose, HandAnglesFollowTheTimeClockwiseFromTwelve) {
  struct Case {
    int hour, minute;
    double minuteAngle, hourAngle;
  };
  // At 06:30 the hour hand has gone 6.5 twelfths of a turn from pi/2, which is pi/2 - 13pi/12 =
  // -pi/2 - pi/12.
  const Case cases[] = {
      {0, 0, kPi / 2, kPi / 2},  // both at twelve (+y)
      {3, 0, kPi / 2, 0},        // the hour hand at three (+x)
      {15, 0, kPi / 2, 0},       // a whole turn past 03:00
      {6, 30, -kPi / 2, -kPi / 2 - kPi / 12},
      {0, 15, 0, kPi / 2 - kPi / 24},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MinuteHandAngle(c.minute), c.minuteAngle, 1e-12) << c.hour << ":" << c.minute;
    // The remainder folds the difference into -pi to pi, so angles a whole turn apart count as
    // equal, as 15:00 needs.
    EXPECT_NEAR(std::remainder(HourHandAngle(c.hour, c.minute) - c.hourAngle, 2 * kPi), 0.0, 1e-12)
        << c.hour << ":" << c.minute;
  }
  // The ring makes half a turn in 60 seconds, so second 30 stands at a quarter turn.
  EXPECT_NEAR(TickRingAngle(30), kPi / 2, 1e-12);
  EXPECT_NEAR(TickRingAngle(59), 59.0 / 60 * kPi, 1e-12);
}

void ExpectPoint(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(ClockPose, HandsTurnAboutTheirCentre) {
  VoxelObject& minuteHand = StartupObjects[2];
  VoxelObject& hourHand = StartupObjects[3];
  const Vec3 centre{120, 120, 20};
  // The centres must be set before SetClockHands, which builds the turn about them.
  minuteHand.centre = centre;
  hourHand.centre = centre;

  // 09:00: the minute hand turned from +x to +y (twelve), the hour hand to -x (nine).
  SetClockHands(9, 0);
  ExpectPoint(TransformPoint(minuteHand.model, centre), centre);
  ExpectPoint(TransformPoint(minuteHand.model, Vec3{130, 120, 20}), Vec3{120, 130, 20});
  ExpectPoint(TransformPoint(minuteHand.model, Vec3{120, 120, 30}), Vec3{120, 120, 30});
  ExpectPoint(TransformPoint(hourHand.model, Vec3{130, 120, 20}), Vec3{110, 120, 20});

  // 15:00 shows the same as 03:00.
  SetClockHands(3, 0);
  // A copy, because the next call overwrites the object's model.
  const Mat4 three = hourHand.model;
  SetClockHands(15, 0);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(hourHand.model.m[i][j], three.m[i][j], 1e-4);
  }
  ExpectPoint(TransformPoint(hourHand.model, Vec3{130, 120, 20}), Vec3{130, 120, 20});
}

TEST(ClockPose, TickRingSpinsAboutItsVerticalAxis) {
  VoxelObject& ring = StartupObjects[1];
  const Vec3 centre{120, 120, 25};
  ring.centre = centre;
  SpinTickRing(30);  // a quarter turn: +x goes to -z, +y stays
  ExpectPoint(TransformPoint(ring.model, centre), centre);
  ExpectPoint(TransformPoint(ring.model, Vec3{130, 120, 25}), Vec3{120, 120, 15});
  ExpectPoint(TransformPoint(ring.model, Vec3{120, 135, 25}), Vec3{120, 135, 25});
  // Second 0 brings the point back to where it began, so a spin replaces the earlier turn and does
  // not add to it.
  SpinTickRing(0);
  ExpectPoint(TransformPoint(ring.model, Vec3{130, 120, 25}), Vec3{130, 120, 25});
}

}  // namespace
