#include <algorithm>

#include "platform/win/message_delivery.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

BOOL WinRegisterClass(HAB hab, const char* className, PFNWP procedure, ULONG classStyle,
                      ULONG windowWords) {
  WinCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (!IsLiveAnchor(hab)) return 0;
  if (!className || !*className || !procedure || windowWords != 0) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  core.classes[className] = ClassRecord{procedure, classStyle};
  return 1;
}

bool FinishCreation(HWND window, void* createData) {
  HostWindow described;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return false;
    described = Describe(*record);
  }
  // The host hears of a window before its procedure can make children, so that it always
  // knows a parent before its children.
  if (HostUse host; host) host->windowCreated(described);
  if (CallProcedure(window, WM_CREATE, reinterpret_cast<MPARAM>(createData), 0) != 0) {
    WinDestroyWindow(window);
    SetLastError(WINERR_CREATION_REFUSED);
    return false;
  }
  std::lock_guard<std::mutex> guard(Core().lock);
  if (!FindWindow(window)) {
    SetLastError(WINERR_CREATION_REFUSED);
    return false;
  }
  return true;
}

HWND WinCreateWindow(HWND parent, const char* className, const char* text, ULONG style, LONG x,
                     LONG y, LONG cx, LONG cy, HWND owner, HWND behind, ULONG id, void* controlData,
                     void*) {
  WindowRecord* record = nullptr;
  {
    WinCore& core = Core();
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* parentRecord = nullptr;
    WindowRecord* ownerRecord = nullptr;
    if (!ResolveRelativesLocked(parent, owner, &parentRecord, &ownerRecord)) return nullptr;
    auto found = className ? core.classes.find(className) : core.classes.end();
    if (found == core.classes.end()) {
      SetLastError(WINERR_CLASS_NOT_REGISTERED);
      return nullptr;
    }
    record = NewWindowLocked(WindowKind::plain, parentRecord, ownerRecord);
    if (behind == HWND_BOTTOM) {
      auto& siblings = parentRecord->children;
      std::rotate(siblings.begin(), siblings.end() - 1, siblings.end());
    }
    record->className = className;
    record->procedure = found->second.procedure;
    record->classStyle = found->second.style;
    record->style = style;
    record->id = id;
    record->text = text ? text : "";
    record->x = ClampCoordinate(x);
    record->y = ClampCoordinate(y);
    record->cx = ClampSize(cx);
    record->cy = ClampSize(cy);
    record->visible = (style & WS_VISIBLE) != 0;
    if (record->visible) InvalidateLocked(*record, {0, 0, record->cx, record->cy}, true);
  }
  HWND window = record;
  if (!FinishCreation(window, controlData)) return nullptr;
  SWP position{};
  if (WinQueryWindowPos(window, &position) && (position.cx > 0 || position.cy > 0)) {
    WinSendMsg(window, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(position.cx, position.cy));
  }
  return window;
}

namespace {

// The window and its descendants, parent first, leaving out any already being destroyed by
// an outer call (under the lock). Each one taken is marked.
void CollectSubtree(WindowRecord* window, std::vector<WindowRecord*>* preOrder) {
  if (window->destroying) return;
  window->destroying = true;
  preOrder->push_back(window);
  for (WindowRecord* child : window->children) CollectSubtree(child, preOrder);
}

// Whether the record is still one this destruction took: a procedure may have destroyed it
// meanwhile, and a window made since may have been given the same memory (under the lock).
bool StillDoomed(WindowRecord* window) {
  return Core().windows.count(window) && window->destroying;
}

// Messages waiting for the window would otherwise reach whatever window is made next at the
// same address. WM_QUIT stays, addressed to no window, since it ends the thread's loop.
void DropPostedLocked(WindowRecord* window) {
  MessageQueueRecord* queue = window->queue;
  if (!queue || !Core().queues.count(queue)) return;
  auto& posted = queue->posted;
  for (auto it = posted.begin(); it != posted.end();) {
    if (it->window != window) {
      ++it;
    } else if (it->message == WM_QUIT) {
      it->window = nullptr;
      ++it;
    } else {
      it = posted.erase(it);
    }
  }
}

// Removes every trace of the record from the shared state and frees it (under the lock).
void ForgetLocked(WindowRecord* window) {
  WinCore& core = Core();
  if (window->parent) {
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  DropTimers(window);
  DropPostedLocked(window);
  core.windows.erase(window);
  for (WindowRecord* other : core.windows) {
    if (other->owner == window) other->owner = nullptr;
    if (other->client == window) other->client = nullptr;
    if (other->menuBar == window) other->menuBar = nullptr;
    if (other->help && other->help->associated == window) other->help->associated = nullptr;
  }
  PointerState& pointer = core.pointer;
  for (PointerPress& press : pointer.pressed) {
    if (press.window == window) press = PointerPress{};
  }
  if (pointer.lastClick.window == window) pointer.lastClick = PointerPress{};
  if (core.activeFrame == window) {
    // Activation goes back to the owner's top-level window, as when a dialog closes.
    WindowRecord* next = window->owner;
    while (next && next->parent && next->parent->kind != WindowKind::desktop) next = next->parent;
    core.activeFrame = next != window ? next : nullptr;
  }
  if (window->surface) window->surface->setChangeListener(nullptr);
  delete window;
}

}  // namespace

BOOL WinDestroyWindow(HWND window) {
  std::vector<WindowRecord*> doomed;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (!record) return 0;
    if (record->thread != std::this_thread::get_id()) {
      SetLastError(WINERR_NOT_OWNER_THREAD);
      return 0;
    }
    // Already on its way out through an outer call, which finishes the job.
    if (record->destroying) return 1;
    CollectSubtree(record, &doomed);
  }
  for (WindowRecord* each : doomed) {
    PFNWP procedure = nullptr;
    {
      std::lock_guard<std::mutex> guard(Core().lock);
      if (!StillDoomed(each)) continue;
      procedure = each->procedure;
    }
    if (procedure) procedure(each, WM_DESTROY, 0, 0);
  }
  std::vector<HWND> gone;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    // Children first.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
      if (!StillDoomed(*it)) continue;
      gone.push_back(*it);
      ForgetLocked(*it);
    }
  }
  HostUse host;
  if (host) {
    for (HWND each : gone) host->windowDestroyed(each);
  }
  return 1;
}

BOOL WinIsWindow(HAB, HWND window) {
  std::lock_guard<std::mutex> guard(Core().lock);
  return window && Core().windows.count(window) ? 1 : 0;
}
