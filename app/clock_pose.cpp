/*
 * Turns a time into model matrices for three start-up objects. Each matrix is built afresh from
 * the identity and the object's centre, so a pose depends only on the latest angle: rounding
 * errors do not add up and a skipped tick does no harm.
 */
#include "app/clock_pose.h"

#include <mutex>
#include <numbers>

#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "scene/startup_scene.h"

namespace {

// Start-up objects 2, 3 and 4.
VoxelObject& TickRing() { return StartupObjects[1]; }
VoxelObject& MinuteHand() { return StartupObjects[2]; }
VoxelObject& HourHand() { return StartupObjects[3]; }

// Moves the centre to the origin, turns, and moves it back (row vectors: left applies first).
Mat4 TurnedAboutCentre(Vec3 centre, const Mat4& turn) {
  Mat4 model = MatMultiply(MatIdentity(), MatTranslate(VecNegate(centre)));
  model = MatMultiply(model, turn);
  return MatMultiply(model, MatTranslate(centre));
}

}  // namespace

double MinuteHandAngle(int minute) { return (0.5 - minute / 30.0) * std::numbers::pi; }

double HourHandAngle(int hour, int minute) {
  // The hour may run to 23: 15:00 gives (0.25 - 15 / 12) 2 pi = -2 pi, the same direction as the 0
  // of 3:00.
  return (0.25 - (minute / 60.0 + hour) / 12.0) * 2.0 * std::numbers::pi;
}

double TickRingAngle(int second) { return second / 60.0 * std::numbers::pi; }

void TurnAboutCentreZ(SceneObject& object, double angle) {
  object.model = TurnedAboutCentre(object.centre, MatRotateZ(static_cast<float>(angle)));
}

void TurnAboutCentreY(SceneObject& object, double angle) {
  object.model = TurnedAboutCentre(object.centre, MatRotateY(static_cast<float>(angle)));
}

void SetClockHands(int hour, int minute) {
  // One hold covers both hands, so a reader under the lock never sees them at different times.
  std::lock_guard<std::mutex> guard(ViewLock());
  TurnAboutCentreZ(MinuteHand(), MinuteHandAngle(minute));
  TurnAboutCentreZ(HourHand(), HourHandAngle(hour, minute));
}

void SpinTickRing(int second) {
  std::lock_guard<std::mutex> guard(ViewLock());
  TurnAboutCentreY(TickRing(), TickRingAngle(second));
}
