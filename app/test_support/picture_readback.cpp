/*
 * Copies, compares and digests pixels of the render window and of the renderer's bitmap. Both are
 * walked from row 0 upwards and left to right, so the first difference noted is the lowest, then
 * leftmost one. The window's surface is read under its own mutex; the bitmap has none here, which
 * is why the caller must keep render cycles away.
 */
#include "app/test_support/picture_readback.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/pass/renderer.h"

namespace {

// The picture lies in the bitmap's memory at the buffer's layout only once the bitmap has the
// buffer's size (a pass given up after a size change leaves it at the last one).
bool Readable(const Renderer& renderer) {
  return renderer.surface.bits && BitmapMatchesBuffer(renderer);
}

// Only the upper bounds are tested: x and y must not be negative, and the callers count from 0.
bool Covers(const Renderer& renderer, int32_t x, int32_t y) {
  return Readable(renderer) && x < renderer.size.width && y < renderer.size.height;
}

// Row offsets count pixels, hence the factor 3 for bytes: offset 640 and x 2 give byte 1926. Blue
// comes first, so the bytes 30 20 10 (hex) become 0x102030.
uint32_t PictureAt(const Renderer& renderer, int32_t x, int32_t y) {
  const uint8_t* bgr =
      renderer.surface.bits + 3 * (static_cast<size_t>(renderer.size.rowOffsets[y]) + x);
  return uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0];
}

// Counts each difference but keeps place and colours of the first alone.
void Note(PictureDifference* difference, int32_t x, int32_t y, uint32_t actual, uint32_t expected) {
  if (difference->count++ > 0) return;
  difference->x = x;
  difference->y = y;
  difference->actual = actual;
  difference->expected = expected;
}

}  // namespace

PixelPicture ReadRenderedPicture(const Renderer& renderer, int32_t width, int32_t height) {
  PixelPicture picture;
  if (!Readable(renderer)) return picture;
  // A negative size becomes 0 and one beyond the buffer is cut to it.
  picture.width = std::clamp(width, 0, renderer.size.width);
  picture.height = std::clamp(height, 0, renderer.size.height);
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      picture.pixels.push_back(PictureAt(renderer, x, y));
    }
  }
  return picture;
}

// Without a surface nothing is compared and the count stays 0.
PictureDifference CompareWindowWithPicture(const Renderer& renderer, HWND window) {
  PictureDifference difference;
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  if (!surface) return difference;
  std::lock_guard<std::mutex> guard(surface->mutex());
  for (int32_t y = 0; y < surface->height(); ++y) {
    const uint32_t* row = surface->row(y);
    for (int32_t x = 0; x < surface->width(); ++x) {
      const bool covered = Covers(renderer, x, y);
      const uint32_t expected = covered ? PictureAt(renderer, x, y) : 0;
      // A pixel outside the picture counts as different even when it is black, like the 0 noted as
      // expected.
      if (!covered || row[x] != expected) Note(&difference, x, y, row[x], expected);
    }
  }
  return difference;
}

PictureDifference ComparePictureWith(const Renderer& renderer, const PixelPicture& earlier) {
  PictureDifference difference;
  for (int32_t y = 0; y < earlier.height; ++y) {
    for (int32_t x = 0; x < earlier.width; ++x) {
      const bool covered = Covers(renderer, x, y);
      const uint32_t actual = covered ? PictureAt(renderer, x, y) : 0;
      if (!covered || actual != earlier.at(x, y)) Note(&difference, x, y, actual, earlier.at(x, y));
    }
  }
  return difference;
}

std::vector<uint64_t> WindowRowDigests(HWND window) {
  std::vector<uint64_t> digests;
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  if (!surface) return digests;
  std::lock_guard<std::mutex> guard(surface->mutex());
  for (int32_t y = 0; y < surface->height(); ++y) {
    // FNV-1a over the row's pixels and its width.
    uint64_t digest = 0xCBF29CE484222325u ^ static_cast<uint32_t>(surface->width());
    const uint32_t* row = surface->row(y);
    // Takes a whole 32-bit pixel per step. The product wraps modulo 2^64, and multiplying after
    // each pixel makes their order matter.
    for (int32_t x = 0; x < surface->width(); ++x) digest = (digest ^ row[x]) * 0x100000001B3u;
    digests.push_back(digest);
  }
  return digests;
}
