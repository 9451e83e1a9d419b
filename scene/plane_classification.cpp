#include "scene/plane_classification.h"

int32_t ClassifyPlane(uint8_t* marks, int32_t sizeX, int32_t sizeY) {
  const int64_t row = sizeX;
  const int64_t planeSize = int64_t{sizeX} * sizeY;
  const uint8_t* previous = marks;
  uint8_t* current = marks + planeSize;
  const uint8_t* next = marks + 2 * planeSize;
  int32_t surface = 0;
  for (int32_t y = 1; y <= sizeY - 2; ++y) {
    for (int32_t x = 1; x <= sizeX - 2; ++x) {
      const int64_t i = y * row + x;
      if (current[i] == 0) continue;
      const bool left = current[i - 1] == 0;
      const bool right = current[i + 1] == 0;
      const bool below = current[i - row] == 0;
      const bool above = current[i + row] == 0;
      const bool back = previous[i] == 0;
      const bool front = next[i] == 0;
      const bool edge = current[i - row - 1] == 0 || current[i - row + 1] == 0 || current[i + row - 1] == 0 ||
                        current[i + row + 1] == 0 || previous[i - 1] == 0 || previous[i + 1] == 0 ||
                        previous[i - row] == 0 || previous[i + row] == 0 || next[i - 1] == 0 ||
                        next[i + 1] == 0 || next[i - row] == 0 || next[i + row] == 0;
      if (!(left || right || below || above || back || front || edge)) continue;
      // Codes replace a solid mark by another non-zero value, so the voxels visited later
      // still see this one as solid.
      const uint8_t code = static_cast<uint8_t>(SurfaceCodeBase + (left ? EmptyLeft : 0) + (right ? EmptyRight : 0) +
                                                (below ? EmptyBelow : 0) + (above ? EmptyAbove : 0) +
                                                (back ? EmptyBack : 0) + (front ? EmptyFront : 0));
      current[i] = code;
      if (code >= 2) ++surface;
    }
  }
  return surface;
}
