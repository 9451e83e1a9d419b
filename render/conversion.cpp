#include "render/conversion.h"

#include <bit>
#include <cstring>

#include "render/display_surface.h"
#include "render/frame_buffer.h"
#include "render/pixel_region.h"
#include "scene/voxel_object.h"

// The conversion stores the low three bytes of a colour in memory order as blue, green, red.
static_assert(std::endian::native == std::endian::little);

namespace {

// What the picture holds: the size and background colour it was converted with (width -1:
// nothing known) and the region outside which every pixel is the background.
// Stands in for the table of an object that has none any more: any normal index of a frame
// buffer tag (16 bits) finds black in it.
const ShadeTable MissingShadeTable[1 << 16] = {};

int32_t pictureWidth = -1;
int32_t pictureHeight = -1;
uint32_t pictureBackground = 0;
RECTL pictureCoverage = EmptyRegion;

}  // namespace

void ConvertRegion(const RECTL& region) {
  // Only the entries of ObjectShadeTables whose ids the buffer may hold are read: the object
  // build registers the tables of objects not yet in the scene while a pass runs.
  const ShadeTable* tables[256];
  for (int id = 0; id < 256; ++id) {
    const bool drawn = (FrameBufferIds[id / 64] >> (id % 64)) & 1;
    tables[id] = drawn && ObjectShadeTables[id] ? ObjectShadeTables[id] : MissingShadeTable;
  }
  const int32_t width = region.xRight - region.xLeft;
  if (width <= 0) return;
  for (int32_t y = region.yBottom; y < region.yTop; ++y) {
    const FramePixel* source = FrameBuffer + RowOffsets[y] + region.xLeft;
    uint8_t* target = DisplayBits + 3 * static_cast<size_t>(RowOffsets[y] + region.xLeft);
    // Four bytes per pixel but the last: the fourth byte is overwritten by the next pixel.
    for (int32_t x = 0; x < width - 1; ++x) {
      const uint32_t ref = source[x].shadeRef;
      const int32_t colour = tables[ref >> 24][ref & 0xFFFFFFu];
      std::memcpy(target + 3 * x, &colour, 4);
    }
    const uint32_t ref = source[width - 1].shadeRef;
    const int32_t colour = tables[ref >> 24][ref & 0xFFFFFFu];
    std::memcpy(target + 3 * (width - 1), &colour, 3);
  }
}

RECTL ConvertFrameBuffer(uint32_t background) {
  RECTL region;
  if (pictureWidth != BufferWidth || pictureHeight != BufferHeight ||
      pictureBackground != background) {
    region = RECTL{0, 0, BufferWidth, BufferHeight};
  } else {
    region = RegionUnion(pictureCoverage, FrameBufferCoverage);
  }
  ConvertRegion(region);
  pictureWidth = BufferWidth;
  pictureHeight = BufferHeight;
  pictureBackground = background;
  pictureCoverage = FrameBufferCoverage;
  return region;
}

void InvalidatePicture() { pictureWidth = -1; }

bool PictureIsConverted() { return pictureWidth == BufferWidth && pictureHeight == BufferHeight; }
