#include "render/frame/buffer_size.h"

#include <climits>

int SetBufferSize(BufferSize* size, int64_t width, int64_t height) {
  const int64_t bufferWidth = RoundedBufferExtent(width);
  const int64_t bufferHeight = BufferHeightFor(height);
  // Pixel indices and row offsets are int32, and the picture's byte size with them.
  if (3 * bufferWidth * (bufferHeight + 2) + 4 > INT32_MAX) return 1;
  size->width = static_cast<int32_t>(bufferWidth);
  size->height = static_cast<int32_t>(bufferHeight);
  for (int32_t y = 0; y <= size->height; ++y) size->rowOffsets[y] = y * size->width;
  return 0;
}
