#include "render/conversion/conversion.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "geom/normal_directions.h"
#include "platform/dos/memory_failure.h"
#include "render/conversion/conversion_rows.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/frame/frame_tiles.h"
#include "render/frame/pixel_region.h"
#include "render/pass/pass_workers.h"

// The conversion stores the low three bytes of a colour in memory order as blue, green, red.
static_assert(std::endian::native == std::endian::little);

namespace {

// Stands in for the table of an object that has none any more: any normal index of a frame
// buffer tag (16 bits) finds black in it.
constexpr int32_t TagIndexRoom = 1 << 16;
const ShadeTable MissingShadeTable[TagIndexRoom] = {};
// Entries of table 255 that the flat copy holds (only entry 0 is read).
constexpr int32_t BackgroundEntries = 16;

// What the picture holds: the size and background colour it was converted with (width -1:
// nothing known) and the region outside which every pixel is the background.
int32_t pictureWidth = -1;
int32_t pictureHeight = -1;
uint32_t pictureBackground = 0;
RECTL pictureCoverage = EmptyRegion;
// The tile marks of the frame buffer when the picture was converted (same size as FrameTiles
// while pictureWidth and pictureHeight are the buffer's).
uint8_t* pictureTiles = nullptr;
size_t pictureTileCapacity = 0;

// The flat copies of the tables, one room for each thread that converts: TagIndexRoom black
// entries first (the stand-in's copy), then the tables, then TagIndexRoom spare entries so that
// no tag index reads past the end.
int32_t* flatRooms[MaxRenderThreads] = {};
size_t flatCapacities[MaxRenderThreads] = {};

int32_t* FlatRoom(int room, size_t entries) {
  if (entries > flatCapacities[room]) {
    std::free(flatRooms[room]);
    flatRooms[room] = static_cast<int32_t*>(std::calloc(entries, sizeof(int32_t)));
    if (!flatRooms[room]) FailForMemory();
    flatCapacities[room] = entries;
  }
  return flatRooms[room];
}

// Lays the tables of the drawn ids out one after the other when their low five bits differ.
void LayOutFlatTables(ConversionTables* tables, const bool drawn[256]) {
  tables->flat = nullptr;
  tables->flatEntries = 0;
  if (!Avx512RowConverter()) return;
  bool slotTaken[32] = {};
  for (int id = 0; id < 256; ++id) {
    if (!drawn[id]) continue;
    if (slotTaken[id % 32]) return;
    slotTaken[id % 32] = true;
  }
  const size_t directions = static_cast<size_t>(DirectionCount());
  size_t next = TagIndexRoom;
  for (int32_t& start : tables->flatStart) start = 0;
  for (int id = 0; id < 256; ++id) {
    if (!drawn[id] || tables->byId[id] == MissingShadeTable) continue;
    tables->flatStart[id % 32] = static_cast<int32_t>(next);
    next += id == 255 ? BackgroundEntries : directions;
  }
  tables->flatEntries = next + TagIndexRoom;
}

}  // namespace

void TakeConversionTables(ConversionTables* tables) {
  // Only the entries of ObjectShadeTables whose ids the buffer may hold are read: the object
  // build registers the tables of objects not yet in the scene while a pass runs.
  bool drawn[256];
  for (int id = 0; id < 256; ++id) {
    drawn[id] = (FrameBufferIds[id / 64] >> (id % 64)) & 1;
    tables->byId[id] =
        drawn[id] && ObjectShadeTables[id] ? ObjectShadeTables[id] : MissingShadeTable;
  }
  LayOutFlatTables(tables, drawn);
}

void CopyFlatTables(ConversionTables* tables, int room) {
  if (tables->flatEntries == 0) return;
  int32_t* flat = FlatRoom(room, tables->flatEntries);
  const size_t directions = static_cast<size_t>(DirectionCount());
  for (int id = 0; id < 256; ++id) {
    const int32_t start = tables->flatStart[id % 32];
    if (start == 0 || tables->byId[id] == MissingShadeTable) continue;
    std::memcpy(flat + start, tables->byId[id],
                (id == 255 ? BackgroundEntries : directions) * sizeof(int32_t));
  }
  tables->flat = flat;
}

