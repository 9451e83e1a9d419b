// What the Qt host shows, read back from its widgets, and a person's input played through
// Qt's own event delivery: for the host's tests, which include no Qt header themselves.
// host must be the Qt host; every call belongs on its GUI thread. Geometry is Qt's: a window
// at the top level on the screen, any other inside its parent widget, y downwards.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"

struct QtShownWindow {
  std::string widgetClass;  // Qt's class name of the widget
  bool topLevel = false;
  bool visible = false;
  bool modal = false;
  std::string title;  // the window title at the top level
  std::string text;   // a control's text as Qt shows it
  int x = 0, y = 0, width = 0, height = 0;
  int fontHeight = 0;  // the widget font's height in pixels
};
std::optional<QtShownWindow> QtShown(Host& host, HWND window);

struct QtMenuEntry {
  std::string path;      // the Qt texts from the top, joined by "/"
  std::string text;      // Qt's text: "&" before the mnemonic, "&&" for a literal "&"
  std::string mnemonic;  // the key that chooses it, such as "Alt+X"; empty for none
  ULONG id = 0;          // command items only
};
// The frame's menu bar, depth first; and the popup menu that is open, if any.
std::vector<QtMenuEntry> QtMenuBarEntries(Host& host, HWND frame);
std::vector<QtMenuEntry> QtPopupEntries(Host& host);
// Where the open popup menu's top-left corner is on the screen.
std::optional<std::pair<int, int>> QtPopupPosition(Host& host);
// Triggers the command item of the frame's menu bar (frame null: of the open popup).
bool QtChooseMenuItem(Host& host, HWND frame, ULONG id);

// The window's widget as it paints itself, 0x00RRGGBB, top row first.
std::vector<uint32_t> QtGrab(Host& host, HWND window, int* width, int* height);

struct QtShownBox {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // Qt's texts, left to right as added
  std::string defaultButton;
  std::string icon;  // "question", "information", "warning", "critical" or ""
  bool applicationModal = false;
  bool windowModal = false;
};
std::vector<QtShownBox> QtMessageBoxes(Host& host);
// Clicks the button of the open box (in order of opening) with that Qt text.
bool QtPressBoxButton(Host& host, size_t box, const std::string& button);

enum class QtMouseAction { move, press, release, doubleClick };
// A mouse event at the point of the window's widget; button 1 left, 2 right, 3 middle.
bool QtSendMouse(Host& host, HWND window, QtMouseAction action, int button, int x, int y,
                 bool shift = false);
// A key press and release, named as QKeySequence names it ("F3", "Return", "Esc", "Menu"),
// sent to the widget that has the focus in the window's top level, or to the window's own.
bool QtSendKey(Host& host, HWND window, const std::string& key);
// Types the text into an entry field, key by key.
bool QtTypeText(Host& host, HWND entry, const std::string& text);
// Clicks a push button with the mouse.
bool QtClickButton(Host& host, HWND button);

// Moves and sizes a top-level window as a window manager would (Qt's screen coordinates).
bool QtPlaceWindow(Host& host, HWND window, int x, int y, int width, int height);
// Closes a top-level window as its close box does.
bool QtCloseWindow(Host& host, HWND window);
// The area the window's widget painted last, Qt's x, y, width and height in it.
std::optional<std::vector<int>> QtLastPaintedArea(Host& host, HWND window);
// Runs action on the GUI thread after the time, when its event processing runs (inside a
// modal loop, say).
void QtLater(Host& host, int milliseconds, std::function<void()> action);

// Drops the file on the window's widget as a file manager's drag does; false when the widget
// would not take it.
bool QtDropFile(Host& host, HWND window, const std::string& path);
// The title of the file dialog that is open, if one is.
std::optional<std::string> QtFileDialogTitle(Host& host);
// Chooses the file in the open file dialog (nullopt: cancels it); false when none is open.
bool QtAnswerFileDialog(Host& host, const std::optional<std::string>& path);

// Applies what other threads reported and runs the events that are waiting.
void QtProcessEvents(Host& host);
// The help window's title and text, if it is open.
std::optional<std::pair<std::string, std::string>> QtHelpWindow(Host& host);
