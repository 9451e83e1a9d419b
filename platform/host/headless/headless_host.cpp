/*
 * Implements a host without a display: reports from the services go into a mirror guarded by
 * lock_, and answers go back through the attached HostInput. Methods that call the services copy
 * what they need under the lock and release it first, because a call may come back into the host.
 * waitForInput takes deferred pixel changes, sleeps until a wake, an action or the deadline, and
 * then runs at most one queued action. The clock is steady time plus an offset, or a frozen
 * reading while held.
 */
#include "platform/host/headless/headless_host.h"

#include <chrono>

namespace {

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

HeadlessHost::HeadlessHost() : start_(SteadyMilliseconds()) {}

// Never deleted, so code still running while the process shuts down can go on using it.
HeadlessHost& DefaultHeadlessHost() {
  static HeadlessHost* host = new HeadlessHost;
  return *host;
}

void HeadlessHost::attach(HostInput* input) {
  std::lock_guard<std::mutex> guard(lock_);
  input_ = input;
}

HostInput* HeadlessHost::input() const {
  std::lock_guard<std::mutex> guard(lock_);
  return input_;
}

void HeadlessHost::windowCreated(const HostWindow& window) {
  std::lock_guard<std::mutex> guard(lock_);
  windows_[window.window] = window;
}

void HeadlessHost::windowChanged(const HostWindow& window) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = windows_.find(window.window);
  // Only the newest description counts; an older one may arrive late from another thread.
  if (found == windows_.end()) return;
  // With serial 7 stored, a description with serial 6 or 7 is dropped and one with 8 replaces it.
  if (found->second.serial < window.serial) found->second = window;
}

void HeadlessHost::windowDestroyed(HWND window) {
  std::lock_guard<std::mutex> guard(lock_);
  windows_.erase(window);
  pixelChanges_.erase(window);
  lastPixelChange_.erase(window);
  deferredPixels_.erase(window);
  if (openPopup_ && openPopup_->menu == window) openPopup_.reset();
}

void HeadlessHost::pixelsChanged(HWND window) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Counts reports, deferred ones too; a report for a window not in the mirror starts no entry.
    if (windows_.count(window)) ++pixelChanges_[window];
    if (deferPixels_) {
      deferredPixels_.insert(window);
      return;
    }
  }
  takePixelChanges(window);
}

void HeadlessHost::takePixelChanges(HWND window) {
  HostInput* in = input();
  HostPixelChanges changed;
  if (!in || !in->takePixelChanges(window, &changed)) return;
  std::lock_guard<std::mutex> guard(lock_);
  // The window may have been destroyed during the call above, and an entry stored then would
  // outlive it.
  if (windows_.count(window)) lastPixelChange_[window] = changed;
}

void HeadlessHost::deferPixelChanges(bool deferred) {
  std::set<HWND> waiting;
  {
    std::lock_guard<std::mutex> guard(lock_);
    deferPixels_ = deferred;
    if (!deferred) waiting.swap(deferredPixels_);
  }
  for (HWND window : waiting) takePixelChanges(window);
}

void HeadlessHost::showFileDialog(const HostFileDialog& dialog) {
  std::optional<std::string> answer;
  {
    std::lock_guard<std::mutex> guard(lock_);
    fileDialogs_.push_back(dialog);
    if (!fileAnswers_.empty()) {
      answer = fileAnswers_.front();
      fileAnswers_.pop_front();
    }
  }
  // A scripted nullopt and an empty script look the same here: cancelled, with an empty path.
  if (HostInput* in = input()) in->fileDialogAnswered(dialog.ticket, answer.has_value(), answer.value_or(""));
}

void HeadlessHost::showMessageBox(const HostMessageBox& box) {
  ULONG answer = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    boxes_.push_back(box);
    // Held boxes return before a scripted answer is used up, so the script stays for boxes shown
    // unheld.
    if (holdBoxes_) {
      openBoxes_.push_back(box);
      return;
    }
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    } else {
      // Nobody answered: the default button is pressed, as Enter would.
      answer = box.buttons.empty() ? 0 : box.buttons.front().answer;
    }
  }
  if (HostInput* in = input()) in->messageBoxAnswered(box.ticket, answer);
}

