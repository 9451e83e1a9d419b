// The narrow interface between the window services and whatever shows their windows to a
// person. The services keep every window, text, menu and timer themselves; a host mirrors them
// (in memory, or with native widgets) and turns the person's actions into input calls.
//
// Rules both sides rely on:
// - A host is installed explicitly (WinSetHost) on the thread that becomes the host thread:
//   the thread whose waits run the host's event processing. Once it is removed again, no
//   thread calls into it any more.
// - The services call the host without holding any lock of theirs, except for wake(),
//   currentTime() and screenSize(), which may be called with the services' lock held, from
//   any thread, and must therefore answer at once without calling back into the services.
// - windowChanged, pixelsChanged, showMessageBox, closeMessageBox and wake may come from any
//   thread; every other notification comes from the thread that owns the window (or the
//   thread that asked for the popup, help panel or alarm). A host with thread-bound widgets
//   carries what comes from other threads over to its own thread.
// - waitForInput is called only by the host thread, inside WinGetMsg and inside every wait of
//   that thread (modal loops, message boxes, sends to other threads, semaphore waits); the
//   host runs its own event processing there and delivers input through HostInput from that
//   thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"

enum class HostWindowKind { plain, frame, dialog, staticText, staticIcon, entryField, pushButton, menu };

// The pixels of a window that changed, in surface coordinates: count rectangles (at most
// Limit, enough for the changed tiles of a presentation) that together cover every change
// since the host last took them. They may overlap.
struct HostPixelChanges {
  static constexpr int Limit = 256;
  RECTL rects[Limit]{};
  int count = 0;
  // The smallest rectangle holding all of them (empty when there are none).
  RECTL bounds() const {
    if (count == 0) return RECTL{0, 0, 0, 0};
    RECTL all = rects[0];
    for (int i = 1; i < count; ++i) {
      const RECTL& r = rects[i];
      all = RECTL{r.xLeft < all.xLeft ? r.xLeft : all.xLeft,
                  r.yBottom < all.yBottom ? r.yBottom : all.yBottom,
                  r.xRight > all.xRight ? r.xRight : all.xRight,
                  r.yTop > all.yTop ? r.yTop : all.yTop};
    }
    return all;
  }
};

struct HostMenuItem {
  ULONG id = 0;
  std::string text;  // "~" marks the mnemonic letter; any other character shows as itself
  bool separator = false;
  std::vector<HostMenuItem> submenu;
  ULONG acceleratorKey = 0;  // the virtual key of an accelerator that sends id; 0 for none

  // Every member counts: each one shows in the menu.
  bool operator==(const HostMenuItem&) const = default;
};

// What a frame or a dialog shows around its client area, named by the window services from a
// frame's creation flags or a dialog's frame style.
struct HostFrameControls {
  bool titleBar = false;
  bool systemMenu = false;  // the window menu, with the close button
  bool minimizeButton = false;
  bool maximizeButton = false;
  bool sizeBorder = false;  // the person may size the window
  bool thinBorder = false;  // a one-pixel line around the window
  bool horizontalScrollBar = false;
  bool verticalScrollBar = false;

  bool operator==(const HostFrameControls&) const = default;
};

// What a host needs to show one window. Geometry is in pixels relative to the parent's
// lower-left corner, y upwards; the desktop's origin is the lower-left corner of the screen.
struct HostWindow {
  HWND window = nullptr;
  HWND parent = nullptr;  // null for a window at the top level (child of the desktop)
  HWND owner = nullptr;
  HostWindowKind kind = HostWindowKind::plain;
  ULONG id = 0;
  ULONG style = 0;
  HostFrameControls frameControls;  // frames and dialogs
  std::string className;
  std::string text;  // title, control text or menu title
  std::string font;  // presentation font such as "8.Helv", empty for the default
  RECTL rect{0, 0, 0, 0};
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool modal = false;               // dialogs run by a modal loop
  HWND menu = nullptr;              // frames: the menu bar
  std::vector<HostMenuItem> items;  // menus: the items
  // Icon artwork (frames and static icons), 0x00RRGGBB, bottom row first; static data.
  // Pixels equal to iconTransparent are not part of the icon.
  int32_t iconWidth = 0;
  int32_t iconHeight = 0;
  const uint32_t* iconPixels = nullptr;
  uint32_t iconTransparent = 0xFF000000u;
  // The window's own pixels once anything has drawn into it, else null.
  std::shared_ptr<PixelSurface> surface;
  // Rises with every description the services make; a host keeps only the newest one of a
  // window, since notifications from different threads may arrive out of order.
  uint64_t serial = 0;
};

struct HostButton {
  ULONG answer = 0;  // what the box answers when this button is pressed
  std::string text;  // "~" marks the mnemonic letter
};

struct HostMessageBox {
  uint64_t ticket = 0;  // names the box in messageBoxAnswered and closeMessageBox
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  ULONG id = 0;
  ULONG style = 0;                  // MB_* values of the window services, as the caller gave
  std::vector<HostButton> buttons;  // left to right; the first is the default
};

// A native dialog that asks for a file to open.
struct HostFileDialog {
  uint64_t ticket = 0;  // names the dialog in fileDialogAnswered
  HWND owner = nullptr;
  std::string title;
  std::string filter;  // patterns separated by blanks, such as "*.vox *.img"; empty: every file
};

struct HostPopupMenu {
  HWND menu = nullptr;
  HWND owner = nullptr;
  POINTL position{0, 0};  // desktop coordinates
  ULONG options = 0;      // PU_* values of the window services
  std::vector<HostMenuItem> items;
};

struct HostHelpPanel {
  std::string windowTitle;  // the help window's title
  ULONG panelId = 0;        // 0 for the generated index
  std::string title;
  std::string text;
};

