/*
 * Holds the state shared by the window services and the helpers they build on: handle look-ups,
 * counted calls into the host, window snapshots, surfaces and posting. A handle is the address of
 * its record and is valid only while the matching live set contains it. The look-ups and the
 * Locked helpers rely on the caller holding the core lock, whereas NotePixelChanges takes it
 * itself. Errors, anchors and queues of the calling thread sit in thread-local slots.
 */
#include "platform/win/win_core.h"

#include <algorithm>
#include <cstring>
#include <new>

WinCore& Core() {
  // The language runs this initialiser once even when threads arrive together, so each of them
  // sees the desktop already set up.
  static WinCore* core = [] {
    auto* made = new WinCore;
    made->desktop.kind = WindowKind::desktop;
    made->desktop.visible = true;
    return made;
  }();
  return *core;
}

namespace {
// How many HostUse objects the calling thread holds, so that removing the host from inside a
// call into it does not wait for itself.
thread_local int HostUseDepth = 0;
}  // namespace

int HostUsesOfThisThread() { return HostUseDepth; }

HostUse::HostUse() {
  WinCore& core = Core();
  // Counted before the host is read: whoever removes the host stores null first and then
  // waits for the count, so it either sees this use or this use sees null.
  core.hostUsers.fetch_add(1);
  host_ = core.host.load();
  ++HostUseDepth;
}

HostUse::~HostUse() {
  --HostUseDepth;
  WinCore& core = Core();
  core.hostUsers.fetch_sub(1);
  // The count drops before this flag is read. Taking the mutex before notifying means that a
  // remover checking the count under it cannot miss the signal between its check and its sleep.
  if (core.hostRemoving.load()) {
    std::lock_guard<std::mutex> guard(core.hostUseMutex);
    core.hostUseDone.notify_all();
  }
}

int64_t HostTime() {
  HostUse host;
  return host ? host->currentTime() : 0;
}

AnchorBlockRecord*& ThreadAnchor() {
  thread_local AnchorBlockRecord* anchor = nullptr;
  return anchor;
}

MessageQueueRecord*& ThreadQueue() {
  thread_local MessageQueueRecord* queue = nullptr;
  return queue;
}

namespace {
ERRORID& ThreadError() {
  thread_local ERRORID error = WINERR_NONE;
  return error;
}
}  // namespace

void SetLastError(ERRORID error) { ThreadError() = error; }

ERRORID WinGetLastError(HAB) {
  const ERRORID error = ThreadError();
  ThreadError() = WINERR_NONE;
  return error;
}

WindowRecord* FindWindow(HWND window) {
  WinCore& core = Core();
  // The set is searched by address alone, so a stale handle is rejected without being
  // dereferenced.
  if (window && core.windows.count(window)) return window;
  SetLastError(WINERR_INVALID_WINDOW);
  return nullptr;
}

WindowRecord* FindWindowOrDesktop(HWND window) {
  if (window == HWND_DESKTOP) {
    WinCore& core = Core();
    HostUse host;
    // The size is fetched anew at each look-up, so a changed screen is noticed; without a host it
    // is 0 by 0.
    const SIZEL screen = host ? host->screenSize() : SIZEL{0, 0};
    core.desktop.cx = screen.cx;
    core.desktop.cy = screen.cy;
    return &core.desktop;
  }
  return FindWindow(window);
}

MessageQueueRecord* FindQueue(HMQ queue) {
  if (queue && Core().queues.count(queue)) return queue;
  SetLastError(WINERR_INVALID_QUEUE);
  return nullptr;
}

bool IsLiveAnchor(HAB hab) {
  if (hab && Core().anchors.count(hab)) return true;
  SetLastError(WINERR_INVALID_ANCHOR);
  return false;
}

// Sets no error when there is no queue, since for some callers that is the wanted case; the others
// set their own.
MessageQueueRecord* CurrentQueue() {
  MessageQueueRecord* queue = ThreadQueue();
  return queue && Core().queues.count(queue) ? queue : nullptr;
}

namespace {

// The first matching virtual-key entry wins, other entries are skipped, and 0 means that the
// command has no key. A null table ends the loop at once.
ULONG AcceleratorKeyFor(const AcceleratorTableTemplate* table, ULONG command) {
  for (size_t i = 0; table && i < table->count; ++i) {
    const AcceleratorTemplate& entry = table->entries[i];
    if ((entry.flags & AF_VIRTUALKEY) && entry.command == command) return entry.key;
  }
  return 0;
}

}  // namespace

