/*
 * Changes and reports where windows are, how large they are and whether they show. Requests from
 * programs and placements reported by the host both go through SetWindowPosition, which may let
 * the window's procedure amend the record, applies it under the services' lock, and then resizes
 * the pixels, tells the host and sends WM_SIZE with that lock released. The window is looked up
 * again after each gap in the locking, because a procedure may have destroyed it meanwhile. The
 * query functions read the same records under the lock and send no messages.
 */
#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/dos/memory_failure.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

namespace {

// The flags that make a frame or dialog receive WM_ADJUSTWINDOWPOS. Showing, hiding, reordering or
// activating alone does not ask the procedure.
constexpr ULONG PlacementFlags = SWP_MOVE | SWP_SIZE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE;

// Siblings are kept bottom first, so the last child is the topmost. With [A, B, C], putting C
// behind B first leaves [A, B] and then gives [A, C, B].
void ApplyZOrder(WindowRecord& window, HWND behind) {
  if (!window.parent) return;
  auto& siblings = window.parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &window), siblings.end());
  if (behind == HWND_BOTTOM) {
    siblings.insert(siblings.begin(), &window);
    return;
  }
  auto at = std::find(siblings.begin(), siblings.end(), behind);
  // Behind a sibling means just below it; HWND_TOP and unknown siblings mean the top.
  siblings.insert(at == siblings.end() ? siblings.end() : at, &window);
}

// Applies the record of WinSetWindowPos to the window (under the lock). True when the size
// changed.
bool ApplyPlacement(WindowRecord& window, const SWP& swp) {
  const LONG oldCx = window.cx;
  const LONG oldCy = window.cy;
  if (swp.flags & SWP_MOVE) {
    window.x = ClampCoordinate(swp.x);
    window.y = ClampCoordinate(swp.y);
  }
  if (swp.flags & SWP_SIZE) {
    window.cx = ClampSize(swp.cx);
    window.cy = ClampSize(swp.cy);
  }
  if (swp.flags & SWP_MAXIMIZE) {
    // Only the first maximise saves the placement; a repeated one would otherwise overwrite it
    // with the maximised rectangle. Move and size flags in the same call were applied above, so
    // they become part of what is restored.
    if (!window.maximized) window.restore = {window.x, window.y, window.cx, window.cy};
    // Without a parent, or without a host to ask for the screen size, the window keeps its present
    // size.
    SIZEL area{window.cx, window.cy};
    if (window.parent && window.parent->kind == WindowKind::desktop) {
      HostUse host;
      if (host) area = host->screenSize();
    } else if (window.parent) {
      area = SIZEL{window.parent->cx, window.parent->cy};
    }
    window.x = 0;
    window.y = 0;
    window.cx = ClampSize(area.cx);
    window.cy = ClampSize(area.cy);
    window.maximized = true;
    window.minimized = false;
  }
  // A minimised window keeps its placement, so that queries report where it will come back.
  if (swp.flags & SWP_MINIMIZE) window.minimized = true;
  if (swp.flags & SWP_RESTORE) {
    window.minimized = false;
    if (window.maximized) {
      window.x = window.restore.x;
      window.y = window.restore.y;
      window.cx = window.restore.cx;
      window.cy = window.restore.cy;
    }
    window.maximized = false;
  }
  if (swp.flags & SWP_SHOW) window.visible = true;
  if (swp.flags & SWP_HIDE) window.visible = false;
  if (swp.flags & SWP_ZORDER) ApplyZOrder(window, swp.behind);
  if (swp.flags & SWP_ACTIVATE) Core().activeFrame = &window;
  return window.cx != oldCx || window.cy != oldCy;
}

