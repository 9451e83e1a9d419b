/*
 * Copies pixels from a window's surface or from the renderer's buffer into one common layout, so
 * that the two pictures can be compared pixel by pixel. Both readers return an empty picture when
 * their source does not exist, and an empty actual picture compares as no difference.
 */
#include "app/picture_readback.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/win/win.h"
#include "render/display_surface.h"

PixelPicture ReadWindowPixels(HWND window) {
  PixelPicture picture;
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  if (!surface) return picture;
  // Held for the whole copy, so that size and rows are read under one lock.
  std::lock_guard<std::mutex> guard(surface->mutex());
  picture.width = surface->width();
  picture.height = surface->height();
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* row = surface->row(y);
    picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
  }
  return picture;
}

PixelPicture ReadRenderedPicture(int32_t width, int32_t height) {
  PixelPicture picture;
  if (!DisplayBits) return picture;
  picture.width = std::clamp(width, 0, BufferWidth);
  picture.height = std::clamp(height, 0, BufferHeight);
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  for (int32_t y = 0; y < picture.height; ++y) {
    // RowOffsets counts pixels of three bytes: an offset of 640 starts at byte 1920.
    const uint8_t* bgr = DisplayBits + 3 * static_cast<size_t>(RowOffsets[y]);
    for (int32_t x = 0; x < picture.width; ++x, bgr += 3) {
      picture.pixels.push_back(uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0]);
    }
  }
  return picture;
}

PictureDifference ComparePictures(const PixelPicture& actual, const PixelPicture& expected) {
  PictureDifference difference;
  for (int32_t y = 0; y < actual.height; ++y) {
    for (int32_t x = 0; x < actual.width; ++x) {
      // Only actual's area is walked: 4x4 against an expected 3x4 counts four differences, the
      // reverse none.
      const bool covered = x < expected.width && y < expected.height;
      const uint32_t want = covered ? expected.at(x, y) : 0;
      if (covered && actual.at(x, y) == want) continue;
      if (difference.count++ == 0) {
        difference.x = x;
        difference.y = y;
        difference.actual = actual.at(x, y);
        difference.expected = want;
      }
    }
  }
  return difference;
}
