// The store of the active mouse tool: tool objects kept one after another in a fixed block of
// 4096 bytes, each constructed in place (so that it keeps its class), with a copy of the
// active one's header. Only one tool is ever active, so the store holds at most one object.
// Everything here runs under the view lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "mouse_tools/mouse_tool.h"

constexpr int32_t ToolStorageBytes = 4096;
// Push's answer when the tool does not fit.
constexpr int ToolStackFull = 2;

struct ToolStack {
  alignas(MouseTool) std::byte storage[ToolStorageBytes];
  int32_t count = 0;  // objects held
  int32_t used = 0;   // bytes of storage in use
  // A copy of the active object's header; kind 0 means that no tool is active.
  MouseTool activeHeader;
};

extern ToolStack TheToolStack;
// The last tool command that started a tool (also when the store refused it); 0 before any.
extern int32_t lastToolCommand;

// The stored object at the offset, with its own class.
MouseTool* ToolAt(ToolStack& stack, int32_t offset);
// The object activeHeader describes; the store must hold one.
MouseTool* ActiveTool(ToolStack& stack);

// True when an object of the size fits: used + size must stay below 4096.
bool ToolFits(const ToolStack& stack, int32_t size);
// Links the object just constructed at `used` in behind the active one, fills in its header
// and makes it active. Returns 0.
int AdoptConstructedTool(ToolStack& stack, MouseTool* tool, int32_t size, int32_t kind);

// Constructs a Tool from the arguments in the store and makes it the active object with the
// kind. Returns 0, or ToolStackFull (nothing constructed, nothing changed) when it does not fit.
template <class Tool, class... Args>
int PushTool(ToolStack& stack, int32_t kind, Args&&... args) {
  static_assert(std::is_base_of_v<MouseTool, Tool>);
  // Offsets stay aligned when every size is a multiple of the one alignment.
  static_assert(alignof(Tool) == alignof(MouseTool));
  // Removing a tool only gives its bytes back; no destructor needs to run.
  static_assert(std::is_trivially_destructible_v<Tool>);
  constexpr int32_t size = static_cast<int32_t>(sizeof(Tool));
  if (!ToolFits(stack, size)) return ToolStackFull;
  MouseTool* tool = ::new (stack.storage + stack.used) Tool(std::forward<Args>(args)...);
  return AdoptConstructedTool(stack, tool, size, kind);
}

// Removes the active object (always the last one in the store); the one before it, if any,
// becomes active. The store must hold an object.
void RemoveActiveTool(ToolStack& stack);

// The walk over the stored objects in their order: the first (null for an empty store) and
// the one after a given object (null after the last).
MouseTool* FirstTool(ToolStack& stack);
MouseTool* NextTool(ToolStack& stack, const MouseTool& tool);
