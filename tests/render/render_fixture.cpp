/*
 * Builds voxel objects from listed voxels, prepares frame buffers with or without a window, and
 * runs single render passes whose results tests read back. A result can be read at either end:
 * depth and shadeRef in the frame buffer, or finished pixels in a headless window. Light,
 * background and redraw flags are shared by the whole program, so a test sets them before its
 * pass.
 */
#include "tests/render/render_fixture.h"

#include <gtest/gtest.h>

#include <mutex>

#include "geom/light.h"
#include "platform/gpi/gpi.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/pass/render_pass.h"
#include "shell/redraw_requests.h"

namespace {

// The window system session of the test program's main thread.
void StartSession() {
  // The static initialiser runs once, so later windows reuse the session. The host is set first so
  // that WinInitialize already runs on it, and the class must be registered before a window names
  // it.
  static const bool started = [] {
    WinSetHost(&DefaultHeadlessHost());
    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    EXPECT_TRUE(WinRegisterClass(hab, "QuorbRenderTest", WinDefWindowProc, 0, 0));
    return true;
  }();
  (void)started;
}

}  // namespace

HandBuiltObject::HandBuiltObject(int32_t id, int32_t colour, int32_t sizeX, int32_t sizeY,
                                 int32_t sizeZ)
    : object_(std::make_unique<VoxelObject>(id, colour, sizeX, sizeY, sizeZ)),
      full_(sizeZ),
      quarter_(sizeZ) {
  for (int32_t k = 0; k < sizeZ; ++k) {
    for (VoxelSlice* slices : {object_->fullSlices, object_->quarterSlices}) {
      slices[k].plane = k;
      slices[k].planeAgain = k;
      slices[k].planeZ = static_cast<float>(k);
    }
  }
}

// Members are destroyed in reverse order, so both vectors go before object_. Without this reset
// the slices would still point into freed lists while the VoxelObject is destroyed.
HandBuiltObject::~HandBuiltObject() {
  // The lists are ours, not the object's.
  for (int32_t k = 0; k < object_->sizeZ; ++k) {
    object_->fullSlices[k].voxels = nullptr;
    object_->fullSlices[k].count = 0;
    object_->quarterSlices[k].voxels = nullptr;
    object_->quarterSlices[k].count = 0;
  }
}

// The plane is not range-checked and must lie in 0 to sizeZ - 1.
void HandBuiltObject::AddFull(int32_t plane, int16_t x, int16_t y, int16_t normal) {
  full_[plane].push_back(SurfaceVoxel{x, y, normal, 0});
  Publish();
}

void HandBuiltObject::AddQuarter(int32_t plane, int16_t x, int16_t y, int16_t normal) {
  quarter_[plane].push_back(SurfaceVoxel{x, y, normal, 0});
  Publish();
}

// An append may move a plane's list to a new block, so pointers and counts are taken afresh after
// each one. An empty plane gets a null pointer and count 0.
void HandBuiltObject::Publish() {
  for (int32_t k = 0; k < object_->sizeZ; ++k) {
    object_->fullSlices[k].count = static_cast<int32_t>(full_[k].size());
    object_->fullSlices[k].voxels = full_[k].empty() ? nullptr : full_[k].data();
    object_->quarterSlices[k].count = static_cast<int32_t>(quarter_[k].size());
    object_->quarterSlices[k].voxels = quarter_[k].empty() ? nullptr : quarter_[k].data();
  }
}

void HandBuiltObject::FillShade(int32_t value) {
  // The table has room for at least the normal indices used by the tests.
  for (int i = 0; i < 64; ++i) object_->shadeTable[i] = value;
}

// A failed ASSERT leaves only this function, and the calling test runs on.
void UseFrameBuffer(Renderer& renderer, int32_t width, int32_t height) {
  ASSERT_EQ(SetBufferSize(&renderer.size, width, height), 0);
  ASSERT_EQ(AllocateFrameBuffer(&renderer.frame, renderer.size), 0);
  ClearFrameBuffer(&renderer.frame, renderer.size);
}