// Sizes the services lay frames out with, and the pointer's click rules. Frame parts are the
// pixels they take inside a frame's rectangle: a host whose window manager draws the title bar
// and border outside the window gives 0 for them.
struct HostMetrics {
  LONG titleBarHeight = 0;
  LONG menuBarHeight = 0;
  LONG sizeBorder = 0;
  LONG dialogBorder = 0;
  LONG thinBorder = 0;
  LONG scrollBarWidth = 0;
  LONG doubleClickTime = 0;      // milliseconds between the presses of a double click, at most
  LONG doubleClickDistance = 0;  // pixels between them, at most
  LONG dragDistance = 0;         // pixels a press may move and still make a click, at most
};

// The character box of a font in pixels: its average character width and its height.
struct HostFontMetrics {
  LONG averageCharWidth = 0;
  LONG height = 0;
};

enum class HostPointerAction { move, press, release, wheel };

// Keyboard state that comes with pointer input.
constexpr ULONG HostShift = 0x0001;
constexpr ULONG HostControl = 0x0002;
constexpr ULONG HostAlt = 0x0004;

struct HostPointerEvent {
  HostPointerAction action = HostPointerAction::move;
  int button = 0;  // press and release: 1 (left), 2 (right) or 3 (middle)
  // wheel: how far the wheel turned, 120 for one notch away from the person (towards the
  // screen's top), negative towards them; finer wheels and touchpads give parts of a notch.
  int wheelDelta = 0;
  // The window the host saw the event in and the point in its coordinates (origin at its
  // lower-left corner, y upwards); with no window, the point is on the desktop and the
  // services find the window under it.
  HWND window = nullptr;
  POINTL position{0, 0};
  ULONG modifiers = 0;  // Host* keyboard state
  int64_t time = 0;     // milliseconds on the host's input clock; only differences count
};

enum class HostPlacement { normal, minimized, maximized };

// Input the host delivers to the window services, on the host thread.
class HostInput {
 public:
  virtual ~HostInput() = default;
  // The services make the click, double-click and context-menu messages from presses and
  // releases, and keep the pointer position.
  virtual void pointerEvent(const HostPointerEvent& event) = 0;
  // A key pressed while window (or, when null, the active frame) had the focus.
  virtual void keyPressed(HWND window, ULONG virtualKey) = 0;
  virtual void menuItemChosen(HWND menu, ULONG id) = 0;
  // The person moved, sized, minimised, maximised or restored a top-level window; rect is
  // where it is now (for a minimised one, where it comes back to).
  virtual void windowPlaced(HWND window, RECTL rect, HostPlacement placement) = 0;
  virtual void closeRequested(HWND window) = 0;
  virtual void textEdited(HWND control, const std::string& text) = 0;
  virtual void buttonPressed(HWND control) = 0;
  // The box of showMessageBox was answered (one of its buttons' answers).
  virtual void messageBoxAnswered(uint64_t ticket, ULONG answer) = 0;
  // The person dropped a file (its path) on the window.
  virtual void fileDropped(HWND /*window*/, const std::string& /*path*/) {}
  // The dialog of showFileDialog was answered: chosen with the file's path, or cancelled.
  virtual void fileDialogAnswered(uint64_t /*ticket*/, bool /*chosen*/, const std::string& /*path*/) {}
  // Takes the window's pixel changes since pixelsChanged said there were some: true, with
  // rectangles that cover them, when there were any.
  virtual bool takePixelChanges(HWND window, HostPixelChanges* changed) = 0;
  // The host's clock jumped forward: timers may be due.
  virtual void clockAdvanced() = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // The services hand over their input side when the host is installed, and null when it is
  // removed.
  virtual void attach(HostInput* input) = 0;

  virtual void windowCreated(const HostWindow& window) = 0;
  virtual void windowChanged(const HostWindow& window) = 0;
  virtual void windowDestroyed(HWND window) = 0;
  // The window's pixels changed. Said once until the host takes the changes
  // (HostInput::takePixelChanges), however much is drawn meanwhile. The window may have been
  // destroyed by the time the host looks: taking then finds nothing.
  virtual void pixelsChanged(HWND window) = 0;

  // Shows a message box and returns at once; the answer comes back later through
  // HostInput::messageBoxAnswered. closeMessageBox takes away a box that is no longer wanted
  // (its asker gave up), without an answer.
  virtual void showMessageBox(const HostMessageBox& box) = 0;
  virtual void closeMessageBox(uint64_t ticket) = 0;
  // Shows a dialog for choosing a file and returns at once; the answer comes back later
  // through HostInput::fileDialogAnswered.
  virtual void showFileDialog(const HostFileDialog& dialog) = 0;
  // Shows a popup menu; the choice comes back later as menuItemChosen.
  virtual void popupMenu(const HostPopupMenu& popup) = 0;
  virtual void showHelp(const HostHelpPanel& panel) = 0;
  virtual void alarm(ULONG kind) = 0;

  // Runs the host's event processing until input was delivered, wake() was called or the
  // clock reached the deadline (milliseconds of currentTime(); negative: no deadline).
  // A wake() that comes before the wait makes the next wait return at once.
  virtual void waitForInput(int64_t deadline) = 0;
  virtual void wake() = 0;

  virtual SIZEL screenSize() = 0;
  // Asked once, when the host is installed.
  virtual HostMetrics metrics() = 0;
  // The metrics of a font (empty name: the default dialog font).
  virtual HostFontMetrics fontMetrics(const std::string& font) = 0;
  // Milliseconds on the host's clock; never goes backwards.
  virtual int64_t currentTime() = 0;
};
