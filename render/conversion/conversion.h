// Conversion of the frame buffer into the picture: every pixel's shadeRef is looked up in the
// shade table of its object and written as blue, green, red into the picture, and as a
// 0x00RRGGBB pixel into the render window where the pass presents straight into it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "render/frame/frame_tiles.h"
#include "render/frame/pixel_region.h"
#include "scene/voxel_object.h"

// The shade tables of one conversion, taken once on the drawing thread and then read by any
// thread converting rows.
struct ConversionTables {
  // The table of every id the buffer may hold; a stand-in of black entries for the others.
  const ShadeTable* byId[256];
  // For the vector way: the same tables copied one after the other into flat (flatEntries
  // entries), and where each id's copy starts, looked up by the id's low five bits. Null (and
  // flatEntries 0) when the drawn ids do not differ in their low five bits or the vector way is
  // not in use; null too until CopyFlatTables made the copy.
  const int32_t* flat;
  int32_t flatStart[32];
  size_t flatEntries;
};

// Window pixels the converted rows are copied into as well: rows y < height of width pixels
// each, row y at pixels + y x width. Null pixels: none. Unless changedTiles is null, the
// conversion sets to 1 the mark of each window tile (TileWidth x TileRows pixels, mark of
// column c, row r at changedTiles[r x tileColumns + c], tileColumns at least width / TileWidth
// rounded up) where a pixel it writes differs from the one it overwrites.
struct WindowPixels {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* changedTiles = nullptr;
  int32_t tileColumns = 0;
};

struct Renderer;

// What the picture holds: the size and background colour it was converted with (width -1:
// nothing known), the region outside which every pixel is the background, and the tile marks of
// the frame buffer when it was converted (of the buffer's size while the picture's is). Also the
// room of the tables' flat copy, which every thread that converts reads.
struct PictureRecord {
  int32_t width = -1;
  int32_t height = -1;
  uint32_t background = 0;
  RECTL coverage = EmptyRegion;
  uint8_t* tiles = nullptr;
  size_t tileCapacity = 0;
  int32_t* flatRoom = nullptr;
  size_t flatCapacity = 0;
};

// Takes the shade tables of the ids that the renderer's frame buffer marks and lays out their
// flat copy. Drawing thread only.
void TakeConversionTables(const Renderer& renderer, ConversionTables* tables);
// Makes the flat copy of the tables in the picture's room. Drawing thread, before any thread
// converts with the tables.
void CopyFlatTables(Renderer& renderer, ConversionTables* tables);

// What the next conversion has to convert so that the picture shows the frame buffer: where
// the picture was last converted with the same size and the same background colour, only the
// tiles marked then or now (every other pixel is the background in both), else every pixel.
// bounds holds every pixel converted (empty when none is). background: entry 0 of table 255.
// A presentation may add whole tiles to convert again (redrawn, inside bounds: window pixels
// that feedback covered), and may leave the picture out (intoPicture false: the window's
// pixels alone are written).
struct ConversionPlan {
  bool whole;
  RECTL bounds;
  RECTL redrawn = EmptyRegion;
  bool intoPicture = true;
};
ConversionPlan PlanConversion(const Renderer& renderer, uint32_t background);

// The region out to whole tiles (which never overhang the buffer).
RECTL OutToTiles(const RECTL& region);

// Converts the rows bottom <= y < top (multiples of TileRows) of the plan into the picture
// (unless the plan leaves it out) and, where they lie inside it, into the window's pixels. A
// pixel of an object whose table entry is empty (the object was rebuilt under another id since
// the buffer was drawn) shows black.
// Calls for disjoint rows may run at the same time on different threads.
void ConvertRows(const Renderer& renderer, const ConversionPlan& plan, int32_t bottom, int32_t top,
                 const ConversionTables& tables, const WindowPixels& window);

// Records that the plan for background has been carried out. Drawing thread.
void NoteConversion(Renderer& renderer, uint32_t background);

// Forgets what the picture holds, so that the next conversion converts every pixel. Called
// when the picture is allocated afresh.
void InvalidatePicture(PictureRecord* picture);
// True when the picture was converted at the buffer's size since it was last allocated.
bool PictureIsConverted(const Renderer& renderer);
