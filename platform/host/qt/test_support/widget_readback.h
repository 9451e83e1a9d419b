// What the Qt host shows, read back from its widgets, and a person's input played through
// Qt's own event delivery: for the host's tests and benchmarks, which include no Qt header.
// host must be the Qt host; every call belongs on its GUI thread. Geometry is Qt's: a window
// at the top level on the screen, any other inside its parent widget, y downwards.
#pragma once

#include <cstdint>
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
  // At the top level: the same with the window manager's frame around it.
  int frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
  int fontHeight = 0;  // the widget font's height in pixels
  std::vector<int> iconSizes;  // top level: the sizes its icon comes in, smallest first
  std::string selectedText;    // entry fields: the text selected in them
  bool focused = false;        // the widget has the focus of its window
  bool takesFocus = false;     // a click or Tab can give it the focus
};
std::optional<QtShownWindow> QtShown(Host& host, HWND window);

struct QtMenuEntry {
  std::string path;      // the Qt texts from the top, joined by "/"
  std::string text;      // Qt's text: "&" before the mnemonic, "&&" for a literal "&"
  std::string mnemonic;  // the key that chooses it, such as "Alt+X"; empty for none
  std::string key;       // the accelerator shown beside it, such as "F3"; empty for none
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
// What the backing store of the window's top level holds where the widget is, as the screen
// shows it: the paints so far, nothing painted afresh. 0x00RRGGBB, top row first; empty when
// the platform keeps no such pixels.
std::vector<uint32_t> QtShownPixels(Host& host, HWND window, int* width, int* height);

struct QtShownBox {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // Qt's texts, left to right as added
  std::string defaultButton;
  std::string icon;  // "question", "information", "warning", "critical" or ""
  bool applicationModal = false;
  bool windowModal = false;
  int x = 0, y = 0, width = 0, height = 0;  // on the screen, y downwards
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
// A turn of the mouse wheel over the point of the window's widget, in Qt's angle delta (120 a
// notch away from the person).
bool QtSendWheel(Host& host, HWND window, int x, int y, int delta);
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
// How many times the window's widget has painted itself so far (0 for no such window).
uint64_t QtPaintCount(Host& host, HWND window);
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
// Whether the window's top level is Qt's active window.
bool QtIsActiveWindow(Host& host, HWND window);
// A top-level window's icon at a size (0x00RRGGBB with the alpha in the top byte, top row
// first); empty when it has none of that size.
std::vector<uint32_t> QtWindowIcon(Host& host, HWND window, int size);
// The desktop entry's name the application gives for its windows.
std::string QtDesktopFileName();
// The decimal point of Qt's own default locale, as its widgets write numbers.
std::string QtDecimalPoint();
