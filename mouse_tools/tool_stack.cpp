/*
 * Keeps tools of different sizes end to end in one byte buffer, linked by offsets, with a copy of
 * the last tool's header in activeHeader. A tool is first constructed at offset used and then
 * adopted, which fills in its header and advances used. Removal works from the end only, so tools
 * leave in reverse order.
 */
#include "mouse_tools/tool_stack.h"

#include <cassert>

ToolStack TheToolStack;
int32_t lastToolCommand = 0;

MouseTool* ToolAt(ToolStack& stack, int32_t offset) {
  // A tool constructed at this offset has its MouseTool part at the same address (single,
  // non-virtual inheritance), which AdoptConstructedTool checks.
  return std::launder(reinterpret_cast<MouseTool*>(stack.storage + offset));
}

MouseTool* ActiveTool(ToolStack& stack) { return ToolAt(stack, stack.activeHeader.offset); }

bool ToolFits(const ToolStack& stack, int32_t size) {
  // The strict comparison refuses a tool that would fill the storage to its last byte; the 64-bit
  // sum cannot overflow.
  return size >= 0 && int64_t{stack.used} + size < ToolStorageBytes;
}

int AdoptConstructedTool(ToolStack& stack, MouseTool* tool, int32_t size, int32_t kind) {
  assert(static_cast<void*>(tool) == static_cast<void*>(stack.storage + stack.used));
  int32_t prev = -1;
  if (stack.count > 0) {
    // Must precede the copy into activeHeader below, while that still describes the previous tool.
    ActiveTool(stack)->next = stack.used;
    prev = stack.activeHeader.offset;
  }
  tool->kind = kind;
  tool->drawCount = 0;
  tool->reserved = 0;
  tool->size = size;
  tool->offset = stack.used;
  tool->next = -1;
  tool->prev = prev;
  stack.activeHeader = *tool;
  stack.used += size;
  stack.count += 1;
  return 0;
}

void RemoveActiveTool(ToolStack& stack) {
  assert(stack.count > 0);
  // Read first, because the branch below may overwrite activeHeader with the preceding tool's
  // header.
  stack.used = stack.activeHeader.offset;
  if (stack.activeHeader.prev == -1) {
    stack.activeHeader.kind = 0;
  } else {
    MouseTool* before = ToolAt(stack, stack.activeHeader.prev);
    before->next = -1;
    stack.activeHeader = *before;
  }
  stack.count -= 1;
}

MouseTool* FirstTool(ToolStack& stack) { return stack.count > 0 ? ToolAt(stack, 0) : nullptr; }

MouseTool* NextTool(ToolStack& stack, const MouseTool& tool) {
  return tool.next >= 0 ? ToolAt(stack, tool.next) : nullptr;
}
