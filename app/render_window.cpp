#include "app/clock.h"
#include "app/program_windows.h"
#include "app/windows.h"
#include "geom/view_resize.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "mouse_tools/mouse_dispatch.h"
#include "mouse_tools/wheel_zoom.h"

namespace {

constexpr ULONG FirstToolItem = 3001;
constexpr ULONG LastToolItem = 3005;
// The tool commands of items 3001..3005, in that order.
constexpr int32_t ToolCommands[] = {ToolCommandRotate, ToolCommandPan, ToolCommandZoom,
                                    ToolCommandLight, ToolCommandNone};

// The pointer where the window system has it now, in the window's coordinates; the position
// a message carries is not used.
POINTL PointerInWindow(HWND window) {
  POINTL pointer{0, 0};
  if (!WinQueryPointerPos(HWND_DESKTOP, &pointer)) return pointer;
  WinMapWindowPoints(HWND_DESKTOP, window, &pointer, 1);
  return pointer;
}

void Dispatch(HWND window, int32_t event) {
  const POINTL at = PointerInWindow(window);
  DispatchMouseEvent(window, nullptr, event, 0, at.x, at.y);
}

void ShowToolMenu(HWND window) {
  const POINTL at = PointerInWindow(window);
  WinPopupMenu(window, window, TheProgram.toolMenu, at.x, at.y, 0,
               PU_KEYBOARD | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2);
}

}  // namespace

MRESULT RenderWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  switch (message) {
    case WM_PAINT: {
      // The drawing thread shows the last picture again; nothing is drawn here.
      HPS ps = WinBeginPaint(window, nullptr, nullptr);
      RequestRedraw(RF_REPAINT);
      WinEndPaint(ps);
      return 0;
    }
    case WM_TIMER:
      ClockTick();
      return 0;
    case WM_MOUSEMOVE:
      Dispatch(window, ToolEventMove);
      return 0;
    case WM_BUTTON1CLICK:
      Dispatch(window, ToolEventClick);
      return 0;
    case WM_BUTTON1DBLCLK:
      Dispatch(window, ToolEventDoubleClick);
      return 0;
    case WM_CONTEXTMENU:
      ShowToolMenu(window);
      return 0;
    case WM_COMMAND: {
      const ULONG item = static_cast<USHORT>(SHORT1FROMMP(param1));
      if (item >= FirstToolItem && item <= LastToolItem) {
        Dispatch(window, ToolCommands[item - FirstToolItem]);
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      ZoomByWheel(SHORT1FROMMP(param2));
      return 0;
    case WM_CHAR:
      if (param1 == VK_ESC) Dispatch(window, ToolEventEnd);
      return 0;
    case WM_SIZE:
      // The drawing thread sees the new size itself; a moved view is drawn at full detail, as
      // a resized one always was.
      if (FollowWindowResize(SHORT1FROMMP(param1), SHORT2FROMMP(param1), SHORT1FROMMP(param2),
                             SHORT2FROMMP(param2))) {
        RequestRedraw(RF_RENDER | RF_FULL_DETAIL);
      }
      return 0;
    case WM_DESTROY:
      return 0;
    default:
      return CommonWindowProc(window, message, param1, param2);
  }
}
