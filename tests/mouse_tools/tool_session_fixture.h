// Shared support of the mouse-tool tests: a render window on the headless host whose window
// procedure hands mouse input and tool commands to the dispatcher as the program's render
// window does, a stand-in status line, the drawing thread's render cycle, and pictures of the
// expected feedback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geom/matrix.h"
#include "geom/vector.h"
#include "platform/gpi/pixel_surface.h"
#include "platform/host/headless/headless_host.h"
#include "platform/types.h"
#include "render/pass/renderer.h"

// The menu ids of the tool popup menu and the one command the menu lacks.
constexpr ULONG MenuRotate = 3001;
constexpr ULONG MenuPan = 3002;
constexpr ULONG MenuZoom = 3003;
constexpr ULONG MenuLight = 3004;
constexpr ULONG MenuNoTool = 3005;

// Pixels of a window, 0x00RRGGBB, row 0 at the bottom, width x height.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};

// What the feedback should add to a frame: the lines and circles drawn by exclusive-or onto a
// black picture of the window's size, so that frame ^ mask is the expected window.
class FeedbackMask {
 public:
  FeedbackMask(int32_t width, int32_t height);
  ~FeedbackMask();
  FeedbackMask(const FeedbackMask&) = delete;
  FeedbackMask& operator=(const FeedbackMask&) = delete;

  void line(LONG colour, POINTL from, POINTL to);
  // Lines joining the points in order.
  void polyline(LONG colour, const std::vector<POINTL>& points);
  void circle(LONG colour, POINTL centre, LONG radius);
  Picture picture() const;

 private:
  std::shared_ptr<PixelSurface> surface_;
  HPS ps_ = nullptr;
};

// frame ^ mask, pixel by pixel.
Picture Combine(const Picture& frame, const Picture& mask);
// Pixels that are not black.
int32_t CountLit(const Picture& picture);
// Reports up to five differing pixels and returns how many differ.
int32_t CountDifferences(const Picture& actual, const Picture& expected);

// Expects that `view` maps scene points near the pivot to where `start` maps them, moved
// relative to the window point c by the transform (a rotation or a scale, row vectors).
void ExpectTransformedAbout(const Mat4& view, const Mat4& start, Vec3 c, const Mat4& transform);

class ToolSession : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The scene of a fresh start, with the view seen from the top at zoom 1 and the pivot put
  // on the window point (x, y).
  void UseStartupScene(float x, float y);
  // No scene; pivot, halfExtent and every view matrix as given.
  void UseView(Vec3 pivot, float halfExtent, const Mat4& view);

  // Playing the user: the pointer to a window point, clicks, and a choice from the tool popup
  // menu at the pointer (MenuNoTool comes as the command the menu lacks).
  void pointerTo(LONG x, LONG y);
  void click();
  void doubleClick();
  void chooseTool(ULONG menuId);
  void resize(LONG width, LONG height);

  // The drawing thread's cycle: the request word taken, a bare repaint re-blitted, else the
  // requested view adopted and one pass run with the flags and level the cycle sets; then
  // the tools' feedback. Returns the flags of the pass (or RF_REPAINT for a re-blit, 0 when
  // there was nothing to do). lastFrame() holds the window as the frame left it, before the
  // feedback.
  uint32_t frame();
  // True while the last frame() drew a preview whose refinement is owed.
  bool refineOwed() const { return renderer_->refineOwed; }
  const Picture& lastFrame() const { return frame_; }

  Picture windowPixels() const;
  // The renderer's picture over the window's area.
  Picture renderedPicture() const;
  std::string statusText() const;
  // The pivot's window point in a view.
  static Vec3 PivotImage(const Mat4& view);

  HeadlessHost& host() { return DefaultHeadlessHost(); }
  HWND window() const { return window_; }

  static constexpr LONG Width = 400;
  static constexpr LONG Height = 300;

  // Dispatches every message waiting for this thread.
  void pump();

 private:
  HWND window_ = nullptr;
  HPS renderPS_ = nullptr;
  HWND toolMenu_ = nullptr;
  HWND status_ = nullptr;
  HWND statusField_ = nullptr;
  RECTL lastRect_{0, 0, 0, 0};
  Picture frame_;
  // The renderer of the session's own cycles (frame()).
  std::unique_ptr<Renderer> renderer_ = std::make_unique<Renderer>();
};