namespace {

const FramePixel& PixelAt(const Renderer& renderer, int32_t x, int32_t y) {
  return renderer.frame.pixels[renderer.size.rowOffsets[y] + x];
}

}  // namespace

std::set<std::pair<int32_t, int32_t>> WrittenPixels(const Renderer& renderer) {
  std::set<std::pair<int32_t, int32_t>> written;
  // Scans the whole buffer, which is larger than the window: a window 100 wide has 128 columns, so
  // writes beyond its edge are reported too.
  for (int32_t y = 0; y < renderer.size.height; ++y) {
    for (int32_t x = 0; x < renderer.size.width; ++x) {
      if (PixelAt(renderer, x, y).shadeRef != ClearShadeRef) written.insert({x, y});
    }
  }
  return written;
}

uint32_t ShadeRefAt(const Renderer& renderer, int32_t x, int32_t y) {
  return PixelAt(renderer, x, y).shadeRef;
}

float DepthAt(const Renderer& renderer, int32_t x, int32_t y) {
  return PixelAt(renderer, x, y).depth;
}

HeadlessRenderWindow::HeadlessRenderWindow(Renderer& renderer, int32_t width, int32_t height)
    : renderer_(renderer) {
  StartSession();
  window_ = WinCreateWindow(HWND_DESKTOP, "QuorbRenderTest", "", WS_VISIBLE, 0, 0, width, height,
                            nullptr, HWND_TOP, 1, nullptr, nullptr);
  SIZEL size{0, 0};
  ps_ = GpiCreatePS(nullptr, WinOpenWindowDC(window_), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  SetRenderWindowPS(renderer_, ps_);
  SetupColourMode(ps_);
}

HeadlessRenderWindow::~HeadlessRenderWindow() {
  // The renderer lets go of the presentation space before it is destroyed, and the window its
  // device context belongs to goes last.
  SetRenderWindowPS(renderer_, nullptr);
  GpiDestroyPS(ps_);
  WinDestroyWindow(window_);
}

void HeadlessRenderWindow::Resize(int32_t width, int32_t height) {
  WinSetWindowPos(window_, nullptr, 0, 0, width, height, SWP_SIZE);
}

RECTL HeadlessRenderWindow::Rect() const {
  RECTL rect{0, 0, 0, 0};
  EXPECT_TRUE(WinQueryWindowRect(window_, &rect));
  return rect;
}

uint32_t HeadlessRenderWindow::Pixel(int32_t x, int32_t y) const {
  auto surface = WinQueryWindowSurface(window_);
  // The lock covers one read, so successive calls are not a single snapshot.
  std::lock_guard<std::mutex> guard(surface->mutex());
  return surface->pixel(x, y);
}

void HeadlessRenderWindow::Scribble(uint32_t colour) {
  HPS ps = WinGetPS(window_);
  // A fresh presentation space takes colours as table indices; RGB mode makes WinFillRect read the
  // value as 0x00RRGGBB.
  GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL rect = Rect();
  WinFillRect(ps, &rect, static_cast<LONG>(colour));
  WinReleasePS(ps);
}

void UseStraightLight(uint32_t background) {
  SetLightDirection(0, 0, 1);
  StoreBackgroundColour(background);
  StoreLampBrightness(1.0f);
  // A request left pending would make a pass give up and return 1.
  RedrawFlags.store(0);
}

int DirectPass(Renderer& renderer, ViewState& view, const RECTL& rect, uint32_t flags,
               bool quarter) {
  // The buffer state is taken before RenderPass resizes anything. With a 128 x 128 buffer and a
  // window now 200 x 150, needing 224 x 160, flags 0x26 therefore lead to a full redraw.
  const PassPlan plan = PlanForBuffer(flags, quarter, BufferStateFor(renderer, rect));
  return RenderPass(renderer, plan, view, rect);
}
