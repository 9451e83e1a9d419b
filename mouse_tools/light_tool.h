// The light tool: points the light from the pointer's offset from the window centre, as the
// unit direction of (dx, dy, 100).
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "mouse_tools/mouse_tool.h"

constexpr int32_t LightToolKind = 14;

class LightTool : public MouseTool {
 public:
  // Starts at the pointer (x, y): takes the window centre and the current view. Under the
  // view lock.
  LightTool(HWND window, int32_t x, int32_t y);

  int32_t handleEvent(HWND window, HPS ps, int32_t event, int32_t argument, int32_t x,
                      int32_t y) override;

  POINTL anchor;   // the window centre at the start
  POINTL current;  // the last pointer position
  POINTL start;    // the pointer at the start (kept, not used afterwards)

  // The reactions to a move, a repaint, a click and Esc; end() is how a click that ends the
  // tool ends it.
  void move(int32_t x, int32_t y);
  void repaint(HPS ps);
  void click();
  void end();
};