void HeadlessHost::closeMessageBox(uint64_t ticket) {
  std::lock_guard<std::mutex> guard(lock_);
  std::erase_if(openBoxes_, [ticket](const HostMessageBox& box) { return box.ticket == ticket; });
}

void HeadlessHost::popupMenu(const HostPopupMenu& popup) {
  std::lock_guard<std::mutex> guard(lock_);
  popups_.push_back(popup);
  openPopup_ = popup;
}

void HeadlessHost::showHelp(const HostHelpPanel& panel) {
  std::lock_guard<std::mutex> guard(lock_);
  help_.push_back(panel);
}

void HeadlessHost::alarm(ULONG kind) {
  std::lock_guard<std::mutex> guard(lock_);
  alarms_.push_back(kind);
}

void HeadlessHost::waitForInput(int64_t deadline) {
  std::set<HWND> waiting;
  {
    std::lock_guard<std::mutex> guard(lock_);
    ++waits_;
    waiting.swap(deferredPixels_);
  }
  for (HWND window : waiting) takePixelChanges(window);
  std::function<void()> action;
  {
    std::unique_lock<std::mutex> guard(lock_);
    if (actions_.empty() && !wakePending_) {
      if (deadline < 0) {
        wakeUp_.wait(guard, [&] { return wakePending_ || !actions_.empty(); });
      } else {
        // Each turn reads the clock afresh, because advanceClock wakes the wait early and a held
        // clock does not move with the real sleep. With the deadline at 900 and a held clock at
        // 400 it sleeps up to 500 ms; advancing by 600 makes left -100 and ends the wait.
        for (;;) {
          if (wakePending_ || !actions_.empty()) break;
          const int64_t left = deadline - now();
          if (left <= 0) break;
          wakeUp_.wait_for(guard, std::chrono::milliseconds(left));
        }
      }
    }
    // Cleared on the way out, so a wake sent before the wait ends that wait at once and not the
    // next one too.
    wakePending_ = false;
    if (!actions_.empty()) {
      action = std::move(actions_.front());
      actions_.pop_front();
    }
  }
  // Run unlocked, since an action may call host methods that take lock_.
  if (action) action();
}

void HeadlessHost::wake() {
  std::lock_guard<std::mutex> guard(lock_);
  wakePending_ = true;
  wakeUp_.notify_all();
}

SIZEL HeadlessHost::screenSize() {
  std::lock_guard<std::mutex> guard(lock_);
  return screen_;
}

HostMetrics HeadlessHost::metrics() {
  HostMetrics metrics;
  metrics.titleBarHeight = FrameTitleBarHeight;
  metrics.menuBarHeight = FrameMenuBarHeight;
  metrics.sizeBorder = FrameSizeBorder;
  metrics.dialogBorder = FrameDialogBorder;
  metrics.thinBorder = FrameThinBorder;
  metrics.scrollBarWidth = FrameScrollBarWidth;
  metrics.doubleClickTime = 500;
  metrics.doubleClickDistance = 4;
  metrics.dragDistance = 4;
  return metrics;
}

HostFontMetrics HeadlessHost::fontMetrics(const std::string& font) {
  if (font == "8.Helv") return HostFontMetrics{6, 12};
  return HostFontMetrics{8, 16};
}

int64_t HeadlessHost::currentTime() {
  std::lock_guard<std::mutex> guard(lock_);
  return now();
}

int64_t HeadlessHost::now() const {
  return held_ ? heldAt_ : SteadyMilliseconds() - start_ + advanced_;
}

// Held at 5000 and released when 8000 ms have passed since the start, advanced_ becomes -3000, and
// now() gives 8000 - 3000 = 5000 again. Repeating the current state changes nothing.
void HeadlessHost::holdClock(bool held) {
  std::lock_guard<std::mutex> guard(lock_);
  if (held == held_) return;
  if (held) {
    heldAt_ = now();
  } else {
    // Real time resumes from the held reading, so the clock never goes backwards.
    advanced_ = heldAt_ - (SteadyMilliseconds() - start_);
  }
  held_ = held;
}