// Applies a placement the host reports (under the lock), after WM_ADJUSTWINDOWPOS had its say
// in swp. True when the size changed.
bool ApplyReportedPlacement(WindowRecord& window, const SWP& swp, HostPlacement placement) {
  const LONG oldCx = window.cx;
  const LONG oldCy = window.cy;
  // The old placement has to be saved before the reported rectangle overwrites it below. Here the
  // state comes from placement, not from the minimise, maximise and restore bits in swp.
  if (placement == HostPlacement::maximized && !window.maximized) {
    window.restore = {window.x, window.y, window.cx, window.cy};
  }
  if (swp.flags & SWP_MOVE) {
    window.x = ClampCoordinate(swp.x);
    window.y = ClampCoordinate(swp.y);
  }
  if (swp.flags & SWP_SIZE) {
    window.cx = ClampSize(swp.cx);
    window.cy = ClampSize(swp.cy);
  }
  window.minimized = placement == HostPlacement::minimized;
  // Minimised from maximised, the window comes back maximised.
  if (placement != HostPlacement::minimized)
    window.maximized = placement == HostPlacement::maximized;
  return window.cx != oldCx || window.cy != oldCy;
}

// Whether the window ended up just as the host reported it. Clamping or a WM_ADJUSTWINDOWPOS
// handler may have changed the rectangle, and then the host must be told. While minimised, the
// maximised state is not compared, since it only says how the window will come back.
bool ShowsPlacement(const WindowRecord& window, RECTL rect, HostPlacement placement) {
  return window.x == rect.xLeft && window.y == rect.yBottom &&
         window.x + window.cx == rect.xRight && window.y + window.cy == rect.yTop &&
         window.minimized == (placement == HostPlacement::minimized) &&
         (placement == HostPlacement::minimized ||
          window.maximized == (placement == HostPlacement::maximized));
}

// Brings the surface to the window's size. The surface lock is taken before the services'
// lock, never inside it, so that code holding a surface lock may still call the services.
// Pixels that cannot be allocated end the process, once both locks are released.
void ResizeSurface(HWND window, PixelSurface& surface) {
  bool allocated = true;
  {
    std::lock_guard<std::mutex> surfaceGuard(surface.mutex());
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    try {
      // No lock was held since the caller took the surface, so the window may be gone or its
      // address reused; only a record still holding this very surface is followed. The size is
      // read afresh, so the latest one counts.
      if (record && record->surface.get() == &surface) {
        surface.resize(SurfaceSide(record->cx), SurfaceSide(record->cy));
      }
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) FailForMemory();
}

// WinSetWindowPos, and with reported the placement the host reports for the window.
BOOL SetWindowPosition(SWP swp, const RECTL* reported, HostPlacement placement) {
  // Kept apart from swp, so a handler that changes the record's window field cannot turn the later
  // steps to another window.
  HWND window = swp.window;
  bool adjust = false;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return 0;
    adjust = record->kind == WindowKind::frame || record->kind == WindowKind::dialog;
  }
  if (adjust && (swp.flags & PlacementFlags)) {
    // The procedure edits this local record in place. The lock must be free here, because the
    // procedure may call services that take it and std::mutex is not recursive.
    WinSendMsg(window, WM_ADJUSTWINDOWPOS, reinterpret_cast<MPARAM>(&swp), 0);
  }
  HostWindow described;
  bool tellHost = true;
  std::shared_ptr<PixelSurface> resized;
  LONG oldCx = 0, oldCy = 0, newCx = 0, newCy = 0;
  bool sizeChanged = false;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return 0;
    oldCx = record->cx;
    oldCy = record->cy;
    const bool wasVisible = record->visible;
    sizeChanged =
        reported ? ApplyReportedPlacement(*record, swp, placement) : ApplyPlacement(*record, swp);
    newCx = record->cx;
    newCy = record->cy;
    // The shared pointer keeps the pixels alive once the lock is released. It stays null for a
    // window whose surface has not been made yet.
    if (sizeChanged) resized = record->surface;
    // Growth in either direction invalidates the whole window: 300 by 200 to 200 by 250 counts, as
    // the height grew. A pure shrink does so only with CS_SIZEREDRAW.
    const bool grew = newCx > oldCx || newCy > oldCy;
    if ((sizeChanged && (record->classStyle & CS_SIZEREDRAW)) || grew ||
        (record->visible && !wasVisible)) {
      InvalidateLocked(*record, {0, 0, newCx, newCy}, !wasVisible);
    }
    // What the host did itself it knows already.
    tellHost = !reported || !ShowsPlacement(*record, *reported, placement);
    if (tellHost) described = Describe(*record);
  }
  if (resized) ResizeSurface(window, *resized);
  if (tellHost) {
    if (HostUse host; host) host->windowChanged(described);
  }
  if (resized) resized->notifyChanged({0, 0, newCx, newCy});
  if (sizeChanged) {
    // Both sizes are those stored after clamping, not those requested. A new size of 300 by 200 is
    // packed as 0x00C8012C, with the width in the low half.
    WinSendMsg(window, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(newCx, newCy));
  }
  return 1;
}

}  // namespace

