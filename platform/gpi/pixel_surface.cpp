#include "platform/gpi/pixel_surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

size_t BytesPerPixel(PixelSurface::Layout layout) {
  return layout == PixelSurface::Layout::packed ? 3 : 4;
}

uint32_t Unpack(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16;
}

void Pack(uint32_t colour, uint8_t* bytes) {
  bytes[0] = static_cast<uint8_t>(colour);
  bytes[1] = static_cast<uint8_t>(colour >> 8);
  bytes[2] = static_cast<uint8_t>(colour >> 16);
}

}  // namespace

PixelSurface::PixelSurface(int32_t width, int32_t height, Layout layout) : layout_(layout) {
  resize(width, height);
}

PixelSurface::~PixelSurface() { std::free(block_); }

size_t PixelSurface::StrideFor(int32_t width) const {
  const size_t bytes = static_cast<size_t>(width) * BytesPerPixel(layout_);
  return layout_ == Layout::packed ? (bytes + 3) / 4 * 4 : bytes;
}

uint32_t PixelSurface::pixel(int32_t x, int32_t y) const {
  if (layout_ == Layout::words) return row(y)[x];
  return Unpack(bytesRow(y) + 3 * static_cast<size_t>(x));
}

size_t PixelSurface::BytesFor(int32_t width, int32_t height) const {
  const size_t spare = layout_ == Layout::packed ? PackedSpareBytes : 0;
  // At least one byte, so that even an empty surface has a block.
  return std::max<size_t>(StrideFor(width) * static_cast<size_t>(height) + spare, 1);
}

bool PixelSurface::Reserve(size_t needed) {
  if (needed <= capacity_) return true;
  // realloc keeps the old rows where they were, and grows a large block by remapping its
  // pages rather than by copying them.
  void* grown = std::realloc(block_, needed);
  if (!grown) return false;
  block_ = static_cast<uint8_t*>(grown);
  capacity_ = needed;
  return true;
}

void PixelSurface::resizeDiscarding(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && block_) return;
  if (!Reserve(BytesFor(width, height))) throw std::bad_alloc();
  const bool changed = width != width_ || height != height_;
  width_ = width;
  height_ = height;
  stride_ = StrideFor(width);
  if (changed) ++resizeCount_;
}

void PixelSurface::resize(int32_t width, int32_t height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && block_) return;
  const size_t stride = StrideFor(width);
  const size_t spare = layout_ == Layout::packed ? PackedSpareBytes : 0;
  if (!Reserve(BytesFor(width, height))) throw std::bad_alloc();
  // Rows move to their places in the new stride: upwards from the bottom when rows get
  // shorter, downwards from the top when they get longer, so that no row is overwritten before
  // it moved. Each row's new tail is cleared as it lands; it lies clear of every row not yet
  // moved.
  const int32_t keepRows = std::min(height, height_);
  const size_t keepBytes = static_cast<size_t>(std::min(width, width_)) * BytesPerPixel(layout_);
  auto moveRow = [&](int32_t y) {
    uint8_t* to = block_ + static_cast<size_t>(y) * stride;
    std::memmove(to, block_ + static_cast<size_t>(y) * stride_, keepBytes);
    std::memset(to + keepBytes, 0, stride - keepBytes);
  };
  if (stride <= stride_) {
    for (int32_t y = 0; y < keepRows; ++y) moveRow(y);
  } else {
    for (int32_t y = keepRows - 1; y >= 0; --y) moveRow(y);
  }
  std::memset(block_ + static_cast<size_t>(keepRows) * stride, 0,
              static_cast<size_t>(height - keepRows) * stride + spare);
  const bool changed = width != width_ || height != height_;
  width_ = width;
  height_ = height;
  stride_ = stride;
  if (changed) ++resizeCount_;
}

void PixelSurface::setChangeListener(ChangeListener listener) {
  std::lock_guard<std::mutex> guard(listenerMutex_);
  listener_ = std::move(listener);
}

void PixelSurface::notifyChanged(const RECTL* changed, size_t count) {
  if (count == 0) return;
  ChangeListener listener;
  {
    std::lock_guard<std::mutex> guard(listenerMutex_);
    listener = listener_;
  }
  if (listener) listener(changed, count);
}

void CopySurfacePixels(PixelSurface& target, int64_t targetX, int64_t targetY,
                       const PixelSurface& source, int64_t sourceX, int64_t sourceY, int64_t width,
                       int64_t height) {
  using Layout = PixelSurface::Layout;
  const Layout from = source.layout();
  const Layout to = target.layout();
  // Rows in the order that does not overwrite unread source rows, so that a copy within one
  // surface works too.
  const bool topFirst = &target == &source && targetY > sourceY;
  for (int64_t k = 0; k < height; ++k) {
    const int64_t r = topFirst ? height - 1 - k : k;
    uint8_t* out = target.bytesRow(static_cast<int32_t>(targetY + r)) +
                   static_cast<size_t>(targetX) * BytesPerPixel(to);
    const uint8_t* in = source.bytesRow(static_cast<int32_t>(sourceY + r)) +
                        static_cast<size_t>(sourceX) * BytesPerPixel(from);
    if (from == to) {
      std::memmove(out, in, static_cast<size_t>(width) * BytesPerPixel(to));
    } else if (from == Layout::packed) {
      // Four bytes read a pixel: a packed surface has spare bytes after its last row.
      uint32_t* words = reinterpret_cast<uint32_t*>(out);
      for (int64_t x = 0; x < width; ++x) {
        uint32_t colour;
        std::memcpy(&colour, in + 3 * x, 4);
        words[x] = colour & 0xFFFFFFu;
      }
    } else {
      const uint32_t* words = reinterpret_cast<const uint32_t*>(in);
      for (int64_t x = 0; x < width; ++x) Pack(words[x], out + 3 * x);
    }
  }
}
