/*
 * Keeps the light's settings in TheConfig usable from several threads. The three direction
 * components pass through one mutex so that they change together, while brightness and colour are
 * single words read and written atomically without it. The menu command and the start-up pass both
 * normalise a vector first and then store it through SetLightDirection.
 */
#include "geom/light.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "shell/config_record.h"

static_assert(std::atomic_ref<float>::required_alignment <= alignof(ConfigRecord));
static_assert(std::atomic_ref<uint32_t>::required_alignment <= alignof(ConfigRecord));
static_assert(std::atomic_ref<float>::is_always_lock_free);
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);

namespace {

// Held only while the three components are copied in or out.
constinit std::mutex LightLock;

// For k = 5 the column is 2 and the row 1, which gives (-15, 0, 20).
constexpr Vec3 LightPositionAt(int k) {
  int column = k % 3;
  int row = k / 3;
  return {static_cast<float>((column - 1) * -15), static_cast<float>((row - 1) * -15), 20.0f};
}

}  // namespace

constinit const Vec3 LightPositions[LightPositionCount] = {
    LightPositionAt(0), LightPositionAt(1), LightPositionAt(2),
    LightPositionAt(3), LightPositionAt(4), LightPositionAt(5),
    LightPositionAt(6), LightPositionAt(7), LightPositionAt(8),
};

void SetLightDirection(float x, float y, float z) {
  std::lock_guard<std::mutex> hold(LightLock);
  TheConfig.lightDirection[0] = x;
  TheConfig.lightDirection[1] = y;
  TheConfig.lightDirection[2] = z;
}

Vec3 CopyLightDirection() {
  std::lock_guard<std::mutex> hold(LightLock);
  return {TheConfig.lightDirection[0], TheConfig.lightDirection[1],
          TheConfig.lightDirection[2]};
}

int SetLightPosition(int command) {
  int k = command - LightPositionFirst;
  if (k < 0 || k >= LightPositionCount) return 1;
  // The z of 20 in each row keeps the length above zero, so this division is defined.
  Vec3 unit = VecNormalise(LightPositions[k]);
  SetLightDirection(unit.x, unit.y, unit.z);
  return 0;
}

// The copy and the store each take LightLock, which is not recursive, so it must not be held
// across this function. A direction written between the two would be overwritten.
void NormaliseConfiguredLight() {
  Vec3 v = CopyLightDirection();
  double x = v.x;
  double y = v.y;
  double z = v.z;
  double length = std::sqrt(x * x + y * y + z * z);
  // The negated test also catches a NaN. Squares of finite floats cannot overflow a double, so a
  // non-finite length means a non-finite component.
  if (!(length > 0.0) || !std::isfinite(length)) {
    v = {DefaultConfig.lightDirection[0], DefaultConfig.lightDirection[1],
         DefaultConfig.lightDirection[2]};
  }
  Vec3 unit = VecNormalise(v);
  SetLightDirection(unit.x, unit.y, unit.z);
}

float LoadLampBrightness() { return std::atomic_ref<float>(TheConfig.lampBrightness).load(); }

void StoreLampBrightness(float brightness) {
  std::atomic_ref<float>(TheConfig.lampBrightness).store(brightness);
}

uint32_t LoadBackgroundColour() {
  return std::atomic_ref<uint32_t>(TheConfig.backgroundColour).load();
}

void StoreBackgroundColour(uint32_t colour) {
  std::atomic_ref<uint32_t>(TheConfig.backgroundColour).store(colour);
}
