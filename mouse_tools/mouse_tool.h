// The base of the mouse tools: a header that the tool store fills in, and the one operation
// through which a stored tool receives its events.
#pragma once

#include <cstdint>

#include "platform/types.h"

class MouseTool {
 public:
  // Reacts to a tool event (move, click, repaint, end; the others are ignored). window: the
  // render window; ps: a presentation space on it; x, y: the pointer in the window's
  // coordinates.
  // Returns 0. The base class does nothing.
  virtual int32_t handleEvent(HWND window, HPS ps, int32_t event, int32_t argument, int32_t x,
                              int32_t y);

  // The header, in this order. The store sets every field but drawCount when it takes the tool.
  int32_t kind = 0;       // 0 (no tool), 11 rotate, 12 pan, 14 light, 15 zoom
  int32_t drawCount = 0;  // feedback drawings since the tool was stored
  int32_t reserved = 0;
  int32_t size = 0;    // bytes of the whole object in the store
  int32_t offset = 0;  // where the object lies in the store
  int32_t next = -1;   // offset of the following object, -1 for none
  int32_t prev = -1;   // offset of the preceding object, -1 for none
};
