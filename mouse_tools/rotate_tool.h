// The rotate tool: turns the view about the pivot's window point, from the view at the tool's
// start, by the rotation that carries the start point to the pointer. A start within `radius`
// of the pivot's window point turns like a trackball (about an axis in the screen); a start
// farther out turns about the screen normal.
#pragma once

#include <cstdint>

#include "geom/vector.h"
#include "platform/types.h"
#include "mouse_tools/mouse_tool.h"

constexpr int32_t RotateToolKind = 11;

class RotateTool : public MouseTool {
 public:
  // Starts at the pointer (x, y) in the window: shows the mode in the first status field and
  // takes the current view as the tool's start view. Under the view lock.
  RotateTool(HWND window, int32_t x, int32_t y);

  int32_t handleEvent(HWND window, HPS ps, int32_t event, int32_t argument, int32_t x,
                      int32_t y) override;

  POINTL anchor;     // the pivot's window point at the start
  POINTL current;    // the last pointer position
  POINTL start;      // the pointer at the start
  float radius;      // (w + h) x 0.175 of the window at the start
  Vec3 p0{0, 0, 0};  // start and end point of the last rotation, window space
  Vec3 p1{0, 0, 0};

  // The reactions to a move, a repaint, a click and Esc; end() is how a click that ends the
  // tool ends it.
  void move(int32_t x, int32_t y);
  void repaint(HPS ps);
  void click();
  void end();
};

// True when a start at the point gives the trackball mode: its distance from the pivot's
// window point C, as a float, is below the radius (strictly).
bool StartsTrackball(Vec3 startPoint, Vec3 pivotImage, float radius);