ConversionPlan PlanConversion(uint32_t background) {
  if (pictureWidth != BufferWidth || pictureHeight != BufferHeight ||
      pictureBackground != background) {
    return ConversionPlan{true, RECTL{0, 0, BufferWidth, BufferHeight}};
  }
  const RECTL covered = RegionUnion(pictureCoverage, FrameBufferCoverage);
  if (RegionIsEmpty(covered)) return ConversionPlan{false, EmptyRegion};
  // Out to whole tiles, which never overhang the buffer.
  return ConversionPlan{
      false, RECTL{covered.xLeft / TileWidth * TileWidth, covered.yBottom / TileRows * TileRows,
                   (covered.xRight + TileWidth - 1) / TileWidth * TileWidth,
                   (covered.yTop + TileRows - 1) / TileRows * TileRows}};
}

namespace {

// Converts the pixels first <= x < end of row y.
void ConvertSegment(int32_t y, int32_t first, int32_t end, RowConverter convert,
                    const ConversionTables& tables, const WindowPixels& window) {
  const size_t start = static_cast<size_t>(RowOffsets[y]) + first;
  const bool inWindow = window.pixels && y < window.height && first < window.width;
  convert(FrameBuffer + start, end - first, DisplayBits + 3 * start,
          inWindow ? window.pixels + static_cast<size_t>(y) * window.width + first : nullptr,
          inWindow ? std::min(end, window.width) - first : 0, tables);
}

}  // namespace

void ConvertRows(const ConversionPlan& plan, int32_t bottom, int32_t top,
                 const ConversionTables& tables, const WindowPixels& window) {
  RowConverter convert = tables.flat ? Avx512RowConverter() : nullptr;
  if (!convert) convert = ConvertRowPlain;
  bottom = std::max(bottom, plan.bounds.yBottom);
  top = std::min(top, plan.bounds.yTop);
  if (plan.whole) {
    for (int32_t y = bottom; y < top; ++y)
      ConvertSegment(y, 0, BufferWidth, convert, tables, window);
    return;
  }
  const int32_t firstColumn = plan.bounds.xLeft / TileWidth;
  const int32_t endColumn = plan.bounds.xRight / TileWidth;
  for (int32_t tileRow = bottom / TileRows; tileRow < top / TileRows; ++tileRow) {
    const size_t rowStart = static_cast<size_t>(tileRow) * FrameTiles.columns;
    const uint8_t* now = FrameTiles.marks + rowStart;
    const uint8_t* then = pictureTiles + rowStart;
    for (int32_t column = firstColumn; column < endColumn;) {
      if (!(now[column] | then[column])) {
        ++column;
        continue;
      }
      const int32_t first = column;
      while (column < endColumn && (now[column] | then[column])) ++column;
      for (int32_t y = tileRow * TileRows; y < (tileRow + 1) * TileRows; ++y) {
        ConvertSegment(y, first * TileWidth, column * TileWidth, convert, tables, window);
      }
    }
  }
}

void NoteConversion(uint32_t background) {
  pictureWidth = BufferWidth;
  pictureHeight = BufferHeight;
  pictureBackground = background;
  pictureCoverage = FrameBufferCoverage;
  const size_t tiles = static_cast<size_t>(FrameTiles.columns) * FrameTiles.rows;
  if (tiles == 0) return;
  if (tiles > pictureTileCapacity) {
    std::free(pictureTiles);
    pictureTiles = static_cast<uint8_t*>(std::malloc(tiles));
    if (!pictureTiles) FailForMemory();
    pictureTileCapacity = tiles;
  }
  std::memcpy(pictureTiles, FrameTiles.marks, tiles);
}

RECTL ConvertFrameBuffer(uint32_t background) {
  const ConversionPlan plan = PlanConversion(background);
  ConversionTables tables;
  TakeConversionTables(&tables);
  CopyFlatTables(&tables, 0);
  ConvertRows(plan, 0, BufferHeight, tables, WindowPixels{});
  NoteConversion(background);
  return plan.bounds;
}

void InvalidatePicture() { pictureWidth = -1; }

bool PictureIsConverted() { return pictureWidth == BufferWidth && pictureHeight == BufferHeight; }
