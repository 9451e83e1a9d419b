// The headless host: shows nothing, keeps a mirror of every window in memory and lets a test
// (or a program that needs no display) play the user. Install it with WinSetHost like any
// other host.
//
// The user's actions are delivered like a real host's input: they become messages in the
// queue of the window's thread, handled when that thread gets its messages. Actions given to
// whenWaiting run on the host thread the next times it waits for input (one per wait), which
// is how a test acts inside a modal loop.
//
// By default it answers at once what a real host answers later (a message box gets its
// scripted or default answer as it opens, pixel changes are taken as they are reported). The
// hold and defer switches make it behave like a host with an event loop of its own, so that a
// test can see what the services do while a box stays open or changes pile up.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"

// The headless host's metrics: fixed pixel sizes of the frame controls, and a double click
// of two presses at most half a second and 4 pixels apart.
constexpr LONG FrameSizeBorder = 4;
constexpr LONG FrameDialogBorder = 3;
constexpr LONG FrameThinBorder = 1;
constexpr LONG FrameTitleBarHeight = 20;
constexpr LONG FrameMenuBarHeight = 20;
constexpr LONG FrameScrollBarWidth = 16;

class HeadlessHost : public Host {
 public:
  HeadlessHost();

  // Host.
  void attach(HostInput* input) override;
  void windowCreated(const HostWindow& window) override;
  void windowChanged(const HostWindow& window) override;
  void windowDestroyed(HWND window) override;
  void pixelsChanged(HWND window) override;
  void showMessageBox(const HostMessageBox& box) override;
  void closeMessageBox(uint64_t ticket) override;
  void showFileDialog(const HostFileDialog& dialog) override;
  void popupMenu(const HostPopupMenu& popup) override;
  void showHelp(const HostHelpPanel& panel) override;
  void alarm(ULONG kind) override;
  void waitForInput(int64_t deadline) override;
  void wake() override;
  SIZEL screenSize() override;
  HostMetrics metrics() override;
  // "8.Helv": 6 x 12 pixel characters; every other font: 8 x 16.
  HostFontMetrics fontMetrics(const std::string& font) override;
  int64_t currentTime() override;

  // Playing the user. Positions are desktop coordinates unless a window is named.
  void movePointer(POINTL position);
  // Moves the pointer to a point in the window's coordinates; false for an unknown window.
  bool movePointerTo(HWND window, POINTL point);
  // A press and release of button 1 at the pointer. Two calls in a row are two clicks, never
  // a double click: each one happens long after the one before.
  void clickButton1();
  // A double click: two presses and releases in quick succession, which arrive as the first
  // click and then the double click.
  void doubleClickButton1();
  // A click of button 2, which asks for the context menu.
  void clickButton2();
  // One press or release of a button at the pointer, soon after the input before it.
  void pressButton(int button);
  void releaseButton(int button);
  // Turns the mouse wheel at the pointer by delta (120 a notch away from the person).
  void turnWheel(int delta);
  void pressKey(HWND window, ULONG virtualKey);
  // Chooses an item of the frame's menu bar; false when the frame has no such command item.
  bool chooseMenuItem(HWND frame, ULONG id);
  // Chooses an item of the popup menu shown last and closes it; false without an open popup
  // or such an item.
  bool choosePopupItem(ULONG id);
  // The person moves, sizes, minimises, maximises or restores a top-level window.
  void placeWindow(HWND window, RECTL rect, bool minimized = false);
  void placeWindow(HWND window, RECTL rect, HostPlacement placement);
  void closeWindow(HWND window);
  // Types into a dialog's entry field (replacing its text); false for no such entry field.
  bool typeText(HWND dialog, ULONG id, const std::string& text);
  // Presses a dialog's push button; false for no such button.
  bool pressButton(HWND dialog, ULONG id);
  // Answers for the next message boxes, in order. Without one, a box gets its first button.
  void answerMessageBox(ULONG answer);
  // Held, message boxes stay open until answerOpenMessageBox answers them.
  void holdMessageBoxes(bool held);
  // Answers the newest open box; false when none is open.
  bool answerOpenMessageBox(ULONG answer);
  std::vector<HostMessageBox> openMessageBoxes() const;
  // The person drops the file on the window.
  void dropFile(HWND window, const std::string& path);
  // Answers for the next file dialogs, in order: a path is chosen, nullopt cancels. Without
  // one, a dialog is cancelled.
  void answerFileDialog(std::optional<std::string> path);
  std::vector<HostFileDialog> fileDialogs() const;
  void whenWaiting(std::function<void()> action);
  // Moves the clock forward: WinGetCurrentTime grows by the amount and due timers fire.
  void advanceClock(int64_t milliseconds);
  // With held, real time stops counting and the clock moves only by advanceClock, so that a
  // test can step timers to their exact due time however slowly it runs. Released, real
  // time counts again from where the clock stands.
  void holdClock(bool held);
  void setScreenSize(SIZEL size);
  // Deferred, pixel changes are taken only when the host thread next waits for input.
  void deferPixelChanges(bool deferred);

