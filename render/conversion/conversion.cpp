/*
 * Brings the picture, and optionally a window, up to date with the frame buffer by converting only
 * the tiles that can have changed. TakeConversionTables picks the shade tables and CopyFlatTables
 * copies them for the vector converters; PlanConversion compares the buffer with the
 * PictureRecord, and ConvertRows carries the plan out. NoteConversion must come after the last
 * ConvertRows of a plan, because it overwrites the old tile marks which those calls read.
 */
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
#include "render/pass/renderer.h"

// The conversion stores the low three bytes of a colour in memory order as blue, green, red.
static_assert(std::endian::native == std::endian::little);

namespace {

// Stands in for the table of an object that has none any more: any normal index of a frame
// buffer tag (16 bits) finds black in it.
constexpr int32_t TagIndexRoom = 1 << 16;
const ShadeTable MissingShadeTable[TagIndexRoom] = {};
// Entries of table 255 that the flat copy holds (only entry 0 is read).
constexpr int32_t BackgroundEntries = 16;

// The room only grows, and growing drops the old contents, so a flat pointer from an earlier
// conversion may dangle afterwards. calloc matters: the first TagIndexRoom entries are never
// copied into and must read as black.
int32_t* FlatRoom(PictureRecord* picture, size_t entries) {
  if (entries > picture->flatCapacity) {
    std::free(picture->flatRoom);
    picture->flatRoom = static_cast<int32_t*>(std::calloc(entries, sizeof(int32_t)));
    if (!picture->flatRoom) FailForMemory();
    picture->flatCapacity = entries;
  }
  return picture->flatRoom;
}

// Lays the tables of the drawn ids out one after the other when their low five bits differ.
void LayOutFlatTables(ConversionTables* tables, const bool drawn[256]) {
  // Both early returns leave flatEntries at 0, which makes CopyFlatTables do nothing and
  // ConvertRows fall back to the plain converter. flatStart is not set then.
  tables->flat = nullptr;
  tables->flatEntries = 0;
  if (!VectorRowConverter()) return;
  bool slotTaken[32] = {};
  for (int id = 0; id < 256; ++id) {
    if (!drawn[id]) continue;
    // Ids 1 and 33, for example, would both need slot 1, so one start could not serve them.
    if (slotTaken[id % 32]) return;
    slotTaken[id % 32] = true;
  }
  const size_t directions = static_cast<size_t>(DirectionCount());
  // The tables start after a black block as long as the largest 16-bit index needs. With 1000
  // directions and drawn ids 3 and 40, slot 3 starts at 65536 and slot 8 at 66536.
  size_t next = TagIndexRoom;
  for (int32_t& start : tables->flatStart) start = 0;
  for (int id = 0; id < 256; ++id) {
    // A drawn id without a table keeps start 0, so its indices land in the black block.
    if (!drawn[id] || tables->byId[id] == MissingShadeTable) continue;
    tables->flatStart[id % 32] = static_cast<int32_t>(next);
    next += id == 255 ? BackgroundEntries : directions;
  }
  // The extra room at the end keeps any 16-bit index inside the allocation, even when added to the
  // last start. The example above gives 67536 + 65536 = 133072 entries.
  tables->flatEntries = next + TagIndexRoom;
}

}  // namespace

void TakeConversionTables(const Renderer& renderer, ConversionTables* tables) {
  // Only the entries of ObjectShadeTables whose ids the buffer may hold are read: the object
  // build registers the tables of objects not yet in the scene while a pass runs.
  bool drawn[256];
  for (int id = 0; id < 256; ++id) {
    // One bit per id in 64-bit words: id 70 is bit 6 of word 1.
    drawn[id] = (renderer.frame.ids[id / 64] >> (id % 64)) & 1;
    tables->byId[id] =
        drawn[id] && ObjectShadeTables[id] ? ObjectShadeTables[id] : MissingShadeTable;
  }
  LayOutFlatTables(tables, drawn);
}

void CopyFlatTables(Renderer& renderer, ConversionTables* tables) {
  if (tables->flatEntries == 0) return;
  int32_t* flat = FlatRoom(&renderer.surface.picture, tables->flatEntries);
  const size_t directions = static_cast<size_t>(DirectionCount());
  for (int id = 0; id < 256; ++id) {
    const int32_t start = tables->flatStart[id % 32];
    if (start == 0 || tables->byId[id] == MissingShadeTable) continue;
    std::memcpy(flat + start, tables->byId[id],
                (id == 255 ? BackgroundEntries : directions) * sizeof(int32_t));
  }
  // Set only once the copy is complete, since a non-null flat is what makes ConvertRows choose the
  // vector converter.
  tables->flat = flat;
}

ConversionPlan PlanConversion(const Renderer& renderer, uint32_t background) {
  const PictureRecord& picture = renderer.surface.picture;
  const BufferSize& size = renderer.size;
  if (picture.width != size.width || picture.height != size.height ||
      picture.background != background) {
    return ConversionPlan{true, RECTL{0, 0, size.width, size.height}};
  }
  // The old coverage counts too: pixels that an object has left must turn back into background.
  const RECTL covered = RegionUnion(picture.coverage, renderer.frame.coverage);
  if (RegionIsEmpty(covered)) return ConversionPlan{false, EmptyRegion};
  return ConversionPlan{false, OutToTiles(covered)};
}

