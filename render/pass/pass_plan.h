// What a render pass does, decided once from the request word and the state of the buffers:
// which flags it runs with, the level it draws, whether it keeps the frame buffer or builds it
// afresh, and whether a refinement is owed after it. Pure functions: the drawing thread and
// the programs that drive a pass directly plan with them, and the pass only follows the plan.
#pragma once

#include <cstdint>

// The frame buffer's state as a plan sees it.
struct BufferState {
  bool setUp = false;       // a pass has set the buffers up (never before the first pass)
  bool whole = false;       // it holds a whole projection: no request cut the last one short
  bool fitsWindow = false;  // its size is the one the render window's rectangle needs
  bool refineOwed = false;  // the last pass drew the quarter level and the full one is owed
};

// What the cycle knows when it plans a pass.
struct PassInputs {
  uint32_t requested = 0;    // the request word taken from RedrawFlags
  bool viewAdopted = false;  // the requested view became the view for this pass
  bool sizeChanged = false;  // the render window's size differs from the last cycle's
  bool quarterHeld = false;  // HoldQuarterLevel is in force
  BufferState buffer;
};

struct PassPlan {
  uint32_t flags = 0;         // RF_* bits the pass runs with; RF_KEEP_BUFFER iff keepBuffer
  bool quarter = false;       // draws the quarter level (else the full one)
  bool keepBuffer = false;    // keeps the frame buffer: only re-shades and converts
  bool setUpBuffers = false;  // sizes the buffers and clears the frame buffer first (with
                              // keepBuffer: nothing is projected into the cleared buffer)
  bool refineOwed = false;    // after the pass, a pass at the full level is owed
};

// The plan of the render cycle's pass. A new view is always shaded and projected afresh, and a
// view kept as it is asks for the full level; a preview of a new view owes its refinement; a
// light request keeps the buffer only on its own (no repaint with it) over a whole projection,
// and then also keeps the level and the refinement the buffer was drawn with; a held quarter
// level draws the quarter level and owes nothing.
PassPlan PlanPass(const PassInputs& inputs);

// The buffer's part of a plan alone, for a pass whose flags and level are given: a buffer kept
// at another size than the window needs is built afresh and projected into; one kept before any
// pass set it up is set up and stays clear. (The cycle's plan never keeps a buffer that does
// not hold a whole projection, so only a pass driven directly meets the second case.)
PassPlan PlanForBuffer(uint32_t flags, bool quarter, const BufferState& buffer);
