/*
 * Supplies the default event handler, which ignores its arguments and returns 0.
 */
#include "mouse_tools/mouse_tool.h"

int32_t MouseTool::handleEvent(HWND, HPS, int32_t, int32_t, int32_t, int32_t) { return 0; }