RECTL OutToTiles(const RECTL& region) {
  if (RegionIsEmpty(region)) return EmptyRegion;
  // Rounds the lower edges down and the upper edges up. With tiles 16 wide, columns 18 to 33
  // become 16 to 48. The edges must not be negative, as the division truncates towards zero.
  return RECTL{region.xLeft / TileWidth * TileWidth, region.yBottom / TileRows * TileRows,
               (region.xRight + TileWidth - 1) / TileWidth * TileWidth,
               (region.yTop + TileRows - 1) / TileRows * TileRows};
}

namespace {

// Converts the pixels first <= x < end of row y: into the picture too, or only those of them
// that lie in the window.
void ConvertSegment(const Renderer& renderer, int32_t y, int32_t first, int32_t end,
                    RowConverter convert, const ConversionTables& tables,
                    const WindowPixels& window, bool intoPicture) {
  const size_t start = static_cast<size_t>(renderer.size.rowOffsets[y]) + first;
  const bool inWindow = window.pixels && y < window.height && first < window.width;
  if (!intoPicture && !inWindow) return;
  // Clips the run at the window's right edge: columns 32 to 48 in a window 40 wide give 8 pixels.
  const int32_t windowCount = inWindow ? std::min(end, window.width) - first : 0;
  // Segments start on a tile's first column, so the converter's groups are the window's tiles.
  uint8_t* changed = inWindow && window.changedTiles
                         ? window.changedTiles + static_cast<size_t>(y / TileRows) * window.tileColumns +
                               first / TileWidth
                         : nullptr;
  convert(renderer.frame.pixels + start, intoPicture ? end - first : windowCount,
          intoPicture ? renderer.surface.bits + 3 * start : nullptr,
          inWindow ? window.pixels + static_cast<size_t>(y) * window.width + first : nullptr,
          windowCount, tables, changed);
}

}  // namespace

void ConvertRows(const Renderer& renderer, const ConversionPlan& plan, int32_t bottom, int32_t top,
                 const ConversionTables& tables, const WindowPixels& window) {
  const TileMarks& tiles = renderer.frame.tiles;
  RowConverter convert = tables.flat ? VectorRowConverter() : nullptr;
  if (!convert) convert = ConvertRowPlain;
  bottom = std::max(bottom, plan.bounds.yBottom);
  top = std::min(top, plan.bounds.yTop);
  if (plan.whole) {
    for (int32_t y = bottom; y < top; ++y)
      ConvertSegment(renderer, y, 0, renderer.size.width, convert, tables, window,
                     plan.intoPicture);
    return;
  }
  const int32_t firstColumn = plan.bounds.xLeft / TileWidth;
  const int32_t endColumn = plan.bounds.xRight / TileWidth;
  const RECTL& redrawn = plan.redrawn;
  for (int32_t tileRow = bottom / TileRows; tileRow < top / TileRows; ++tileRow) {
    const size_t rowStart = static_cast<size_t>(tileRow) * tiles.columns;
    const uint8_t* now = tiles.marks + rowStart;
    // These marks date from the last NoteConversion. They match the buffer's layout because a
    // change of size makes the plan whole, which returned above.
    const uint8_t* then = renderer.surface.picture.tiles + rowStart;
    const bool rowRedrawn =
        tileRow * TileRows >= redrawn.yBottom && tileRow * TileRows < redrawn.yTop;
    // Outside the redrawn rows both ends are 0, an empty column range.
    const int32_t redrawnFirst = rowRedrawn ? redrawn.xLeft / TileWidth : 0;
    const int32_t redrawnEnd = rowRedrawn ? redrawn.xRight / TileWidth : 0;
    auto needed = [&](int32_t column) {
      return (now[column] | then[column]) || (column >= redrawnFirst && column < redrawnEnd);
    };
    for (int32_t column = firstColumn; column < endColumn;) {
      if (!needed(column)) {
        ++column;
        continue;
      }
      // Neighbouring tiles are joined into one run, so columns 2 to 4 become a single segment per
      // pixel row, with fewer converter calls.
      const int32_t first = column;
      while (column < endColumn && needed(column)) ++column;
      for (int32_t y = tileRow * TileRows; y < (tileRow + 1) * TileRows; ++y) {
        ConvertSegment(renderer, y, first * TileWidth, column * TileWidth, convert, tables,
                       window, plan.intoPicture);
      }
    }
  }
}

void NoteConversion(Renderer& renderer, uint32_t background) {
  PictureRecord& picture = renderer.surface.picture;
  const TileMarks& marks = renderer.frame.tiles;
  picture.width = renderer.size.width;
  picture.height = renderer.size.height;
  picture.background = background;
  picture.coverage = renderer.frame.coverage;
  const size_t tiles = static_cast<size_t>(marks.columns) * marks.rows;
  // With no tiles, picture.tiles may still be null, which memcpy must not be given.
  if (tiles == 0) return;
  if (tiles > picture.tileCapacity) {
    // Freed rather than resized, because all the marks are overwritten below.
    std::free(picture.tiles);
    picture.tiles = static_cast<uint8_t*>(std::malloc(tiles));
    if (!picture.tiles) FailForMemory();
    picture.tileCapacity = tiles;
  }
  std::memcpy(picture.tiles, marks.marks, tiles);
}

// The width alone is enough, as PlanConversion and PictureIsConverted both compare it. The rooms
// stay allocated for reuse.
void InvalidatePicture(PictureRecord* picture) { picture->width = -1; }

// The background is not compared, so this can be true while PlanConversion still asks for a whole
// conversion.
bool PictureIsConverted(const Renderer& renderer) {
  return renderer.surface.picture.width == renderer.size.width &&
         renderer.surface.picture.height == renderer.size.height;
}
