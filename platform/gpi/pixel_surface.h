// The pixels a presentation space draws into: a memory bitmap or a window's own pixels.
// This is the seam between the graphics services and the window services: a window owns a
// surface, any thread may draw into it under its lock, and the host reads it under the same lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/types.h"

class PixelSurface {
 public:
  // Pixels are 0x00RRGGBB; row 0 is the bottom row.
  PixelSurface(int32_t width = 0, int32_t height = 0);

  PixelSurface(const PixelSurface&) = delete;
  PixelSurface& operator=(const PixelSurface&) = delete;

  // Held while reading or writing pixels or the size.
  std::mutex& mutex() { return mutex_; }

  // The accessors below require the lock.
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint32_t* row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint32_t pixel(int32_t x, int32_t y) const { return row(y)[x]; }
  bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Changes the size; the overlapping lower-left part keeps its pixels, new pixels are 0.
  // Negative sizes count as 0.
  void resize(int32_t width, int32_t height);
  // Rises with every change of size. A reader that knows what the pixels held at some count
  // can tell whether part of them may have been lost since (a window made smaller and then
  // as large again keeps its size but not its pixels).
  uint64_t resizeCount() const { return resizeCount_; }

  // The listener is told (without the lock held) that pixels in the rectangle changed.
  // Drawing code calls notifyChanged after releasing the lock.
  void setChangeListener(std::function<void(const RECTL&)> listener);
  void notifyChanged(const RECTL& changed);

 private:
  std::mutex mutex_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint64_t resizeCount_ = 0;
  std::vector<uint32_t> pixels_;
  std::mutex listenerMutex_;
  std::function<void(const RECTL&)> listener_;
};