std::vector<HostMenuItem> HostMenuItems(const MenuItemTemplate* items, size_t count,
                                        const AcceleratorTableTemplate* accelerators,
                                        const std::map<ULONG, std::optional<std::string>>& texts) {
  std::vector<HostMenuItem> result;
  for (size_t i = 0; i < count; ++i) {
    HostMenuItem item;
    item.id = items[i].id;
    item.separator = (items[i].style & MIS_SEPARATOR) != 0;
    item.text = item.separator || !items[i].text ? "" : items[i].text;
    // Separators skip the look-up, so a changed text under the same id cannot affect them.
    const auto changed = item.separator ? texts.end() : texts.find(item.id);
    if (changed != texts.end()) {
      // Leaves out the item together with its whole submenu, as the recursion below is not
      // reached.
      if (!changed->second) continue;
      item.text = *changed->second;
    }
    if (items[i].submenu) {
      item.submenu = HostMenuItems(items[i].submenu, items[i].submenuCount, accelerators, texts);
    } else if (!item.separator) {
      item.acceleratorKey = AcceleratorKeyFor(accelerators, item.id);
    }
    result.push_back(std::move(item));
  }
  return result;
}

HostWindow Describe(WindowRecord& window) {
  WinCore& core = Core();
  HostWindow described;
  described.window = &window;
  // Top-level windows hang from the desktop record internally, but the host sees them as having no
  // parent.
  described.parent = window.parent && window.parent != &core.desktop ? window.parent : nullptr;
  described.owner = window.owner;
  described.kind = window.hostKind;
  described.id = window.id;
  described.style = window.style;
  described.frameControls = window.frameControls;
  described.className = window.className;
  described.text = window.text;
  described.font = window.font;
  // Position and size become edges relative to the parent: a window at 10,20 sized 100 by 50 gives
  // 10, 20, 110, 70.
  described.rect = {window.x, window.y, window.x + window.cx, window.y + window.cy};
  described.visible = window.visible;
  described.minimized = window.minimized;
  described.maximized = window.maximized;
  described.modal = window.modal;
  described.menu = window.menuBar;
  if (window.menuTemplate) {
    // A menu bar shows the keys of its frame's accelerators.
    const AcceleratorTableTemplate* keys = window.parent ? window.parent->accelerators : nullptr;
    described.items = HostMenuItems(window.menuTemplate->items, window.menuTemplate->count, keys,
                                    window.itemTexts);
  }
  if (window.icon) {
    described.iconWidth = window.icon->width;
    described.iconHeight = window.icon->height;
    described.iconPixels = window.icon->pixels;
    described.iconTransparent = window.icon->transparent;
  }
  // The surface is shared with the host, not copied, so later drawing shows through this snapshot.
  described.surface = window.surface;
  // Advanced under the lock, so a later snapshot of any window has a higher serial than an earlier
  // one.
  described.serial = ++core.serial;
  return described;
}

void WakeQueue(MessageQueueRecord* queue) {
  if (!queue) return;
  queue->wakeUp.notify_all();
  // The host thread may be waiting inside the host's event processing, where the condition
  // variable does not reach it. The call is made with the core lock held, so wake must not call
  // back into a service that takes that lock.
  if (queue == Core().hostQueue) {
    if (HostUse host; host) host->wake();
  }
}

// Adds up positions along the parents: a child at 5,5 in a frame at 100,200 gives 105,205. A null
// parent, as menus have, also ends the walk.
POINTL DesktopOrigin(const WindowRecord& window) {
  POINTL origin{0, 0};
  for (const WindowRecord* at = &window; at && at->kind != WindowKind::desktop; at = at->parent) {
    origin.x += at->x;
    origin.y += at->y;
  }
  return origin;
}

LONG CopyText(const char* text, size_t size, LONG length, char* buffer) {
  // Checked before the subtraction below, where a length of 0 would turn into a huge unsigned
  // count.
  if (length <= 0 || !buffer) {
    SetLastError(WINERR_INVALID_PARAMETER);
    return 0;
  }
  // With 10 bytes of text and a length of 5, 4 bytes and the zero are written and 4 is returned.
  const size_t copied = std::min(size, static_cast<size_t>(length - 1));
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
  return static_cast<LONG>(copied);
}

LONG ClampCoordinate(LONG value) { return std::clamp(value, MinCoordinate, MaxCoordinate); }

// A negative size becomes 0, and 40000 becomes 32767.
LONG ClampSize(LONG value) { return std::clamp<LONG>(value, 0, MaxCoordinate); }

LONG SurfaceSide(LONG windowSide) { return std::clamp<LONG>(windowSide, 0, MaxSurfaceSide); }

std::shared_ptr<PixelSurface> EnsureSurface(WindowRecord& window) {
  if (!window.surface) {
    try {
      window.surface =
          std::make_shared<PixelSurface>(SurfaceSide(window.cx), SurfaceSide(window.cy));
    } catch (const std::bad_alloc&) {
      // The member is still empty after a failed allocation, so the next call tries again.
      return nullptr;
    }
    HWND handle = &window;
    // A plain pointer, because a shared one held by the surface's own listener would keep the
    // surface alive for ever. It serves only for comparison in NotePixelChanges.
    const PixelSurface* surface = window.surface.get();
    window.surface->setChangeListener([handle, surface](const RECTL* changed, size_t count) {
      NotePixelChanges(handle, surface, changed, count);
    });
  }
  return window.surface;
}

