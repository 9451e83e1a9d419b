// The tools' common routing of events: move, click, repaint and end go to the tool's own
// handlers, every other event (double clicks, tool commands) is ignored.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "mouse_tools/mouse_dispatch.h"

template <class Tool>
int32_t RouteToolEvent(Tool& tool, HPS ps, int32_t event, int32_t x, int32_t y) {
  switch (event) {
    case ToolEventMove:
      tool.move(x, y);
      break;
    case ToolEventClick:
      tool.click();
      break;
    case ToolEventRepaint:
      tool.repaint(ps);
      break;
    case ToolEventEnd:
      tool.end();
      break;
    default:
      break;
  }
  return 0;
}
