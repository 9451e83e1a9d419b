// The narrow interface between the window services and whatever shows their windows to a
// person. The services keep every window, text, menu and timer themselves; a host mirrors them
// (in memory, or with native widgets) and turns the person's actions into input calls.
//
// Rules both sides rely on:
// - The services call the host without holding any lock of theirs, except for wake(),
//   currentTime(), pointerPosition() and screenSize(), which may be called with the services'
//   lock held and must therefore never call back into the services.
// - windowChanged and pixelsChanged may come from any thread; every other notification comes
//   from the thread that owns the window.
// - waitForInput is called only by the host thread (the thread of the window services' first
//   message queue), inside WinGetMsg and inside modal loops; the host runs its own event
//   processing there and delivers input through HostInput from that thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"

enum class HostWindowKind { plain, frame, dialog, staticText, staticIcon, entryField, pushButton, menu };

struct HostMenuItem {
  ULONG id = 0;
  std::string text;  // "~" marks the mnemonic letter; empty for a separator
  bool separator = false;
  std::vector<HostMenuItem> submenu;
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
  ULONG frameFlags = 0;  // frames: the FCF_* creation flags; dialogs: the FS_* frame style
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
  int32_t iconWidth = 0;
  int32_t iconHeight = 0;
  const uint32_t* iconPixels = nullptr;
  // The window's own pixels once anything has drawn into it, else null.
  std::shared_ptr<PixelSurface> surface;
  // Rises with every description the services make; a host keeps only the newest one of a
  // window, since notifications from different threads may arrive out of order.
  uint64_t serial = 0;
};

struct HostButton {
  ULONG answer = 0;  // what showMessageBox returns when this button is pressed
  std::string text;
};

struct HostMessageBox {
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  ULONG id = 0;
  ULONG style = 0;                  // MB_* values of the window services, as the caller gave
  std::vector<HostButton> buttons;  // left to right; the first is the default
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

// Input the host delivers to the window services. Positions are desktop coordinates.
class HostInput {
 public:
  virtual ~HostInput() = default;
  virtual void pointerMoved(POINTL position) = 0;
  // A button pressed and released at the pointer; doubleClick marks the second click of a
  // double click. Button 1 gives click messages, button 2 the context menu message.
  virtual void buttonClicked(int button, bool doubleClick) = 0;
  // A key pressed while window (or, when null, the active frame) had the focus.
  virtual void keyPressed(HWND window, ULONG virtualKey) = 0;
  virtual void menuItemChosen(HWND menu, ULONG id) = 0;
  // The person moved, sized, minimised or restored a top-level window.
  virtual void windowPlaced(HWND window, RECTL rect, bool minimized) = 0;
  virtual void closeRequested(HWND window) = 0;
  virtual void textEdited(HWND control, const std::string& text) = 0;
  virtual void buttonPressed(HWND control) = 0;
  // The host's clock jumped forward: timers may be due.
  virtual void clockAdvanced() = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // The services hand over their input side when the host is installed.
  virtual void attach(HostInput* input) = 0;

  virtual void windowCreated(const HostWindow& window) = 0;
  virtual void windowChanged(const HostWindow& window) = 0;
  virtual void windowDestroyed(HWND window) = 0;
  // Pixels of the window's surface changed inside the rectangle (surface coordinates).
  virtual void pixelsChanged(HWND window, const RECTL& changed) = 0;

  // Shows a message box and returns the answer (one of the buttons' answers). Called on the
  // thread that asked for the box, which may be any thread; it returns when the box is closed.
  virtual ULONG showMessageBox(const HostMessageBox& box) = 0;
  // Shows a popup menu; the choice comes back later as menuItemChosen.
  virtual void popupMenu(const HostPopupMenu& popup) = 0;
  virtual void showHelp(const HostHelpPanel& panel) = 0;
  virtual void alarm(ULONG kind) = 0;

  // Runs the host's event processing until input was delivered, wake() was called or the
  // clock reached the deadline (milliseconds of currentTime(); negative: no deadline).
  // A wake() that comes before the wait makes the next wait return at once.
  virtual void waitForInput(int64_t deadline) = 0;
  virtual void wake() = 0;

  virtual POINTL pointerPosition() = 0;
  virtual SIZEL screenSize() = 0;
  // Milliseconds on the host's clock; never goes backwards.
  virtual int64_t currentTime() = 0;
};
