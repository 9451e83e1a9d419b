// The pixels a presentation space draws into: a memory bitmap or a window's own pixels.
// This is the seam between the graphics services and the window services: a window owns a
// surface, any thread may draw into it under its lock, and the host reads it under the same lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/types.h"

class PixelSurface {
 public:
  // How the pixels are kept. words: one 0x00RRGGBB word each, rows of exactly width words.
  // packed: three bytes each, blue, green, red, each row padded to a multiple of 4 bytes (the
  // layout of a bitmap's bits), with at least PackedSpareBytes readable bytes after the last row.
  enum class Layout { words, packed };
  static constexpr size_t PackedSpareBytes = 4;

  // Row 0 is the bottom row. Throws std::bad_alloc when the pixels cannot be allocated.
  PixelSurface(int32_t width = 0, int32_t height = 0, Layout layout = Layout::words);
  ~PixelSurface();

  PixelSurface(const PixelSurface&) = delete;
  PixelSurface& operator=(const PixelSurface&) = delete;

  // Held while reading or writing pixels or the size.
  std::mutex& mutex() { return mutex_; }

  Layout layout() const { return layout_; }

  // The accessors below require the lock.
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Bytes from the start of one row to the next.
  size_t stride() const { return stride_; }
  // A row of words (words layout only).
  uint32_t* row(int32_t y) { return reinterpret_cast<uint32_t*>(bytesRow(y)); }
  const uint32_t* row(int32_t y) const { return reinterpret_cast<const uint32_t*>(bytesRow(y)); }
  // The first byte of a row, in either layout.
  uint8_t* bytesRow(int32_t y) { return block_ + static_cast<size_t>(y) * stride_; }
  const uint8_t* bytesRow(int32_t y) const { return block_ + static_cast<size_t>(y) * stride_; }
  // The pixel as 0x00RRGGBB, in either layout.
  uint32_t pixel(int32_t x, int32_t y) const;
  bool contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Changes the size; the overlapping lower-left part keeps its pixels, new pixels are 0.
  // Negative sizes count as 0. The block is kept while the new size fits in it, so that a
  // surface made smaller and then larger again within the largest size it has had touches no
  // fresh page; a larger one grows the block in place where the allocator can. Throws
  // std::bad_alloc (the surface unchanged) when a larger block cannot be had.
  void resize(int32_t width, int32_t height);
  // The same for an owner about to write every pixel: the pixels are left as they lie in the
  // block (whatever they read as in the new layout), which saves moving and clearing them.
  void resizeDiscarding(int32_t width, int32_t height);
  // Bytes of the block: the largest size's since the surface was made.
  size_t capacity() const { return capacity_; }
  // Rises with every change of size. A reader that knows what the pixels held at some count
  // can tell whether part of them may have been lost since (a window made smaller and then
  // as large again keeps its size but not its pixels).
  uint64_t resizeCount() const { return resizeCount_; }

  // The listener is told (without the lock held) that pixels in the count rectangles changed,
  // all of one notice in one call. Drawing code calls notifyChanged after releasing the lock.
  using ChangeListener = std::function<void(const RECTL* changed, size_t count)>;
  void setChangeListener(ChangeListener listener);
  void notifyChanged(const RECTL& changed) { notifyChanged(&changed, 1); }
  void notifyChanged(const RECTL* changed, size_t count);

 private:
  size_t StrideFor(int32_t width) const;
  // Makes the block hold at least the bytes of the size; false when it cannot.
  bool Reserve(size_t needed);
  size_t BytesFor(int32_t width, int32_t height) const;

  std::mutex mutex_;
  Layout layout_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  size_t stride_ = 0;
  uint64_t resizeCount_ = 0;
  uint8_t* block_ = nullptr;
  size_t capacity_ = 0;
  std::mutex listenerMutex_;
  ChangeListener listener_;
};

// Copies a width x height rectangle of pixels from one surface to another (or within one,
// whatever the overlap), converting between the layouts; the caller holds the locks and has
// clipped the rectangle to both surfaces.
void CopySurfacePixels(PixelSurface& target, int64_t targetX, int64_t targetY,
                       const PixelSurface& source, int64_t sourceX, int64_t sourceY, int64_t width,
                       int64_t height);
