// A plain reference of the render pass, written independently of render/: it sizes, clears, projects, shades and converts the whole buffer every time and
// blits the whole picture, with state of its own (frame buffer, picture, bitmap, first pass,
// sizes, shade rotation, shade tables and a model of the window's pixels). It reads the scene
// (lists, models, colours, ids, the registration of shade tables in ObjectShadeTables), the
// normal direction table and the matrix helpers, and nothing of render/.
//
// Where the renderer departs from the plain rules on purpose, the reference models the
// departure (each is marked "Departure" in the source):
// - A window taller than 1280 rows gets a buffer of its whole rounded height (at most that of
//   the tallest window surface, 8192 rows), not one of 1280 rows.
// - RF_KEEP_BUFFER on a pass whose window needs another buffer size rebuilds the buffers (and
//   projects) instead of keeping them.
// - An object with an id outside 0..254, without a shade table (or whose id has no registered
//   table) or wider or higher than 1024 voxels is not projected; its request test on entry
//   still happens.
// - A pixel whose object id has no registered table converts to black.
// - A voxel whose rounded position lies outside the int32 range draws nothing, and a splat
//   extent of 2^30 - 1 pixels or more (a zoom of some 10^9) is cut to 2^30 - 1; the plain
//   rules count in 32-bit integers and have no meaning beyond them.
// - A negative (or not-a-number) channel product clamps at 0.
// - A repaint-only presentation re-blits the last picture presented (the bitmap), also after
//   a pass that changed the buffer size and was abandoned.
// - The shade rotation starts as the identity (it matters only for an entry of kind 0 or 1
//   before any voxel object of the first pass).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geom/vector.h"
#include "geom/view_state.h"
#include "platform/types.h"
#include "scene/voxel_object.h"

// The pixels of a window as the reference expects them: 0x00RRGGBB, row 0 at the bottom.
// A resize keeps the overlapping lower-left part and makes new pixels 0, as the window
// services do.
struct ReferenceWindow {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;

  void Resize(int32_t newWidth, int32_t newHeight);
  uint32_t Pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
  // Fills the part of the rectangle inside the window.
  void Fill(const RECTL& rect, uint32_t colour);
};

// Where a redraw request arrives during a pass: never, before the pass (the word is non-zero
// on entry), or just before the check-th test of RedrawFlags of the pass (0-based, counted
// over all objects: the test on entry of each object and one per plane with a voxel list).
struct ReferenceRequest {
  enum class When { never, beforePass, atCheck };
  When when = When::never;
  int32_t check = 0;
};

// The values a pass reads from the configuration.
struct ReferenceLighting {
  Vec3 light;  // copied once at the start of the pass
  float brightness;
  uint32_t background;
};

// One test of RedrawFlags by the projection: the object and the plane (-1 on entry).
using RequestCheck = std::pair<const VoxelObject*, int32_t>;

class ReferenceRenderer {
 public:
  ReferenceWindow window;

  // Takes a copy of the table as it stands now for every object of the scene and every
  // registered table, so that later passes use the reference's own tables. Call before the
  // renderer draws the scene for the first time (or whenever a table was filled by hand).
  void AdoptTables(const SceneList& scene);
  void AdoptTable(const ShadeTable* table);

  // One RenderPass for the window rectangle with the pass flags and the level (refinePending
  // 1: the quarter level). Returns as RenderPass does (0 shown or empty scene, 1 abandoned by
  // the first object).
  int Pass(const ViewState& view, const RECTL& rect, uint32_t passFlags, int refinePending,
           const ReferenceLighting& lighting, const ReferenceRequest& request);

  // The repaint-only cycle: the last picture presented is blitted again; nothing before
  // the first presentation.
  void Repaint();

  // True when the last pass's projection saw the request (and stopped there).
  bool RequestSeen() const { return pending_ && !checks_.empty(); }
  // The tests of RedrawFlags the last pass made, in order.
  const std::vector<RequestCheck>& Checks() const { return checks_; }
  // The reference's own table of an object (after AdoptTable or a shade step).
  const std::vector<int32_t>* TableOf(const ShadeTable* table) const;
  int32_t bufferWidth() const { return bufferWidth_; }
  int32_t bufferHeight() const { return bufferHeight_; }

 private:
  struct Pixel {
    float depth;
    uint32_t shadeRef;
  };
  struct Rotation {
    float cx = 1, sx = 0, cy = 1, sy = 0, cz = 1, sz = 0;
  };

  void SetUpBuffers(const RECTL& rect, uint32_t background);
  void PrepareShadeRotation(const Mat4& objectToView);
  void ComputeShadeTable(std::vector<int32_t>& table, int32_t colour, int slot, Vec3 light,
                         float brightness) const;
  int ProjectVoxelObject(const VoxelObject& object, const Mat4& objectToView, uint32_t passFlags,
                         int refinePending);
  bool RequestPending(const VoxelObject& object, int32_t plane);
  uint32_t ConvertPixel(uint32_t shadeRef);
  void Present();

  int firstPass_ = 1;
  int32_t bufferWidth_ = 0;
  int32_t bufferHeight_ = 0;
  std::vector<Pixel> frame_;
  std::vector<uint8_t> picture_;  // blue, green, red, bottom row first
  bool haveBackgroundTable_ = false;
  int32_t backgroundTable_[16] = {};
  // The bitmap: the last picture presented, 0x00RRGGBB.
  bool haveBitmap_ = false;
  int32_t bitmapWidth_ = 0;
  int32_t bitmapHeight_ = 0;
  std::vector<uint32_t> bitmap_;
  Rotation rotation_;
  std::map<const ShadeTable*, std::vector<int32_t>> tables_;
  // The request of the pass being drawn.
  ReferenceRequest request_;
  bool pending_ = false;
  std::vector<RequestCheck> checks_;
};

// The differences between the real window's pixels and the expected ones (size included), as
// a short text; empty when they agree pixel for pixel.
std::string CompareWindow(HWND window, const ReferenceWindow& expected);
