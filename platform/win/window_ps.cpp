// Presentation spaces on a window's own pixels.
#include <unordered_set>

#include "platform/gpi/gpi.h"
#include "platform/win/paint.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

namespace {

// Spaces handed out by WinGetPS and WinBeginPaint (under the lock).
std::unordered_set<HPS>& WindowSpaces() {
  // Never deleted, so the set stays usable while static objects are destroyed at exit.
  static auto* spaces = new std::unordered_set<HPS>;
  return *spaces;
}

// Creates and registers a space on the window's surface. With validate, the update area is read
// before the invalid mark is cleared, and clearing it before any drawing lets an invalidation that
// arrives during painting mark the window again.
HPS MakeWindowSpace(HWND window, bool validate, RECTL* update) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return nullptr;
    if (update) *update = record->invalid ? record->invalidRect : RECTL{0, 0, 0, 0};
    if (validate) record->invalid = false;
  }
  // Called without the lock, which WinQueryWindowSurface takes itself.
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  if (!surface) return nullptr;
  HPS ps = GpiCreateSurfacePS(surface);
  if (!ps) {
    SetLastError(WINERR_GRAPHICS_FAILED);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowSpaces().insert(ps);
  return ps;
}

}  // namespace

// A space supplied by the caller is returned as it is and not registered, which is how WinEndPaint
// later tells it from one made here.
HPS WinBeginPaint(HWND window, HPS ps, RECTL* update) {
  if (!ps) return MakeWindowSpace(window, true, update);
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  if (!record) return nullptr;
  if (update) *update = record->invalid ? record->invalidRect : RECTL{0, 0, 0, 0};
  record->invalid = false;
  return ps;
}

BOOL WinEndPaint(HPS ps) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    // A space the caller passed to WinBeginPaint stays the caller's.
    if (!WindowSpaces().erase(ps)) return ps ? 1 : 0;
  }
  // Erasing the entry under the lock lets just one call destroy a registered space.
  GpiDestroyPS(ps);
  return 1;
}

HDC WinOpenWindowDC(HWND window) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return nullptr;
    // The context is opened once and kept in the record, so later calls return the same one.
    if (record->windowContext) return record->windowContext;
  }
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  if (!surface) return nullptr;
  HDC context = DevOpenSurfaceDC(surface);
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  if (!record || !context) {
    SetLastError(WINERR_GRAPHICS_FAILED);
    return nullptr;
  }
  // Two threads may have raced to open it; the first one stored wins.
  if (!record->windowContext) {
    record->windowContext = context;
  } else if (record->windowContext != context) {
    DevCloseDC(context);
  }
  return record->windowContext;
}

HPS WinGetPS(HWND window) { return MakeWindowSpace(window, false, nullptr); }

BOOL WinReleasePS(HPS ps) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    // Unlike WinEndPaint, this refuses a space that is not registered, including one already
    // released.
    if (!WindowSpaces().erase(ps)) {
      SetLastError(WINERR_INVALID_PRESENTATION_SPACE);
      return 0;
    }
  }
  GpiDestroyPS(ps);
  return 1;
}
