#include "platform/gpi/pixel_surface.h"

#include <algorithm>
#include <utility>

PixelSurface::PixelSurface(int32_t width, int32_t height) { resize(width, height); }

void PixelSurface::resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  std::vector<uint32_t> resized(static_cast<size_t>(width) * height, 0);
  const int32_t keepWidth = std::min(width, width_);
  const int32_t keepHeight = std::min(height, height_);
  for (int32_t y = 0; y < keepHeight; ++y) {
    std::copy_n(pixels_.data() + static_cast<size_t>(y) * width_, keepWidth,
                resized.data() + static_cast<size_t>(y) * width);
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
  ++resizeCount_;
}

void PixelSurface::setChangeListener(std::function<void(const RECTL&)> listener) {
  std::lock_guard<std::mutex> guard(listenerMutex_);
  listener_ = std::move(listener);
}

void PixelSurface::notifyChanged(const RECTL& changed) {
  std::function<void(const RECTL&)> listener;
  {
    std::lock_guard<std::mutex> guard(listenerMutex_);
    listener = listener_;
  }
  if (listener) listener(changed);
}
