#include "platform/win/host_input.h"

#include "platform/win/message_box.h"
#include "platform/win/message_loop.h"
#include "platform/win/resource_templates.h"
#include "platform/win/win_core.h"
#include "platform/win/window_tree.h"

namespace {

bool Contains(const WindowRecord& window, POINTL origin, POINTL point) {
  return point.x >= origin.x && point.y >= origin.y && point.x < origin.x + window.cx &&
         point.y < origin.y + window.cy;
}

// The deepest visible window under the point, searching from the top of the z-order.
WindowRecord* WindowAtLocked(WindowRecord& parent, POINTL parentOrigin, POINTL point) {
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

WindowRecord* TopLevelOf(WindowRecord* window) {
  while (window && window->parent && window->parent->kind != WindowKind::desktop) {
    window = window->parent;
  }
  return window;
}

// Posts input to the window's queue (under the lock); input is never refused for a full queue.
void PostInput(WindowRecord* window, ULONG message, MPARAM param1, MPARAM param2) {
  if (!window || !window->queue || !Core().queues.count(window->queue)) return;
  Host& host = CurrentHost();
  PostLocked(window->queue, QMSG{window, message, param1, param2,
                                 static_cast<ULONG>(host.currentTime()), host.pointerPosition()});
}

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
  if (key != VK_ENTER) return false;
  for (WindowRecord* child : dialog.children) {
    if (child->hostKind == HostWindowKind::pushButton && (child->style & BS_DEFAULT)) {
      *command = child->id;
      return true;
    }
  }
  return false;
}

class CoreInput : public HostInput {
 public:
  void pointerMoved(POINTL position) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* window = WindowAtLocked(Core().desktop, {0, 0}, position);
    if (!window) return;
    const POINTL origin = DesktopOrigin(*window);
    PostInput(window, WM_MOUSEMOVE, MPFROM2SHORT(position.x - origin.x, position.y - origin.y), 0);
  }

  void buttonClicked(int button, bool doubleClick) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    const POINTL position = CurrentHost().pointerPosition();
    WindowRecord* window = WindowAtLocked(Core().desktop, {0, 0}, position);
    if (!window) return;
    if (WindowRecord* top = TopLevelOf(window)) Core().activeFrame = top;
    const POINTL origin = DesktopOrigin(*window);
    const MPARAM at = MPFROM2SHORT(position.x - origin.x, position.y - origin.y);
    if (button == 1) {
      PostInput(window, doubleClick ? WM_BUTTON1DBLCLK : WM_BUTTON1CLICK, at, 0);
    } else if (button == 2 && !doubleClick) {
      PostInput(window, WM_CONTEXTMENU, at, 0);
    }
  }

  void keyPressed(HWND window, ULONG virtualKey) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* focus = window ? FindWindow(window) : Core().activeFrame;
    if (window && !focus) return;
    if (!focus || !Core().windows.count(focus)) return;
    for (WindowRecord* at = focus; at && at->kind != WindowKind::desktop; at = at->parent) {
      ULONG command = 0;
      if (at->kind == WindowKind::dialog && DialogKeyCommand(*at, virtualKey, &command)) {
        PostInput(at, WM_COMMAND, command, CMDSRC_PUSHBUTTON);
        return;
      }
      const AcceleratorTableTemplate* table = at->accelerators;
      for (size_t i = 0; table && i < table->count; ++i) {
        const AcceleratorTemplate& entry = table->entries[i];
        if ((entry.flags & AF_VIRTUALKEY) && entry.key == virtualKey) {
          PostInput(at, WM_COMMAND, entry.command, CMDSRC_ACCELERATOR);
          return;
        }
      }
    }
    PostInput(focus, WM_CHAR, virtualKey, 0);
  }

  void menuItemChosen(HWND menu, ULONG id) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* record = FindWindow(menu);
    if (!record || !record->menuTemplate || !record->owner) return;
    const MenuTemplate& tree = *record->menuTemplate;
    if (!FindItem(tree.items, tree.count, id)) return;
    PostInput(record->owner, WM_COMMAND, id, CMDSRC_MENU);
  }

  void windowPlaced(HWND window, RECTL rect, bool minimized) override {
    SWP now{};
    if (!WinQueryWindowPos(window, &now)) return;
    ULONG flags = SWP_MOVE | SWP_SIZE;
    if (minimized) {
      flags |= SWP_MINIMIZE;
    } else if (now.flags & SWP_MINIMIZE) {
      flags |= SWP_RESTORE;
    }
    WinSetWindowPos(window, nullptr, rect.xLeft, rect.yBottom, rect.xRight - rect.xLeft,
                    rect.yTop - rect.yBottom, flags);
  }

  void closeRequested(HWND window) override {
    std::lock_guard<std::mutex> guard(Core().lock);
    PostInput(FindWindow(window), WM_CLOSE, 0, 0);
  }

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
    PostInput(record->owner ? record->owner : record->parent, WM_COMMAND, record->id,
              CMDSRC_PUSHBUTTON);
  }

  void clockAdvanced() override {
    std::lock_guard<std::mutex> guard(Core().lock);
    for (MessageQueueRecord* queue : Core().queues) WakeQueue(queue);
  }
};

}  // namespace

HostInput& CoreHostInput() {
  static CoreInput* input = new CoreInput;
  return *input;
}