void NotePixelChanges(HWND window, const PixelSurface* surface, const RECTL* changed,
                      size_t count) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    // The window may be gone, and its handle given to a window made since: only the window
    // that still has this surface counts.
    if (!Core().windows.count(window) || window->surface.get() != surface) return;
    bool any = false;
    for (size_t i = 0; i < count; ++i) {
      const RECTL& one = changed[i];
      if (one.xRight <= one.xLeft || one.yTop <= one.yBottom) continue;
      AddPixelChange(&window->pendingPixels, one);
      any = true;
    }
    // While a notice is pending, new rectangles only join the list: three changes before the host
    // takes them cause one call.
    if (!any || window->pixelsPending) return;
    window->pixelsPending = true;
  }
  // Called after the block above has released the lock. The window may be destroyed by then, so it
  // is passed on purely as a handle.
  if (HostUse host; host) host->pixelsChanged(window);
}

RECTL RectUnion(const RECTL& a, const RECTL& b) {
  return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
               std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

namespace {

// Shared edges count as held, so a rectangle holds an identical one.
bool Holds(const RECTL& outer, const RECTL& inner) {
  return outer.xLeft <= inner.xLeft && outer.yBottom <= inner.yBottom &&
         outer.xRight >= inner.xRight && outer.yTop >= inner.yTop;
}

}  // namespace

void AddPixelChange(HostPixelChanges* changes, const RECTL& changed) {
  RECTL* rects = changes->rects;
  int& count = changes->count;
  // Only the last rectangle is looked at, so that a notice of many rectangles costs no more
  // than their number: a presentation's come in order, each near the one before.
  if (count > 0) {
    RECTL& last = rects[count - 1];
    if (Holds(last, changed)) return;
    // When the change holds the last rectangle, their union is the change itself, so one line
    // serves both cases. With 0,0,10,10 last in a full list, adding 30,0,40,10 widens it to
    // 0,0,40,10.
    if (Holds(changed, last) || count == HostPixelChanges::Limit) {
      last = RectUnion(last, changed);
      return;
    }
  }
  rects[count++] = changed;
}

void PostLocked(MessageQueueRecord* queue, const QMSG& message) {
  // Pointer movements are merged: only the newest position of a run waits in the queue.
  if (message.message == WM_MOUSEMOVE && !queue->posted.empty()) {
    // Only the newest message is compared, so a movement is never moved ahead of a button press
    // queued in between: move, move, press, move leaves three messages.
    QMSG& last = queue->posted.back();
    if (last.message == WM_MOUSEMOVE && last.window == message.window) {
      last = message;
      WakeQueue(queue);
      return;
    }
  }
  queue->posted.push_back(message);
  WakeQueue(queue);
}

// Run it before NewWindowLocked, which takes the queue and the resolved records without checking
// them. When the owner is not found, parentRecord has already been filled in, so the outputs count
// only on true.
bool ResolveRelativesLocked(HWND parent, HWND owner, WindowRecord** parentRecord,
                            WindowRecord** ownerRecord) {
  if (!CurrentQueue()) {
    SetLastError(WINERR_NO_MESSAGE_QUEUE);
    return false;
  }
  if (!(*parentRecord = FindWindowOrDesktop(parent))) return false;
  *ownerRecord = nullptr;
  return !owner || owner == HWND_DESKTOP || (*ownerRecord = FindWindow(owner));
}

WindowRecord* NewWindowLocked(WindowKind kind, WindowRecord* parent, WindowRecord* owner) {
  WinCore& core = Core();
  auto* window = new WindowRecord;
  window->kind = kind;
  window->parent = parent;
  window->owner = owner;
  window->queue = CurrentQueue();
  window->thread = std::this_thread::get_id();
  // Children are ordered bottom first, so the new window starts on top of its siblings.
  if (parent) parent->children.push_back(window);
  // From here on look-ups accept the handle, even before WM_CREATE has been sent.
  core.windows.insert(window);
  return window;
}

bool Matches(const MessageFilter& filter, HWND window, ULONG message) {
  // Both bounds 0 means no range. A first of 100 with a last of 0 is a real range that nothing
  // meets.
  if (filter.first != 0 || filter.last != 0) {
    if (message < filter.first || message > filter.last) return false;
  }
  if (!filter.window) return true;
  // Climbing the parents lets a filter window also take the messages of its descendants. The live
  // check comes before each dereference, because a queued message may name a window that is gone.
  for (WindowRecord* at = window; at && Core().windows.count(at); at = at->parent) {
    if (at == filter.window) return true;
  }
  return false;
}
