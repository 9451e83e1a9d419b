// The storm's checks of the program between events: the tool store, the render window
// against the renderer's picture, and a still picture against a fresh pass.
#pragma once

#include <cstdint>

#include "storm/storm_context.h"

// The tool store as the view lock guards it.
struct ToolStoreState {
  int32_t kind = 0;       // of the active tool, 0 for none
  int32_t drawCount = 0;  // of the active tool: 0 until its feedback is first drawn
  int32_t count = 0;
  int32_t used = 0;
};
ToolStoreState ReadToolStore();

// The store holds exactly the active tool, or nothing at all when none is active.
bool CheckToolStore(StormContext& context, const ToolStoreState& store);

// A tool has just ended: once the frame its end asked for is shown, the render window
// shows the picture alone, with no feedback left on it.
bool CheckToolEnded(StormContext& context);

// The person stops and looks: once the drawing side is idle, the render window shows the
// last picture (when no tool draws over it), and a fresh pass from scratch over the same
// view and light (full detail, new shade tables, new buffers) draws the same picture again.
bool CheckStill(StormContext& context);
