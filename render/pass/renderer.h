// The renderer's state from pass to pass, in one record with one owner: the drawing side of
// the program keeps one, a test or a benchmark that drives passes directly keeps its own.
#pragma once

#include "platform/types.h"
#include "render/frame/buffer_size.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/pass/banded_pass.h"
#include "render/pass/pass_plan.h"
#include "render/projection/projection.h"
#include "render/shading/shading.h"

struct Renderer {
  Renderer() = default;
  // Frees the buffers and releases the bitmap with its memory presentation space and context.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  BufferSize size;           // of the frame buffer and the picture
  FrameBufferState frame;    // depth and tag per pixel
  DisplaySurface surface;    // the picture, the bitmap and the render window's space
  bool buffersSetUp = false;  // a pass has sized the buffers
  bool bufferWhole = false;   // the frame buffer holds a whole projection
  bool refineOwed = false;    // the last pass drew a preview whose refinement is owed
  // The render window's rectangle at the last cycle that drew or re-blitted; all zero at start.
  RECTL lastWindowRect{0, 0, 0, 0};
  // The rotation of the last voxel object prepared, which a plain object after it is shaded
  // with; the identity before any.
  ShadeRotation shadeRotation = IdentityShadeRotation;
  // The shade tables the pass recomputes, kept from pass to pass for their room.
  ShadeWork shade;
  BandScratch bands;
  ProjectionScratch projection;
  ProjectionRequestProbe requestProbe = nullptr;  // a test's hook (render/projection/projection.h)
};

// The buffers' state for a pass in the window rectangle.
BufferState BufferStateFor(const Renderer& renderer, const RECTL& rect);

// Notes how the pass of the plan ended: a pass that projected holds a whole projection unless
// a request came during it (requestCame), and the plan's refinement is owed or not.
void NotePassEnd(Renderer& renderer, const PassPlan& plan, bool requestCame);
