// What the render benchmarks share: the viewer set up as a fresh start sets it up, and render
// windows of the sizes measured.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "render/pass/renderer.h"
#include "scene/voxel_object.h"

struct BenchWindow {
  HWND window = nullptr;
  HPS ps = nullptr;  // on the window's own device context, as the render window's
};

// Normalised light, the 32-band direction table, the start-up scene and one window system
// session on this thread, on the headless host; the first call does it, later ones nothing.
void StartBenchViewer();

// The window of that size, made on first use and kept for the benchmark program's life.
BenchWindow& BenchWindowOfSize(LONG width, LONG height);

// The renderer of the benchmarks that run passes themselves (not through the render cycle).
Renderer& BenchRenderer();

// One pass of BenchRenderer with the flags and the level given, planned for its buffers, as
// RenderPass returns.
int BenchPass(const RECTL& rect, uint32_t flags, bool quarter);

// Shows the start-up view at the zoom in the window of that size with BenchRenderer and draws
// one full pass; returns the window's client rectangle.
RECTL ShowStartupView(LONG width, LONG height, double zoom);

// The window's client rectangle.
RECTL BenchWindowRect(const BenchWindow& w);

// Ends the benchmark program with the message when a step of its set-up failed: no figure
// measured after it would mean anything.
void RequireBenchStep(bool done, const char* what);

// The scene list as the other benchmarks left it, and the four clock objects alone while a
// drag runs, however many times they were added.
class ClockSceneOnly {
 public:
  ClockSceneOnly();
  ~ClockSceneOnly();
  ClockSceneOnly(const ClockSceneOnly&) = delete;
  ClockSceneOnly& operator=(const ClockSceneOnly&) = delete;

 private:
  int32_t count_;
  VoxelObject* items_[4];
  int32_t kinds_[4];
};
