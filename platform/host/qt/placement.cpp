#include "platform/host/qt/placement.h"

#include <algorithm>
#include <cstdint>

namespace {

// The start of a span of length inside [low, low + room), as near to wanted as fits.
int Clamped(int64_t wanted, int64_t length, int64_t low, int64_t room) {
  const int64_t highest = low + room - length;
  return static_cast<int>(std::max(low, std::min(wanted, highest)));
}

}  // namespace

TopDownRect CentredOver(const TopDownRect& owner, int width, int height,
                        const TopDownRect& screen) {
  // Sums in 64 bits: no rectangle overflows them.
  const int64_t x = int64_t{owner.x} + (int64_t{owner.width} - width) / 2;
  const int64_t y = int64_t{owner.y} + (int64_t{owner.height} - height) / 2;
  return TopDownRect{Clamped(x, width, screen.x, screen.width),
                     Clamped(y, height, screen.y, screen.height), width, height};
}
