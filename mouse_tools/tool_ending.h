// Ending the active tool: its feedback count back to 0, its object out of the store, no tool
// active any more, and a redraw request, whose frame then shows no feedback.
#pragma once

#include <cstdint>

#include "mouse_tools/mouse_tool.h"

// The tool must be the active one. It must not touch its own fields afterwards: its bytes are
// free for the next tool.
void EndTool(MouseTool& tool, uint32_t redrawBits);
