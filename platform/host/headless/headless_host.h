// The headless host: shows nothing, keeps a mirror of every window in memory and lets a test
// (or a program that needs no display) play the user. It is the default host of the window
// services.
//
// The user's actions are delivered like a real host's input: they become messages in the
// queue of the window's thread, handled when that thread gets its messages. Actions given to
// whenWaiting run on the host thread the next times it waits for input (one per wait), which
// is how a test acts inside a modal loop.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"

class HeadlessHost : public Host {
 public:
  HeadlessHost();

  // Host.
  void attach(HostInput* input) override;
  void windowCreated(const HostWindow& window) override;
  void windowChanged(const HostWindow& window) override;
  void windowDestroyed(HWND window) override;
  void pixelsChanged(HWND window, const RECTL& changed) override;
  ULONG showMessageBox(const HostMessageBox& box) override;
  void popupMenu(const HostPopupMenu& popup) override;
  void showHelp(const HostHelpPanel& panel) override;
  void alarm(ULONG kind) override;
  void waitForInput(int64_t deadline) override;
  void wake() override;
  POINTL pointerPosition() override;
  SIZEL screenSize() override;
  int64_t currentTime() override;

  // Playing the user. Positions are desktop coordinates unless a window is named.
  void movePointer(POINTL position);
  // Moves the pointer to a point in the window's coordinates; false for an unknown window.
  bool movePointerTo(HWND window, POINTL point);
  void clickButton1();
  // A double click: the first click and then the double-click, as a person's arrives.
  void doubleClickButton1();
  // A click of button 2, which asks for the context menu.
  void clickButton2();
  void pressKey(HWND window, ULONG virtualKey);
  // Chooses an item of the frame's menu bar; false when the frame has no such command item.
  bool chooseMenuItem(HWND frame, ULONG id);
  // Chooses an item of the popup menu shown last and closes it; false without an open popup
  // or such an item.
  bool choosePopupItem(ULONG id);
  void placeWindow(HWND window, RECTL rect, bool minimized = false);
  void closeWindow(HWND window);
  // Types into a dialog's entry field (replacing its text); false for no such entry field.
  bool typeText(HWND dialog, ULONG id, const std::string& text);
  // Presses a dialog's push button; false for no such button.
  bool pressButton(HWND dialog, ULONG id);
  // Answers for the next message boxes, in order. Without one, a box gets its first button.
  void answerMessageBox(ULONG answer);
  void whenWaiting(std::function<void()> action);
  // Moves the clock forward: WinGetCurrentTime grows by the amount and due timers fire.
  void advanceClock(int64_t milliseconds);
  // With held, real time stops counting and the clock moves only by advanceClock, so that a
  // test can step timers to their exact due time however slowly it runs. Released, real
  // time counts again from where the clock stands.
  void holdClock(bool held);
  void setScreenSize(SIZEL size);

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
  size_t pendingActions() const;
  // Forgets the records of boxes, alarms, popups, help, answers and pending actions.
  void clearRecords();

 private:
  HostInput* input() const;

  mutable std::mutex lock_;  // a leaf lock: nothing calls into the services while holding it
  std::condition_variable wakeUp_;
  HostInput* input_ = nullptr;
  std::map<HWND, HostWindow> windows_;
  std::map<HWND, int64_t> pixelChanges_;
  std::vector<HostMessageBox> boxes_;
  std::deque<ULONG> answers_;
  std::vector<ULONG> alarms_;
  std::vector<HostPopupMenu> popups_;
  std::optional<HostPopupMenu> openPopup_;
  std::vector<HostHelpPanel> help_;
  std::deque<std::function<void()>> actions_;
  bool wakePending_ = false;
  POINTL pointer_{0, 0};
  SIZEL screen_{1280, 1024};
  int64_t now() const;  // the clock, with lock_ held
  int64_t start_ = 0;     // steady clock at construction, in milliseconds
  int64_t advanced_ = 0;  // what tests added, and what real time a held clock skipped
  bool held_ = false;
  int64_t heldAt_ = 0;    // the clock while held
};

// The host the window services use when no other is installed. Never destroyed.
HeadlessHost& DefaultHeadlessHost();
