// The zoom tool: scales the view about the pivot's window point by the pointer's distance from
// the window centre over a reference distance, (cx + cy) / 5 of the window at the start.
#pragma once

#include <cstdint>

#include "geom/matrix.h"
#include "platform/types.h"
#include "mouse_tools/mouse_tool.h"

constexpr int32_t ZoomToolKind = 15;

class ZoomTool : public MouseTool {
 public:
  // Starts at the pointer (x, y): takes the window centre and the current view. Under the
  // view lock.
  ZoomTool(HWND window, int32_t x, int32_t y);

  int32_t handleEvent(HWND window, HPS ps, int32_t event, int32_t argument, int32_t x,
                      int32_t y) override;

  POINTL anchor;     // the window centre at the start
  POINTL current;    // the last pointer position
  POINTL reference;  // the centre moved right by the reference distance

  // The reactions to a move, a repaint, a click and Esc; end() is how a click that ends the
  // tool ends it.
  void move(int32_t x, int32_t y);
  void repaint(HPS ps);
  void click();
  void end();
};

// The view scaled by factor in all three window axes about the pivot's window point in it.
// The caller holds the view lock.
Mat4 ScaleAboutPivot(const Mat4& view, float factor);
// TheViewState.requestedMatrix := toolStartMatrix scaled by s in all three window axes about
// the pivot's window point. The caller holds the view lock.
void ApplyZoom(double s);
