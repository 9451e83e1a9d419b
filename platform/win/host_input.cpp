/*
 * Translates what the host reports into messages on the queues of the windows concerned. Pointer
 * events are first matched to the deepest window under the point, and presses are remembered in
 * Core().pointer so that a release or a later press can be recognised as a click or double click.
 * Keys pass from the focus window up through its parents in search of a dialog command or
 * accelerator. Window handles from the host are checked against the live windows before use, since
 * a window may be gone by the time its event arrives.
 */
#include "platform/win/host_input.h"

#include <algorithm>
#include <cstdlib>

#include "platform/win/file_dialog.h"
#include "platform/win/file_drop.h"

#include "platform/win/message_box.h"
#include "platform/win/message_loop.h"
#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

// The host's modifier bits go into messages unchanged, so both sets of constants must have the
// same values.
static_assert(KC_SHIFT == HostShift && KC_CTRL == HostControl && KC_ALT == HostAlt);

namespace {

// The left and bottom edges belong to the window, the right and top ones do not: a window at x 5
// with width 10 covers 5 to 14. Neighbours therefore never share a point.
bool Contains(const WindowRecord& window, POINTL origin, POINTL point) {
  return point.x >= origin.x && point.y >= origin.y && point.x < origin.x + window.cx &&
         point.y < origin.y + window.cy;
}

// The deepest visible window under the point, searching from the top of the z-order.
WindowRecord* WindowAtLocked(WindowRecord& parent, POINTL parentOrigin, POINTL point) {
  // Children are kept from bottom to top, so the reverse walk meets the topmost first. The first
  // child that holds the point decides; windows below it are not tried. A hidden or minimized
  // child is skipped with everything inside it.
  for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
    WindowRecord* child = *it;
    if (!child->visible || child->minimized) continue;
    const POINTL origin{parentOrigin.x + child->x, parentOrigin.y + child->y};
    if (!Contains(*child, origin, point)) continue;
    WindowRecord* deeper = WindowAtLocked(*child, origin, point);
    return deeper ? deeper : child;
  }
  return nullptr;
}

// Climbs to the ancestor directly below the desktop; null stays null.
WindowRecord* TopLevelOf(WindowRecord* window) {
  while (window && window->parent && window->parent->kind != WindowKind::desktop) {
    window = window->parent;
  }
  return window;
}

