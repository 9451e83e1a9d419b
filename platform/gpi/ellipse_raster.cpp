#include "platform/gpi/ellipse_raster.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Offsets {
  int64_t first;
  int64_t last;  // inclusive; empty when last < first
};

// Visits, in increasing order and once each, the offsets d in [0, limit] for which
// centre + d or centre - d lies in [0, size): only those can give a visible pixel.
template <class Visit>
void ForEachVisibleOffset(int64_t centre, int64_t size, int64_t limit, Visit visit) {
  Offsets plus{std::max<int64_t>(-centre, 0), std::min(size - 1 - centre, limit)};
  Offsets minus{std::max<int64_t>(centre - size + 1, 0), std::min(centre, limit)};
  if (plus.last < plus.first) {
    plus = minus;
    minus = {1, 0};
  } else if (minus.first <= minus.last) {
    if (minus.first < plus.first) std::swap(plus, minus);
    if (minus.first <= plus.last + 1) {  // overlapping or adjacent: one run
      plus.last = std::max(plus.last, minus.last);
      minus = {1, 0};
    }
  }
  for (int64_t d = plus.first; d <= plus.last; ++d) visit(d);
  for (int64_t d = minus.first; d <= minus.last; ++d) visit(d);
}

struct EllipseWriter {
  uint32_t* pixels;
  int64_t width;
  int64_t height;
  int64_t centreX;
  int64_t centreY;
  uint32_t colour;
  uint32_t keepMask;  // all ones for exclusive-or, zero for overpaint
  int64_t minX = INT64_MAX;
  int64_t minY = INT64_MAX;
  int64_t maxX = INT64_MIN;
  int64_t maxY = INT64_MIN;

  void plot(int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint32_t& pixel = pixels[y * width + x];
    pixel = (pixel & keepMask) ^ colour;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }

  // The four mirror images of a quadrant point; those on an axis coincide and are written once.
  void plotMirrored(int64_t dx, int64_t dy) {
    plot(centreX + dx, centreY + dy);
    if (dx != 0) plot(centreX - dx, centreY + dy);
    if (dy != 0) plot(centreX + dx, centreY - dy);
    if (dx != 0 && dy != 0) plot(centreX - dx, centreY - dy);
  }
};

// The rounded height of the quadrant outline above offset x (0 <= x <= a), and its mirror.
// A circle takes the square root directly so that both give exactly the same values.
int64_t RoundedOrdinate(int64_t x, int64_t a, int64_t b) {
  if (a == 0) return b;
  const double root = std::sqrt(static_cast<double>(a * a - x * x));
  if (a == b) return std::llround(root);
  return std::llround(static_cast<double>(b) * root / static_cast<double>(a));
}

// Whether the outline at quadrant pixel (x, y) is no steeper than 45 degrees: b^2 x <= a^2 y.
bool FlatAt(int64_t x, int64_t y, int64_t a, int64_t b) {
  return static_cast<__int128>(b * b) * x <= static_cast<__int128>(a * a) * y;
}

// The last column offset that the columns draw: the last x whose pixel is still flat, so
// that the columns and the rows meet at the 45-degree point without a gap. Starts from the
// exact 45-degree point and moves by the few pixels that rounding shifts it.
int64_t LastFlatColumn(int64_t a, int64_t b) {
  if (a == 0) return 0;
  const double diagonal = std::sqrt(static_cast<double>(a * a + b * b));
  int64_t x = std::min<int64_t>(a, std::floor(static_cast<double>(a * a) / diagonal));
  while (x < a && FlatAt(x + 1, RoundedOrdinate(x + 1, a, b), a, b)) ++x;
  while (x > 0 && !FlatAt(x, RoundedOrdinate(x, a, b), a, b)) --x;
  return x;
}

}  // namespace

RECTL RasterEllipse(PixelSurface& surface, POINTL centre, int64_t a, int64_t b, uint32_t colour,
                    bool exclusiveOr) {
  const RECTL nothing{0, 0, 0, 0};
  if (surface.width() == 0 || surface.height() == 0) return nothing;
  if (a < 0 || b < 0 || a > MAX_ELLIPSE_AXIS || b > MAX_ELLIPSE_AXIS) return nothing;

  // Columns up to the 45-degree point, rows up to it; the rows use the same rule with the
  // axes swapped, so a circle stays symmetric about its diagonals.
  const int64_t lastColumn = LastFlatColumn(a, b);
  const int64_t lastRow = LastFlatColumn(b, a);

  EllipseWriter writer{surface.row(0), surface.width(), surface.height(), centre.x, centre.y,
                       colour, exclusiveOr ? 0xFFFFFFFFu : 0u};
  ForEachVisibleOffset(centre.x, surface.width(), lastColumn, [&](int64_t x) {
    writer.plotMirrored(x, RoundedOrdinate(x, a, b));
  });
  ForEachVisibleOffset(centre.y, surface.height(), lastRow, [&](int64_t y) {
    const int64_t x = RoundedOrdinate(y, b, a);
    if (x <= lastColumn && RoundedOrdinate(x, a, b) == y) return;  // a column gave it already
    writer.plotMirrored(x, y);
  });
  if (writer.maxX < writer.minX) return nothing;
  return RECTL{static_cast<LONG>(writer.minX), static_cast<LONG>(writer.minY),
               static_cast<LONG>(writer.maxX + 1), static_cast<LONG>(writer.maxY + 1)};
}
