// Shared support of the renderer's tests: voxel objects built voxel by voxel, and frame
// buffers of a chosen size without any window.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "geom/view_state.h"
#include "platform/types.h"
#include "render/pass/renderer.h"
#include "scene/voxel_object.h"

// A voxel object whose surface voxels the test lists itself. The lists belong to this
// record; the object's slices point into them.
class HandBuiltObject {
 public:
  HandBuiltObject(int32_t id, int32_t colour, int32_t sizeX, int32_t sizeY, int32_t sizeZ);
  ~HandBuiltObject();
  HandBuiltObject(const HandBuiltObject&) = delete;
  HandBuiltObject& operator=(const HandBuiltObject&) = delete;

  // Appends a voxel to a plane's list at the full or the quarter level; voxels of a plane
  // must come in row order (y, then x ascending).
  void AddFull(int32_t plane, int16_t x, int16_t y, int16_t normal);
  void AddQuarter(int32_t plane, int16_t x, int16_t y, int16_t normal);
  // Every shade table entry set to the value.
  void FillShade(int32_t value);

  VoxelObject& object() { return *object_; }

 private:
  void Publish();

  std::unique_ptr<VoxelObject> object_;
  std::vector<std::vector<SurfaceVoxel>> full_;
  std::vector<std::vector<SurfaceVoxel>> quarter_;
};

// The settings a pass is drawn with in the pass tests: the light (0, 0, 1) straight from the
// viewer, lamp brightness 1, the background colour, no request pending.
void UseStraightLight(uint32_t background);

// One render pass of the renderer with the flags and the level given (RF_KEEP_BUFFER kept only
// where the buffers allow it), as RenderPass returns.
int DirectPass(Renderer& renderer, ViewState& view, const RECTL& rect, uint32_t flags,
               bool quarter = false);

// Sizes the renderer's buffers for a window of width x height (without a display surface),
// allocates its frame buffer and clears it.
void UseFrameBuffer(Renderer& renderer, int32_t width, int32_t height);

// The pixels of the renderer's frame buffer whose shadeRef differs from the clear value, as
// (x, y).
std::set<std::pair<int32_t, int32_t>> WrittenPixels(const Renderer& renderer);

// shadeRef of pixel (x, y).
uint32_t ShadeRefAt(const Renderer& renderer, int32_t x, int32_t y);
float DepthAt(const Renderer& renderer, int32_t x, int32_t y);

// A render window on the headless host whose presentation space, in RGB mode, the renderer
// draws on while the window exists. One window system session per test program, on the main
// thread.
class HeadlessRenderWindow {
 public:
  HeadlessRenderWindow(Renderer& renderer, int32_t width, int32_t height);
  ~HeadlessRenderWindow();
  HeadlessRenderWindow(const HeadlessRenderWindow&) = delete;
  HeadlessRenderWindow& operator=(const HeadlessRenderWindow&) = delete;

  void Resize(int32_t width, int32_t height);
  RECTL Rect() const;
  HWND window() const { return window_; }
  // The window's own pixels, 0x00RRGGBB, row 0 at the bottom.
  uint32_t Pixel(int32_t x, int32_t y) const;
  // Overpaints the whole window with the colour through a presentation space of its own.
  void Scribble(uint32_t colour);

 private:
  Renderer& renderer_;
  HWND window_ = nullptr;
  HPS ps_ = nullptr;
};
