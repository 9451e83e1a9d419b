// The dispatcher's table of tool commands: which tool each command starts.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "mouse_tools/tool_stack.h"

// True for the four commands that start a tool (rotate, pan, light, zoom); 0x800D and every
// other value start none.
bool IsToolCommand(int32_t command);

// Constructs the command's tool for the pointer (x, y) in the window and pushes it with the
// kind command - 0x8000. Returns the push's status (0, or ToolStackFull), or 1 for a value
// that is no tool command.
int StartToolForCommand(ToolStack& stack, int32_t command, HWND window, int32_t x, int32_t y);