  // Reading back.
  std::optional<HostWindow> window(HWND window) const;
  std::vector<HostWindow> windows() const;
  // The newest window of the kind with the id, or null.
  HWND findWindow(HostWindowKind kind, ULONG id) const;
  HWND findChild(HWND parent, ULONG id) const;
  std::optional<POINTL> desktopOrigin(HWND window) const;
  std::vector<HostMessageBox> messageBoxes() const;
  std::vector<ULONG> alarms() const;
  std::vector<HostPopupMenu> popups() const;
  std::optional<HostPopupMenu> openPopup() const;
  std::vector<HostHelpPanel> helpPanels() const;
  // How many pixel changes the window reported.
  int64_t pixelChanges(HWND window) const;
  // The union of the window's pixel changes taken last, if any were.
  std::optional<RECTL> lastPixelChange(HWND window) const;
  // The rectangles of the window's pixel changes taken last, if any were.
  std::optional<HostPixelChanges> lastPixelChanges(HWND window) const;
  size_t pendingActions() const;
  // How often the host thread has waited for input.
  int64_t waits() const;
  // Forgets the records of boxes, alarms, popups, help, answers and pending actions.
  void clearRecords();

 private:
  HostInput* input() const;
  // The pointer event at the pointer, at the input clock's next step (soon after the last).
  HostPointerEvent pointerEventLocked(HostPointerAction action, int button);
  void takePixelChanges(HWND window);

  mutable std::mutex lock_;  // a leaf lock: nothing calls into the services while holding it
  std::condition_variable wakeUp_;
  HostInput* input_ = nullptr;
  std::map<HWND, HostWindow> windows_;
  std::map<HWND, int64_t> pixelChanges_;
  std::map<HWND, HostPixelChanges> lastPixelChange_;
  std::set<HWND> deferredPixels_;
  bool deferPixels_ = false;
  std::vector<HostMessageBox> boxes_;
  std::vector<HostMessageBox> openBoxes_;
  bool holdBoxes_ = false;
  std::deque<ULONG> answers_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::vector<HostFileDialog> fileDialogs_;
  std::vector<ULONG> alarms_;
  std::vector<HostPopupMenu> popups_;
  std::optional<HostPopupMenu> openPopup_;
  std::vector<HostHelpPanel> help_;
  std::deque<std::function<void()>> actions_;
  bool wakePending_ = false;
  int64_t waits_ = 0;
  POINTL pointer_{0, 0};
  int64_t inputTime_ = 0;  // the input clock: steps of 1 within a gesture, 10 s between them
  SIZEL screen_{1280, 1024};
  int64_t now() const;  // the clock, with lock_ held
  int64_t start_ = 0;     // steady clock at construction, in milliseconds
  int64_t advanced_ = 0;  // what tests added, and what real time a held clock skipped
  bool held_ = false;
  int64_t heldAt_ = 0;    // the clock while held
};

// A headless host that lives as long as the process, for the programs and tests that need
// just one. Nothing installs it by itself.
HeadlessHost& DefaultHeadlessHost();