// Sums stop at the ends of LONG, like the window tree's own point mapping.
LONG Shifted(LONG value, LONG by) {
  const int64_t sum = int64_t{value} + by;
  return static_cast<LONG>(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
}

// Where the event happened on the desktop, and the window it belongs to: the deepest window
// under the point inside the window the host named, or, when the point lies outside it (a host
// that grabs the pointer while a button is held) or none was named, under the point on the
// whole desktop. The services do not capture the pointer.
WindowRecord* LocateLocked(const HostPointerEvent& event, POINTL* desktop) {
  WinCore& core = Core();
  // The pointer is looked up in the set of live windows before it is dereferenced. For a window
  // that is gone the result is null and *desktop is left unset.
  WindowRecord* named = event.window && core.windows.count(event.window) ? event.window : nullptr;
  if (event.window && !named) return nullptr;
  if (!named) {
    *desktop = event.position;
    return WindowAtLocked(core.desktop, {0, 0}, *desktop);
  }
  // The host gives positions relative to the window it names, and desktop positions only when it
  // names none.
  const POINTL origin = DesktopOrigin(*named);
  *desktop = POINTL{Shifted(origin.x, event.position.x), Shifted(origin.y, event.position.y)};
  if (named->visible && Contains(*named, origin, *desktop)) {
    WindowRecord* deeper = WindowAtLocked(*named, origin, *desktop);
    return deeper ? deeper : named;
  }
  return WindowAtLocked(core.desktop, {0, 0}, *desktop);
}

// Posts input to the window's queue (under the lock); input is never refused for a full queue.
void PostInput(WindowRecord* window, ULONG message, MPARAM param1, MPARAM param2) {
  // Callers may pass null, for instance from a failed lookup, and the input is then dropped. The
  // same happens when the window's queue is no longer registered.
  if (!window || !window->queue || !Core().queues.count(window->queue)) return;
  PostLocked(window->queue, QMSG{window, message, param1, param2, static_cast<ULONG>(HostTime()),
                                 Core().pointer.position});
}

// A pointer message for the window at the desktop point.
void PostPointer(WindowRecord* window, ULONG message, POINTL desktop, ULONG modifiers,
                 SHORT low = 0) {
  // The first parameter is the point relative to the window: desktop point 120, 80 in a window at
  // 100, 50 gives 20, 30. The second holds low in its low half and the modifiers in its high half.
  const POINTL origin = DesktopOrigin(*window);
  PostInput(window, message, MPFROM2SHORT(desktop.x - origin.x, desktop.y - origin.y),
            MPFROM2SHORT(low, static_cast<SHORT>(modifiers)));
}

// Tests a square, not a circle, with its edges included. The differences are taken in 64 bits so
// that they cannot overflow.
bool Near(POINTL a, POINTL b, LONG distance) {
  return std::llabs(int64_t{a.x} - b.x) <= distance && std::llabs(int64_t{a.y} - b.y) <= distance;
}

// Searches submenus depth first. An entry that opens a submenu never matches by its own id, and
// neither does a separator.
const MenuItemTemplate* FindItem(const MenuItemTemplate* items, size_t count, ULONG id) {
  for (size_t i = 0; i < count; ++i) {
    if (items[i].submenu) {
      if (const MenuItemTemplate* found = FindItem(items[i].submenu, items[i].submenuCount, id)) {
        return found;
      }
    } else if (items[i].id == id && !(items[i].style & MIS_SEPARATOR)) {
      return &items[i];
    }
  }
  return nullptr;
}

// The command a key gives in a dialog: Enter presses the default button, Esc cancels.
bool DialogKeyCommand(WindowRecord& dialog, ULONG key, ULONG* command) {
  if (key == VK_ESC) {
    *command = 2;
    return true;
  }
  // Enter takes the first default push button among the direct children. Without one the result is
  // false, and the key goes on to the accelerators.
  if (key != VK_ENTER) return false;
  for (WindowRecord* child : dialog.children) {
    if (child->hostKind == HostWindowKind::pushButton && (child->style & BS_DEFAULT)) {
      *command = child->id;
      return true;
    }
  }
  return false;
}

// Receives the host's calls. Methods that touch the records take Core().lock themselves, so the
// host must not hold it when calling.
class CoreInput : public HostInput {
 public:
  void pointerEvent(const HostPointerEvent& event) override {
    WinCore& core = Core();
    std::lock_guard<std::mutex> guard(core.lock);
    POINTL desktop{0, 0};
    WindowRecord* window = LocateLocked(event, &desktop);
    // An event for a window that is gone is dropped whole, before it can change the pointer
    // position or the remembered presses.
    if (event.window && !window && !core.windows.count(event.window)) return;
    PointerState& pointer = core.pointer;
    pointer.position = desktop;
    if (event.action == HostPointerAction::move) {
      if (window) PostPointer(window, WM_MOUSEMOVE, desktop, event.modifiers);
      return;
    }
    if (event.action == HostPointerAction::wheel) {
      // The turn has to fit the 16-bit low half of the message parameter, so larger values stop at
      // its ends.
      const SHORT turn = static_cast<SHORT>(std::clamp(event.wheelDelta, -32768, 32767));
      if (window && turn != 0) PostPointer(window, WM_MOUSEWHEEL, desktop, event.modifiers, turn);
      return;
    }
    if (event.button < 1 || event.button > 3) return;
    PointerPress& press = pointer.pressed[event.button];
    if (event.action == HostPointerAction::press) {
      // Remembered even when no window was hit, so that it replaces any older press of this
      // button.
      press = PointerPress{window, desktop, event.time, false};
      if (!window) return;
      // The active frame set here gets the keys for which the host names no window.
      if (WindowRecord* top = TopLevelOf(window)) core.activeFrame = top;
      const PointerPress& last = pointer.lastClick;
      // The double click is posted at the second press, not its release. Time runs from press to
      // press: with a limit of 500, presses at 1000 and 1400 count.
      if (event.button == 1 && last.window == window &&
          event.time - last.time <= core.metrics.doubleClickTime &&
          Near(desktop, last.at, core.metrics.doubleClickDistance)) {
        press.doubleClick = true;
        // Forgetting the first click keeps a third quick press from making another double click.
        pointer.lastClick = PointerPress{};
        PostPointer(window, WM_BUTTON1DBLCLK, desktop, event.modifiers);
      }
      return;
    }
    // press refers to the stored entry, so it is copied before being cleared. Clearing comes
    // before the tests, so a failed click leaves nothing behind.
    const PointerPress pressed = press;
    press = PointerPress{};
    // A release is a click only in the window of its press and within the drag distance. The
    // release that ends a double click posts nothing more.
    if (!window || pressed.window != window || pressed.doubleClick ||
        !Near(desktop, pressed.at, core.metrics.dragDistance)) {
      return;
    }
    if (event.button == 1) {
      // Stores the press, not the release, as the point and time the next press is compared with.
      pointer.lastClick = pressed;
      PostPointer(window, WM_BUTTON1CLICK, desktop, event.modifiers);
    } else if (event.button == 2) {
      PostPointer(window, WM_CONTEXTMENU, desktop, event.modifiers);
    }
  }

  void keyPressed(HWND window, ULONG virtualKey) override {
    WinCore& core = Core();
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* focus = window ? FindWindow(window) : core.activeFrame;
    if (!focus || !core.windows.count(focus)) return;
    if (virtualKey == VK_CONTEXTMENU) {
      // The menu of what the pointer is over, when that is inside the focus window's top
      // level; else the focus window's own.
      const POINTL at = core.pointer.position;
      WindowRecord* under = WindowAtLocked(core.desktop, {0, 0}, at);
      WindowRecord* target = under && TopLevelOf(under) == TopLevelOf(focus) ? under : focus;
      // The low value 1 marks a menu asked for by key; the mouse sends 0.
      PostPointer(target, WM_CONTEXTMENU, at, 0, 1);
      return;
    }
    // The nearest window that knows the key wins, and the command goes to that window, not to the
    // focus. At each level the dialog keys come before the accelerators.
    for (WindowRecord* at = focus; at && at->kind != WindowKind::desktop; at = at->parent) {
      ULONG command = 0;
      if (at->kind == WindowKind::dialog && DialogKeyCommand(*at, virtualKey, &command)) {
        PostInput(at, WM_COMMAND, command, CMDSRC_PUSHBUTTON);
        return;
      }
      const AcceleratorTableTemplate* table = at->accelerators;
      for (size_t i = 0; table && i < table->count; ++i) {
        const AcceleratorTemplate& entry = table->entries[i];
        // Only entries flagged as virtual keys are compared; others never match here.
        if ((entry.flags & AF_VIRTUALKEY) && entry.key == virtualKey) {
          PostInput(at, WM_COMMAND, entry.command, CMDSRC_ACCELERATOR);
          return;
        }
      }
    }
    // A key that no level claimed reaches the focus window as a character message.
    PostInput(focus, WM_CHAR, virtualKey, 0);
  }

  void menuItemChosen(HWND menu, ULONG id) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(menu);
    if (!record || !record->menuTemplate || !record->owner) return;
    const MenuTemplate& tree = *record->menuTemplate;
    if (!FindItem(tree.items, tree.count, id)) return;
    // An item left out of the menu cannot be chosen.
    const auto changed = record->itemTexts.find(id);
    // A changed item with no text is one that was left out; an item without an entry still has its
    // template text and can be chosen.
    if (changed != record->itemTexts.end() && !changed->second) return;
    PostInput(record->owner, WM_COMMAND, id, CMDSRC_MENU);
  }

  void windowPlaced(HWND window, RECTL rect, HostPlacement placement) override {
    PlaceWindowAsReported(window, rect, placement);
  }

  void closeRequested(HWND window) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    // The window is only asked to close; its procedure decides what happens.
    PostInput(FindWindow(window), WM_CLOSE, 0, 0);
  }

  // Only entry fields accept edits. The lock is released before WinSetWindowText is called.
  void textEdited(HWND control, const std::string& text) override {
    {
      std::lock_guard<std::mutex> guard(Core().lock);
      WindowRecord* record = FindWindow(control);
      if (!record || record->hostKind != HostWindowKind::entryField) return;
    }
    WinSetWindowText(control, text.c_str());
  }

  void buttonPressed(HWND control) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(control);
    if (!record || record->hostKind != HostWindowKind::pushButton) return;
    // The command goes to the owner, or to the parent when the button has none.
    PostInput(record->owner ? record->owner : record->parent, WM_COMMAND, record->id,
              CMDSRC_PUSHBUTTON);
  }

  void fileDropped(HWND window, const std::string& path) override {
    // The path is stored under a ticket because the message carries only a number. A drop on a
    // frame is passed to its client if it has one.
    const uint64_t ticket = KeepDroppedFile(path);
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(window);
    if (record && record->kind == WindowKind::frame && record->client) record = record->client;
    PostInput(record, WM_DROPFILE, static_cast<MPARAM>(ticket), 0);
  }

  void fileDialogAnswered(uint64_t ticket, bool chosen, const std::string& path) override {
    AnswerFileDialog(ticket, chosen, path);
  }

  void messageBoxAnswered(uint64_t ticket, ULONG answer) override {
    AnswerMessageBox(ticket, answer);
  }

  // Hands over the gathered rectangles once and empties the list. With changed null they are still
  // discarded; with nothing pending the result is false and *changed is untouched.
  bool takePixelChanges(HWND window, HostPixelChanges* changed) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    if (!window || !Core().windows.count(window) || !window->pixelsPending) return false;
    window->pixelsPending = false;
    HostPixelChanges& pending = window->pendingPixels;
    if (changed) {
      std::copy(pending.rects, pending.rects + pending.count, changed->rects);
      changed->count = pending.count;
    }
    pending.count = 0;
    return true;
  }

  void clockAdvanced() override {
    std::lock_guard<std::mutex> guard(Core().lock);
    // Every queue is woken so that threads waiting on one can look at the clock again.
    for (MessageQueueRecord* queue : Core().queues) WakeQueue(queue);
  }
};

}  // namespace

HostInput& CoreHostInput() {
  // Made on first use and never deleted, so the reference stays valid until the process ends.
  static CoreInput* input = new CoreInput;
  return *input;
}
