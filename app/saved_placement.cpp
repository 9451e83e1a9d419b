#include "app/saved_placement.h"

#include <cstdint>

#include "platform/win/win.h"

namespace {

constexpr LONG PlacementLimit = 2000;

// Some of [start, start + length) lies in [0, extent); in 64 bits, so that no sum overflows.
bool Meets(int64_t start, int64_t length, int64_t extent) {
  return start < extent && start + length > 0;
}

}  // namespace

bool TakesSavedPlacement(const ConfigRecord& record, SIZEL screen) {
  if (record.frameX <= 0 || record.frameX >= PlacementLimit) return false;
  const auto fits = [](int32_t side) { return side > 0 && side <= LargestWindowSide; };
  if (!fits(record.frameWidth) || !fits(record.frameHeight)) return false;
  return Meets(record.frameX, record.frameWidth, screen.cx) &&
         Meets(record.frameY, record.frameHeight, screen.cy);
}
