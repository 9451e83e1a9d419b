/*
 * Keeps what must be repainted as one flag and one rectangle per window, and turns that into
 * WM_PAINT when the message loop asks. Invalidating widens the rectangle and wakes the window's
 * queue; TakePaint then reports the window until something clears its flag.
 */
#include "platform/win/paint.h"

#include <algorithm>

#include "platform/win/win_core.h"

namespace {

// Without overlap the result is inverted, which the caller tests for: 120 to 150 in a window 100
// wide becomes 120 to 100.
RECTL Clip(const RECTL& rect, LONG cx, LONG cy) {
  return RECTL{std::max<LONG>(rect.xLeft, 0), std::max<LONG>(rect.yBottom, 0),
               std::min(rect.xRight, cx), std::min(rect.yTop, cy)};
}

void ValidateLocked(WindowRecord& window, bool includeChildren) {
  // The old rectangle may stay, since the next invalidation replaces it while the flag is clear.
  window.invalid = false;
  if (includeChildren) {
    for (WindowRecord* child : window.children) ValidateLocked(*child, true);
  }
}

BOOL Invalidate(HWND window, const RECTL* rect, BOOL includeChildren) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindowOrDesktop(window);
  if (!record) return 0;
  // For the desktop the rectangle and includeChildren are ignored: each top window is marked
  // whole, with its descendants.
  if (record->kind == WindowKind::desktop) {
    for (WindowRecord* top : record->children) {
      InvalidateLocked(*top, {0, 0, top->cx, top->cy}, true);
    }
    return 1;
  }
  InvalidateLocked(*record, rect ? *rect : RECTL{0, 0, record->cx, record->cy},
                   includeChildren != 0);
  return 1;
}

}  // namespace

void InvalidateLocked(WindowRecord& window, const RECTL& rect, bool includeChildren) {
  const RECTL clipped = Clip(rect, window.cx, window.cy);
  if (clipped.xRight > clipped.xLeft && clipped.yTop > clipped.yBottom) {
    // One rectangle covers all pending areas: 0 to 10 and 50 to 60 across become 0 to 60.
    window.invalidRect = window.invalid ? RectUnion(window.invalidRect, clipped) : clipped;
    window.invalid = true;
    WakeQueue(window.queue);
  }
  if (!includeChildren) return;
  // Children are passed the clipped rectangle: they show only inside their parent, and its
  // coordinates stay small enough to shift.
  for (WindowRecord* child : window.children) {
    // A child at x 30 sees the parent's 20 to 50 as -10 to 20, which its own clipping cuts to 0 to
    // 20.
    const RECTL inChild{clipped.xLeft - child->x, clipped.yBottom - child->y,
                        clipped.xRight - child->x, clipped.yTop - child->y};
    InvalidateLocked(*child, inChild, true);
  }
}

bool TakePaint(MessageQueueRecord* queue, const MessageFilter& filter, QMSG* message) {
  for (WindowRecord* window : Core().windows) {
    if (!window->invalid || window->queue != queue) continue;
    // A hidden window keeps its flag and is reported once it is visible.
    if (!window->visible) continue;
    if (!Matches(filter, window, WM_PAINT)) continue;
    *message =
        QMSG{window, WM_PAINT, 0, 0, static_cast<ULONG>(HostTime()), Core().pointer.position};
    return true;
  }
  return false;
}

BOOL WinInvalidateRegion(HWND window, HRGN region, BOOL includeChildren) {
  if (region) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  return Invalidate(window, nullptr, includeChildren);
}

BOOL WinInvalidateRect(HWND window, const RECTL* rect, BOOL includeChildren) {
  return Invalidate(window, rect, includeChildren);
}

BOOL WinValidateRect(HWND window, const RECTL*, BOOL includeChildren) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  if (!record) return 0;
  ValidateLocked(*record, includeChildren != 0);
  return 1;
}

LONG WinRealizePalette(HWND, HPS, ULONG* changed) {
  if (changed) *changed = 0;
  return 0;
}
