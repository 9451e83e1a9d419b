// The clock as the person sees it: time and date in the status line, hands, ring and light.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <numbers>

#include "app/drawing_thread.h"
#include "app/clock_pose.h"
#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "scene/startup_scene.h"
#include "tests/app/session_fixture.h"

namespace {

Mat4 ModelOf(int object) {
  std::lock_guard<std::mutex> guard(ViewLock());
  return StartupObjects[object].model;
}

// The model a turn about the object's centre gives, computed the way the clock does.
Mat4 TurnedZ(int object, double angle) {
  // Only the placement is wanted: the base part of the object, not its voxels.
  SceneObject copy = static_cast<const SceneObject&>(StartupObjects[object]);
  TurnAboutCentreZ(copy, angle);
  return copy.model;
}

Mat4 TurnedY(int object, double angle) {
  // Only the placement is wanted: the base part of the object, not its voxels.
  SceneObject copy = static_cast<const SceneObject&>(StartupObjects[object]);
  TurnAboutCentreY(copy, angle);
  return copy.model;
}

Vec3 SweepDirection(int counter) {
  const double a = (0.25 - counter / 30.0) * std::numbers::pi;
  const double x = 30 * std::cos(a), y = 40 * std::sin(a);
  const double length = std::sqrt(x * x + y * y + 10000);
  return {static_cast<float>(x / length), static_cast<float>(y / length),
          static_cast<float>(100 / length)};
}

void ExpectLight(Vec3 expected) {
  const Vec3 light = CopyLightDirection();
  EXPECT_EQ(light.x, expected.x);
  EXPECT_EQ(light.y, expected.y);
  EXPECT_EQ(light.z, expected.z);
}

TEST(ClockSession, FirstTickInMinuteZeroSetsTheHandsAndLeavesTheDateForTheNextMinute) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    session.setTime(12, 0, 7);
    ASSERT_TRUE(session.waitForFirstFrame());
    const uint64_t passes = ReadDrawingRecord().passes;
    session.tick();
    EXPECT_EQ(session.field(0), "12:00:07");
    EXPECT_EQ(session.field(1), "");
    EXPECT_TRUE(MatEquals(ModelOf(2), TurnedZ(2, MinuteHandAngle(0))));
    EXPECT_TRUE(MatEquals(ModelOf(3), TurnedZ(3, HourHandAngle(12, 0))));
    EXPECT_GT(ReadDrawingRecord().passes, passes) << "the hands were not drawn";
    session.setTime(12, 1, 0);
    session.tick();
    EXPECT_EQ(session.field(1), "24/12/126");
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ClockSession, EvenMinuteSweepsTheLightFromTheSecondAfterItStarts) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    session.setTime(10, 14, 20);
    ASSERT_TRUE(session.waitForFirstFrame());
    const Vec3 before = CopyLightDirection();
    session.tick();
    EXPECT_EQ(session.field(1), "24/12/126");
    ExpectLight(before);  // the sweep starts, the light stays for this tick
    session.setTime(10, 14, 21);
    session.tick();
    ExpectLight(SweepDirection(2));
    // A skipped second moves the sweep on by one step only.
    session.setTime(10, 14, 23);
    session.tick();
    ExpectLight(SweepDirection(3));
    // Two ticks in one second: only the time text is written again.
    session.tick();
    ExpectLight(SweepDirection(3));
    EXPECT_EQ(session.field(0), "10:14:23");
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ClockSession, OddMinuteSpinsTheTickRingFromTheFirstTick) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    session.setTime(9, 7, 30);
    ASSERT_TRUE(session.waitForFirstFrame());
    const Vec3 light = CopyLightDirection();
    session.tick();
    EXPECT_TRUE(MatEquals(ModelOf(1), TurnedY(1, TickRingAngle(30))));
    session.setTime(9, 7, 31);
    session.tick();
    EXPECT_TRUE(MatEquals(ModelOf(1), TurnedY(1, TickRingAngle(31))));
    // Second 59 stops the spin: the ring keeps that turn through the next seconds.
    session.setTime(9, 7, 59);
    session.tick();
    session.setTime(9, 8, 0);
    session.tick();
    EXPECT_TRUE(MatEquals(ModelOf(1), TurnedY(1, TickRingAngle(59))));
    ExpectLight(light);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ClockSession, ARunEndedDuringTheSweepStartsNextTimeWithThatLight) {
  const auto dir = TestDirectory();
  InChildProcess(dir, [] {
    Session session;
    session.setTime(10, 14, 20);
    ASSERT_TRUE(session.waitForFirstFrame());
    session.tick();
    for (int second = 21; second <= 25; ++second) {
      session.setTime(10, 14, second);
      session.tick();
    }
    ExpectLight(SweepDirection(6));
    EXPECT_EQ(session.quitWithF3(), 0);
  });
  InChildProcess(dir, [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    // Stored unit length, normalised again at the start: the same direction within a float.
    const Vec3 light = CopyLightDirection();
    const Vec3 expected = SweepDirection(6);
    EXPECT_NEAR(light.x, expected.x, 1e-6);
    EXPECT_NEAR(light.y, expected.y, 1e-6);
    EXPECT_NEAR(light.z, expected.z, 1e-6);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

}  // namespace
