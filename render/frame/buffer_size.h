// The size of the frame buffer and of the picture for a render window, and the offsets of
// their rows.
#pragma once

#include <cstdint>

// A window of at most MaxBufferHeight rows gets a buffer of at most MaxBufferHeight rows, so
// that those of 1247 to 1280 rows keep the buffer of exactly 1280 rows they always had.
inline constexpr int32_t MaxBufferHeight = 1280;
// The tallest window surface the window services keep: rows above it are never shown.
inline constexpr int32_t MaxWindowHeight = 8192;

// ((extent + 1) / 32) x 32 + 32, with a zero or negative extent taken as 0 (at least 32).
constexpr int64_t RoundedBufferExtent(int64_t extent) {
  return (extent < 0 ? 0 : extent + 1) / 32 * 32 + 32;
}

// The buffer height for a window of windowHeight rows: its rounded height, cut to
// MaxBufferHeight for a window of at most MaxBufferHeight rows and to the rounded
// MaxWindowHeight for a taller one, so that every row the window can show is covered.
constexpr int64_t BufferHeightFor(int64_t windowHeight) {
  const int64_t rounded = RoundedBufferExtent(windowHeight);
  if (windowHeight <= MaxBufferHeight) return rounded < MaxBufferHeight ? rounded : MaxBufferHeight;
  const int64_t tallest = RoundedBufferExtent(MaxWindowHeight);
  return rounded < tallest ? rounded : tallest;
}
inline constexpr int32_t MaxTallBufferHeight =
    static_cast<int32_t>(BufferHeightFor(MaxWindowHeight));

// The window's size rounded to a multiple of 32 plus 32 (RoundedBufferExtent), the height as
// BufferHeightFor gives it; rowOffsets[y] is y x width, for y = 0..height.
struct BufferSize {
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowOffsets[MaxTallBufferHeight + 1] = {};
};

// Sets the size for a window of width x height pixels, without touching any allocation.
// Returns 0, or 1 (leaving the size as it was) when the buffers would be too large to address.
[[nodiscard]] int SetBufferSize(BufferSize* size, int64_t width, int64_t height);
