/*
 * Answers questions about a window's relations, id and text, and hands out its pixel surface.
 * Where the host has to hear of a change, a description is copied under the lock and passed on
 * after its release.
 */
#include "platform/dos/memory_failure.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

HWND WinWindowFromID(HWND parent, ULONG id) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindowOrDesktop(parent);
  if (!record) return nullptr;
  // Only direct children are searched, from the bottom of the z-order up, so of two with the same
  // id the lower one is found.
  for (WindowRecord* child : record->children) {
    if (child->id == id) return child;
  }
  SetLastError(WINERR_ITEM_NOT_FOUND);
  return nullptr;
}

HWND WinQueryWindowParent(HWND window) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  // Null stands for a top-level window as well as for a failed lookup.
  if (!record || !record->parent || record->parent->kind == WindowKind::desktop) return nullptr;
  return record->parent;
}

HWND WinQueryWindowOwner(HWND window) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  return record ? record->owner : nullptr;
}

ULONG WinQueryWindowID(HWND window) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  return record ? record->id : 0;
}

BOOL WinSetWindowText(HWND window, const char* text) {
  HostWindow described;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return 0;
    record->text = text ? text : "";
    described = Describe(*record);
  }
  if (HostUse host; host) host->windowChanged(described);
  return 1;
}

LONG WinQueryWindowText(HWND window, LONG length, char* buffer) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* record = FindWindow(window);
  if (!record) {
    // Leaves an empty string for an unknown window, provided there is room for the terminator.
    if (buffer && length > 0) buffer[0] = '\0';
    return 0;
  }
  return CopyText(record->text.data(), record->text.size(), length, buffer);
}

std::shared_ptr<PixelSurface> WinQueryWindowSurface(HWND window) {
  std::shared_ptr<PixelSurface> surface;
  bool made = false;
  HostWindow described;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return nullptr;
    // Noted before EnsureSurface fills the field, so that the host is told only by the call that
    // made the surface.
    made = !record->surface;
    surface = EnsureSurface(*record);
    if (made && surface) described = Describe(*record);
  }
  // A known window without a surface at this point means its pixels could not be allocated; the
  // lock is already released.
  if (!surface) FailForMemory();
  if (!made) return surface;
  if (HostUse host; host) host->windowChanged(described);
  return surface;
}
