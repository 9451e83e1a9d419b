/*
 * Ends the active tool, clearing its count first, while the object's bytes still belong to it.
 */
#include "mouse_tools/tool_ending.h"

#include "shell/redraw_requests.h"
#include "mouse_tools/tool_stack.h"

void EndTool(MouseTool& tool, uint32_t redrawBits) {
  tool.drawCount = 0;
  RemoveActiveTool(TheToolStack);
  TheToolStack.activeHeader.kind = 0;
  RequestRedraw(redrawBits);
}