BOOL WinSetWindowPos(HWND window, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags) {
  return SetWindowPosition(SWP{flags, x, y, cx, cy, behind, window}, nullptr,
                           HostPlacement::normal);
}

void PlaceWindowAsReported(HWND window, RECTL rect, HostPlacement placement) {
  ULONG flags = SWP_MOVE | SWP_SIZE;
  if (placement == HostPlacement::minimized) {
    flags |= SWP_MINIMIZE;
  } else if (placement == HostPlacement::maximized) {
    flags |= SWP_MAXIMIZE;
  } else {
    flags |= SWP_RESTORE;
  }
  // The rectangle's far edges are exclusive: (10, 20) to (310, 220) becomes position 10, 20 and
  // size 300 by 200. The null behind is not used, as SWP_ZORDER is not set.
  SetWindowPosition(SWP{flags, rect.xLeft, rect.yBottom, rect.xRight - rect.xLeft,
                        rect.yTop - rect.yBottom, nullptr, window},
                    &rect, placement);
}

BOOL WinQueryWindowPos(HWND window, SWP* position) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  if (!record) return 0;
  if (!position) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  // SWP_MINIMIZE and SWP_MAXIMIZE can both be set, for a window minimised while maximised. A
  // hidden window is known by the absence of SWP_SHOW; SWP_HIDE is not reported.
  ULONG flags = 0;
  if (record->visible) flags |= SWP_SHOW;
  if (record->minimized) flags |= SWP_MINIMIZE;
  if (record->maximized) flags |= SWP_MAXIMIZE;
  *position = SWP{flags, record->x, record->y, record->cx, record->cy, nullptr, window};
  return 1;
}

BOOL WinShowWindow(HWND window, BOOL show) {
  // The zero position and size are ignored, since neither SWP_MOVE nor SWP_SIZE is set.
  return WinSetWindowPos(window, nullptr, 0, 0, 0, 0, show ? SWP_SHOW : SWP_HIDE);
}

// A window counts as visible only if its ancestors are too, so a shown child of a hidden frame
// gives 0. Being minimised makes no difference.
BOOL WinIsWindowVisible(HWND window) {
  std::lock_guard<std::mutex> guard(Core().lock);
  for (WindowRecord* at = FindWindow(window); at; at = at->parent) {
    if (!at->visible) return 0;
    if (at->kind == WindowKind::desktop) break;
  }
  return window && Core().windows.count(window) ? 1 : 0;
}

BOOL WinQueryWindowRect(HWND window, RECTL* rect) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindowOrDesktop(window);
  if (!record) return 0;
  if (!rect) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  *rect = RECTL{0, 0, record->cx, record->cy};
  return 1;
}

BOOL WinMapWindowPoints(HWND from, HWND to, POINTL* points, LONG count) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* source = FindWindowOrDesktop(from);
  WindowRecord* target = FindWindowOrDesktop(to);
  if (!source || !target) return 0;
  if (count < 0 || (count > 0 && !points)) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  // Points go through desktop coordinates. With origins (100, 50) and (30, 20), the point (5, 5)
  // becomes (75, 35).
  const POINTL a = DesktopOrigin(*source);
  const POINTL b = DesktopOrigin(*target);
  // Any LONG is a valid point; a result beyond the range of LONG stops at its end.
  const auto shift = [](LONG value, LONG by) {
    return static_cast<LONG>(std::clamp<int64_t>(int64_t{value} + by, INT32_MIN, INT32_MAX));
  };
  for (LONG i = 0; i < count; ++i) {
    points[i].x = shift(points[i].x, a.x - b.x);
    points[i].y = shift(points[i].y, a.y - b.y);
  }
  return 1;
}
