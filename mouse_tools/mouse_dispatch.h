// The mouse tools' entry points: the render window hands every pointer event and tool command
// to DispatchMouseEvent, and the drawing thread calls RepaintTools after every frame it shows.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Tool events.
constexpr int32_t ToolEventMove = 1;
constexpr int32_t ToolEventClick = 2;
constexpr int32_t ToolEventDoubleClick = 3;
// Esc: the active tool ends as a click that ends it does, whether it has drawn yet or not.
constexpr int32_t ToolEventEnd = 4;
constexpr int32_t ToolEventRepaint = 0x100;

// Tool commands, sent for the tool popup menu's items 3001..3005.
constexpr int32_t ToolCommandRotate = 0x800B;
constexpr int32_t ToolCommandPan = 0x800C;
constexpr int32_t ToolCommandNone = 0x800D;
constexpr int32_t ToolCommandLight = 0x800E;
constexpr int32_t ToolCommandZoom = 0x800F;

// Hands the event to the active tool, or starts a tool for a tool command (or a click after a
// tool was once chosen). x, y: the pointer in the window's coordinates. ps null: the tool gets
// its own presentation space. Window thread; takes the view lock for the whole call. Returns 0.
int32_t DispatchMouseEvent(HWND window, HPS ps, int32_t event, int32_t argument, int32_t x,
                           int32_t y);
// Lets every held tool draw its feedback over the frame just shown. Drawing thread; takes the
// view lock for the whole call. Returns 0.
int32_t RepaintTools(HWND window, HPS ps);
