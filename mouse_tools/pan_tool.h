// The pan tool: shifts the view by the pointer's displacement since the tool started, pixel
// for pixel in window coordinates.
#pragma once

#include <cstdint>

#include "geom/vector.h"
#include "platform/types.h"
#include "mouse_tools/mouse_tool.h"

constexpr int32_t PanToolKind = 12;

class PanTool : public MouseTool {
 public:
  // Starts at the pointer (x, y) and takes the current view. Under the view lock.
  PanTool(HWND window, int32_t x, int32_t y);

  int32_t handleEvent(HWND window, HPS ps, int32_t event, int32_t argument, int32_t x,
                      int32_t y) override;

  POINTL anchor;   // the pivot's window point at the start (kept, not used afterwards)
  POINTL current;  // the last pointer position
  POINTL start;    // the pointer at the start

  // The reactions to a move, a repaint, a click and Esc; end() is how a click that ends the
  // tool ends it.
  void move(int32_t x, int32_t y);
  void repaint(HPS ps);
  void click();
  void end();
};

// TheViewState.requestedMatrix := toolStartMatrix moved by d (window space). The caller holds
// the view lock.
void ApplyPan(Vec3 d);
