/*
 * Draws a clipped line by working out which steps along its longer axis are visible and then
 * walking just those with integer error arithmetic. RasterLine finds the visible run of steps,
 * computes the exact position and error at its first step, and passes them to Walk, so a clipped
 * line hits the same pixels as the unclipped one. The surface must be in the words layout, since
 * pixels are addressed as one array starting at row 0.
 */
#include "platform/gpi/line_raster.h"

#include <algorithm>

namespace {

// Wide enough for products of two coordinate differences (each up to 2^32).
using Wide = __int128;

struct Steps {
  int64_t first;
  int64_t last;  // inclusive; empty when last < first
};

Steps Intersect(Steps a, Steps b) {
  return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// The steps i for which start + direction * i lies in [0, limit).
Steps StepsInside(int64_t start, int64_t direction, int64_t limit) {
  // With start -3, direction 1 and limit 10 the steps are 3..12, which reach coordinates 0..9;
  // with start 12 and direction -1 they are also 3..12, reaching 9..0.
  return direction > 0 ? Steps{-start, limit - 1 - start} : Steps{start - limit + 1, start};
}

// Ceiling of numerator / denominator for a non-negative numerator and a positive denominator.
int64_t CeilDivide(Wide numerator, Wide denominator) {
  return static_cast<int64_t>((numerator + denominator - 1) / denominator);
}

// Needs error in [0, errorWrap) on entry and errorStep no larger than errorWrap; then one
// subtraction per step is enough to bring error back into range. After the last pixel offset may
// point outside the surface, but it is not used again.
template <bool ExclusiveOr>
void Walk(uint32_t* pixels, int64_t offset, int64_t count, int64_t majorStride,
          int64_t minorStride, int64_t error, int64_t errorStep, int64_t errorWrap,
          uint32_t colour) {
  for (int64_t k = 0; k < count; ++k) {
    if constexpr (ExclusiveOr) {
      pixels[offset] ^= colour;
    } else {
      pixels[offset] = colour;
    }
    offset += majorStride;
    error += errorStep;
    if (error >= errorWrap) {
      error -= errorWrap;
      offset += minorStride;
    }
  }
}

}  // namespace

RECTL RasterLine(PixelSurface& surface, POINTL from, POINTL to, uint32_t colour,
                 bool exclusiveOr) {
  const RECTL nothing{0, 0, 0, 0};
  const int64_t width = surface.width();
  const int64_t height = surface.height();
  if (width == 0 || height == 0) return nothing;

  // Step i = 0..major moves the major coordinate by majorDirection and puts the minor one at
  // minorDirection * q(i), q(i) = floor((2 i minor + major) / (2 major)): the rounded position.
  const int64_t dx = static_cast<int64_t>(to.x) - from.x;
  const int64_t dy = static_cast<int64_t>(to.y) - from.y;
  // A tie counts as x-major, so major is never less than minor and the minor coordinate moves by
  // at most one pixel per step.
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t majorStart = xMajor ? from.x : from.y;
  const int64_t minorStart = xMajor ? from.y : from.x;
  const int64_t majorDelta = xMajor ? dx : dy;
  const int64_t minorDelta = xMajor ? dy : dx;
  const int64_t major = majorDelta < 0 ? -majorDelta : majorDelta;
  const int64_t minor = minorDelta < 0 ? -minorDelta : minorDelta;
  const int64_t majorDirection = majorDelta < 0 ? -1 : 1;
  const int64_t minorDirection = minorDelta < 0 ? -1 : 1;
  const int64_t majorLimit = xMajor ? width : height;
  const int64_t minorLimit = xMajor ? height : width;

  Steps steps = Intersect({0, major}, StepsInside(majorStart, majorDirection, majorLimit));
  // This is a range of q values, not of steps; it is turned into steps below. For a line parallel
  // to an axis it is just 0, or empty when the line lies outside.
  const Steps rounded = Intersect({0, minor}, StepsInside(minorStart, minorDirection, minorLimit));
  if (steps.last < steps.first || rounded.last < rounded.first) return nothing;
  if (minor > 0) {
    // q(i) grows with i, so the steps whose q lies in the visible range form one run.
    if (rounded.first > 0) {
      // The first step with q(i) >= r satisfies 2 i minor >= (2 r - 1) major. For major 5, minor 2
      // and r = 1 that is ceil(5 / 4) = 2. The test above keeps the numerator from going negative,
      // as CeilDivide requires.
      steps.first = std::max(steps.first,
                             CeilDivide(Wide(2 * rounded.first - 1) * major, Wide(2 * minor)));
    }
    // The last visible step is the one before q reaches rounded.last + 1: with major 5, minor 2
    // and rounded.last = 1 it is ceil(15 / 4) - 1 = 3.
    steps.last = std::min(steps.last,
                          CeilDivide(Wide(2 * rounded.last + 1) * major, Wide(2 * minor)) - 1);
    if (steps.last < steps.first) return nothing;
  }

  // A line of a single point has major 0; the minimum of 1 avoids dividing by zero and gives q =
  // 0, so its one pixel is still drawn.
  const int64_t errorWrap = std::max<int64_t>(2 * major, 1);
  auto roundedAt = [&](int64_t i) {
    return static_cast<int64_t>((Wide(2) * i * minor + major) / errorWrap);
  };
  const int64_t firstQ = roundedAt(steps.first);
  // The remainder of the division that gives firstQ, so Walk resumes mid-line exactly. For major 5
  // and minor 2, step 2 gives 13 / 10: q is 1 and the error 3.
  const int64_t error = static_cast<int64_t>((Wide(2) * steps.first * minor + major) % errorWrap);
  const int64_t lastQ = roundedAt(steps.last);

  const int64_t firstMajor = majorStart + majorDirection * steps.first;
  const int64_t firstMinor = minorStart + minorDirection * firstQ;
  const int64_t lastMajor = majorStart + majorDirection * steps.last;
  const int64_t lastMinor = minorStart + minorDirection * lastQ;
  const int64_t firstX = xMajor ? firstMajor : firstMinor;
  const int64_t firstY = xMajor ? firstMinor : firstMajor;
  const int64_t lastX = xMajor ? lastMajor : lastMinor;
  const int64_t lastY = xMajor ? lastMinor : lastMajor;

  const int64_t majorStride = xMajor ? majorDirection : majorDirection * width;
  const int64_t minorStride = xMajor ? minorDirection * width : minorDirection;
  const int64_t count = steps.last - steps.first + 1;
  uint32_t* pixels = surface.row(0);
  const int64_t offset = firstY * width + firstX;
  if (exclusiveOr) {
    Walk<true>(pixels, offset, count, majorStride, minorStride, error, 2 * minor, errorWrap, colour);
  } else {
    Walk<false>(pixels, offset, count, majorStride, minorStride, error, 2 * minor, errorWrap,
                colour);
  }
  // Neither coordinate ever turns back along the line, so the first and last pixels are opposite
  // corners of the bounds; 1 is added because right and top are exclusive.
  return RECTL{static_cast<LONG>(std::min(firstX, lastX)), static_cast<LONG>(std::min(firstY, lastY)),
               static_cast<LONG>(std::max(firstX, lastX) + 1),
               static_cast<LONG>(std::max(firstY, lastY) + 1)};
}
