#include "mouse_tools/mouse_dispatch.h"

#include <mutex>

#include "geom/view_lock.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "mouse_tools/feedback_drawing.h"
#include "mouse_tools/tool_commands.h"
#include "mouse_tools/tool_stack.h"

namespace {

// The caller's presentation space, or one of the window's own for the length of a call.
class WindowSpace {
 public:
  WindowSpace(HWND window, HPS given) : ps_(given ? given : WinGetPS(window)), owned_(!given) {}
  ~WindowSpace() {
    if (owned_ && ps_) WinReleasePS(ps_);
  }
  WindowSpace(const WindowSpace&) = delete;
  WindowSpace& operator=(const WindowSpace&) = delete;
  HPS ps() const { return ps_; }

 private:
  HPS ps_;
  bool owned_;
};

}  // namespace

int32_t DispatchMouseEvent(HWND window, HPS ps, int32_t event, int32_t argument, int32_t x,
                           int32_t y) {
  std::lock_guard<std::mutex> guard(ViewLock());
  WindowSpace space(window, ps);
  if (TheToolStack.activeHeader.kind == 0) {
    // With no tool active, a click starts one of the kind chosen last.
    if (event == ToolEventClick && lastToolCommand != 0) event = lastToolCommand;
    if (IsToolCommand(event)) {
      // The new tool waits for the next movement: no event now, no redraw.
      StartToolForCommand(TheToolStack, event, window, x, y);
      lastToolCommand = event;
    }
  } else {
    ActiveTool(TheToolStack)->handleEvent(window, space.ps(), event, argument, x, y);
  }
  return 0;
}

int32_t RepaintTools(HWND window, HPS ps) {
  std::lock_guard<std::mutex> guard(ViewLock());
  if (TheToolStack.count == 0) return 0;
  WindowSpace space(window, ps);
  BeginFeedbackBounds();
  MouseTool* tool = FirstTool(TheToolStack);
  for (int32_t i = 0; i < TheToolStack.count && tool; ++i) {
    tool->handleEvent(window, space.ps(), ToolEventRepaint, 0, 0, 0);
    tool = NextTool(TheToolStack, *tool);
  }
  // The feedback covers part of the picture: the next frame must replace that part.
  NoteWindowOverdrawn(FeedbackBounds());
  return 0;
}
