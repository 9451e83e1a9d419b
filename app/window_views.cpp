/*
 * Both functions stop with 1 when the rectangle query fails; otherwise ComposeView returns 0 and
 * SetStandardView its rectangle form's result.
 */
#include "app/window_views.h"

#include "geom/standard_views.h"
#include "geom/view_composition.h"
#include "platform/win/win.h"

int ComposeView(HWND window, const float angles[3]) {
  RECTL rect;
  if (!WinQueryWindowRect(window, &rect)) return 1;
  ComposeViewForRect(rect, angles);
  return 0;
}

int SetStandardView(HWND window, int command) {
  RECTL rect;
  if (!WinQueryWindowRect(window, &rect)) return 1;
  return SetStandardViewForRect(rect, command);
}
