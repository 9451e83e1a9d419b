/*
 * Maps a command to the function that constructs its tool, by searching a small constant table.
 * IsToolCommand and StartToolForCommand share that search, so a command the first accepts has an
 * entry for the second. A new tool needs a table entry and a kind that equals its command less the
 * base.
 */
#include "mouse_tools/tool_commands.h"

#include "mouse_tools/light_tool.h"
#include "mouse_tools/mouse_dispatch.h"
#include "mouse_tools/pan_tool.h"
#include "mouse_tools/rotate_tool.h"
#include "mouse_tools/zoom_tool.h"

namespace {

using ToolStart = int (*)(ToolStack&, int32_t kind, HWND, int32_t x, int32_t y);

// Each instance fixes the tool class at compile time yet has the same signature, so the table can
// hold plain function pointers.
template <class Tool>
int Start(ToolStack& stack, int32_t kind, HWND window, int32_t x, int32_t y) {
  return PushTool<Tool>(stack, kind, window, x, y);
}

struct ToolCommandEntry {
  int32_t command;
  ToolStart start;
};

constexpr ToolCommandEntry ToolCommands[] = {
    {ToolCommandRotate, Start<RotateTool>},
    {ToolCommandPan, Start<PanTool>},
    {ToolCommandLight, Start<LightTool>},
    {ToolCommandZoom, Start<ZoomTool>},
};

// Each tool's kind is its command less this base.
constexpr int32_t ToolCommandBase = 0x8000;
// For example 0x800B - 0x8000 = 11, the rotate kind; changing a constant on one side alone stops
// the build.
static_assert(ToolCommandRotate - ToolCommandBase == RotateToolKind);
static_assert(ToolCommandPan - ToolCommandBase == PanToolKind);
static_assert(ToolCommandLight - ToolCommandBase == LightToolKind);
static_assert(ToolCommandZoom - ToolCommandBase == ZoomToolKind);

const ToolCommandEntry* FindCommand(int32_t command) {
  for (const ToolCommandEntry& entry : ToolCommands) {
    if (entry.command == command) return &entry;
  }
  return nullptr;
}

}  // namespace

bool IsToolCommand(int32_t command) { return FindCommand(command) != nullptr; }

int StartToolForCommand(ToolStack& stack, int32_t command, HWND window, int32_t x, int32_t y) {
  const ToolCommandEntry* entry = FindCommand(command);
  if (!entry) return 1;
  return entry->start(stack, command - ToolCommandBase, window, x, y);
}
