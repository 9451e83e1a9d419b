// The headless host's side for tests: playing the user and reading back what it shows.
#include "platform/host/headless/headless_host.h"

namespace {

// Searches the tree depth first. An item with a submenu counts only through what lies below it, so
// its own id is never matched; separators are passed over too.
bool HasCommandItem(const std::vector<HostMenuItem>& items, ULONG id) {
  for (const HostMenuItem& item : items) {
    if (!item.submenu.empty()) {
      if (HasCommandItem(item.submenu, id)) return true;
    } else if (!item.separator && item.id == id) {
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// Input clock steps: presses and releases of one gesture follow each other closely, gestures
// lie further apart than any double click.
constexpr int64_t WithinGesture = 1;
constexpr int64_t BetweenGestures = 10000;

}  // namespace

// Builds the part all pointer events share and moves the input clock on, so no two events carry
// the same time. The caller holds lock_ and sends the event after releasing it.
HostPointerEvent HeadlessHost::pointerEventLocked(HostPointerAction action, int button) {
  HostPointerEvent event;
  event.action = action;
  event.button = button;
  event.position = pointer_;
  event.time = inputTime_ += WithinGesture;
  return event;
}

void HeadlessHost::movePointer(POINTL position) {
  HostPointerEvent event;
  {
    std::lock_guard<std::mutex> guard(lock_);
    pointer_ = position;
    event = pointerEventLocked(HostPointerAction::move, 0);
  }
  // Sent after the lock is released, because the services may call the host back, and lock_ cannot
  // be taken twice by one thread.
  if (HostInput* in = input()) in->pointerEvent(event);
}

bool HeadlessHost::movePointerTo(HWND window, POINTL point) {
  const std::optional<POINTL> origin = desktopOrigin(window);
  if (!origin) return false;
  // With the window's origin at (110, 220), the point (5, 6) puts the pointer at (115, 226).
  // desktopOrigin has let go of lock_ by now, which movePointer needs to take.
  movePointer(POINTL{origin->x + point.x, origin->y + point.y});
  return true;
}

void HeadlessHost::pressButton(int button) {
  HostPointerEvent event;
  {
    std::lock_guard<std::mutex> guard(lock_);
    event = pointerEventLocked(HostPointerAction::press, button);
  }
  if (HostInput* in = input()) in->pointerEvent(event);
}

void HeadlessHost::releaseButton(int button) {
  HostPointerEvent event;
  {
    std::lock_guard<std::mutex> guard(lock_);
    event = pointerEventLocked(HostPointerAction::release, button);
  }
  if (HostInput* in = input()) in->pointerEvent(event);
}

void HeadlessHost::turnWheel(int delta) {
  HostPointerEvent event;
  {
    std::lock_guard<std::mutex> guard(lock_);
    event = pointerEventLocked(HostPointerAction::wheel, 0);
  }
  event.wheelDelta = delta;
  if (HostInput* in = input()) in->pointerEvent(event);
}

void HeadlessHost::clickButton1() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The gap comes before the press, so that the click stands apart from earlier input, while its
    // own release follows one step later.
    inputTime_ += BetweenGestures;
  }
  pressButton(1);
  releaseButton(1);
}

// The gap is added once, before the first press. From an input clock of 0 the four events get the
// times 10001 to 10004, so the presses lie 2 apart, well within the 500 of metrics().
void HeadlessHost::doubleClickButton1() {
  clickButton1();
  pressButton(1);
  releaseButton(1);
}

void HeadlessHost::clickButton2() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    inputTime_ += BetweenGestures;
  }
  pressButton(2);
  releaseButton(2);
}

void HeadlessHost::pressKey(HWND window, ULONG virtualKey) {
  if (HostInput* in = input()) in->keyPressed(window, virtualKey);
}

bool HeadlessHost::chooseMenuItem(HWND frame, ULONG id) {
  HWND menu = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = windows_.find(frame);
    if (found == windows_.end() || !found->second.menu) return false;
    menu = found->second.menu;
    auto bar = windows_.find(menu);
    // A frame's menu is itself a window in the mirror, and its items are what gets searched. A
    // menu whose window is not in the mirror counts as having no item.
    if (bar == windows_.end() || !HasCommandItem(bar->second.items, id)) return false;
  }
  if (HostInput* in = input()) in->menuItemChosen(menu, id);
  return true;
}

bool HeadlessHost::choosePopupItem(ULONG id) {
  HWND menu = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!openPopup_ || !HasCommandItem(openPopup_->items, id)) return false;
    menu = openPopup_->menu;
    // Closed before the choice is sent, so that a popup opened in response is not the one cleared.
    openPopup_.reset();
  }
  if (HostInput* in = input()) in->menuItemChosen(menu, id);
  return true;
}

void HeadlessHost::placeWindow(HWND window, RECTL rect, bool minimized) {
  placeWindow(window, rect, minimized ? HostPlacement::minimized : HostPlacement::normal);
}

void HeadlessHost::placeWindow(HWND window, RECTL rect, HostPlacement placement) {
  {
    // The host knows where it put the window; the services tell it only what they change.
    std::lock_guard<std::mutex> guard(lock_);
    auto found = windows_.find(window);
    if (found != windows_.end()) {
      found->second.rect = rect;
      found->second.minimized = placement == HostPlacement::minimized;
      // Minimising leaves the maximised flag as it was: a maximised window then has both flags
      // set, and placing it as normal clears both.
      if (placement != HostPlacement::minimized) {
        found->second.maximized = placement == HostPlacement::maximized;
      }
    }
  }
  if (HostInput* in = input()) in->windowPlaced(window, rect, placement);
}

void HeadlessHost::closeWindow(HWND window) {
  if (HostInput* in = input()) in->closeRequested(window);
}

bool HeadlessHost::typeText(HWND dialog, ULONG id, const std::string& text) {
  HWND field = findChild(dialog, id);
  std::optional<HostWindow> seen = window(field);
  if (!seen || seen->kind != HostWindowKind::entryField) return false;
  if (HostInput* in = input()) in->textEdited(field, text);
  return true;
}

// Unlike the mouse version, this leaves the pointer and the input clock alone and reports the
// press straight to the services. True means the push button was found.
bool HeadlessHost::pressButton(HWND dialog, ULONG id) {
  HWND button = findChild(dialog, id);
  std::optional<HostWindow> seen = window(button);
  if (!seen || seen->kind != HostWindowKind::pushButton) return false;
  if (HostInput* in = input()) in->buttonPressed(button);
  return true;
}

void HeadlessHost::answerMessageBox(ULONG answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_.push_back(answer);
}

void HeadlessHost::dropFile(HWND window, const std::string& path) {
  if (HostInput* in = input()) in->fileDropped(window, path);
}

void HeadlessHost::answerFileDialog(std::optional<std::string> path) {
  std::lock_guard<std::mutex> guard(lock_);
  fileAnswers_.push_back(std::move(path));
}

std::vector<HostFileDialog> HeadlessHost::fileDialogs() const {
  std::lock_guard<std::mutex> guard(lock_);
  return fileDialogs_;
}

// Affects boxes shown from now on; those already open stay so until answered or closed.
void HeadlessHost::holdMessageBoxes(bool held) {
  std::lock_guard<std::mutex> guard(lock_);
  holdBoxes_ = held;
}

bool HeadlessHost::answerOpenMessageBox(ULONG answer) {
  uint64_t ticket = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (openBoxes_.empty()) return false;
    // The newest box lies at the back. It is removed before the answer goes out, so calls the
    // services make in response find the list up to date.
    ticket = openBoxes_.back().ticket;
    openBoxes_.pop_back();
  }
  if (HostInput* in = input()) in->messageBoxAnswered(ticket, answer);
  return true;
}

std::vector<HostMessageBox> HeadlessHost::openMessageBoxes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return openBoxes_;
}

void HeadlessHost::whenWaiting(std::function<void()> action) {
  std::lock_guard<std::mutex> guard(lock_);
  actions_.push_back(std::move(action));
  // A host thread already blocked in waitForInput wakes and runs the action in that same wait.
  wakeUp_.notify_all();
}

void HeadlessHost::advanceClock(int64_t milliseconds) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // now() uses heldAt_ while held and advanced_ otherwise, and holdClock recomputes the one it
    // switches to, so adding to both is harmless. Zero or negative amounts move neither, but the
    // waiter and the services are still told.
    if (milliseconds > 0) {
      advanced_ += milliseconds;
      heldAt_ += milliseconds;
    }
    wakeUp_.notify_all();
  }
  if (HostInput* in = input()) in->clockAdvanced();
}

void HeadlessHost::setScreenSize(SIZEL size) {
  std::lock_guard<std::mutex> guard(lock_);
  // A negative side counts as 0: -5 x 600 becomes 0 x 600.
  screen_ = SIZEL{size.cx > 0 ? size.cx : 0, size.cy > 0 ? size.cy : 0};
}

std::optional<HostWindow> HeadlessHost::window(HWND window) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = windows_.find(window);
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

std::vector<HostWindow> HeadlessHost::windows() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<HostWindow> all;
  for (const auto& entry : windows_) all.push_back(entry.second);
  return all;
}

HWND HeadlessHost::findWindow(HostWindowKind kind, ULONG id) const {
  std::lock_guard<std::mutex> guard(lock_);
  const HostWindow* newest = nullptr;
  for (const auto& entry : windows_) {
    const HostWindow& each = entry.second;
    if (each.kind != kind || each.id != id) continue;
    // The map is ordered by handle, not by age, so the serials decide; on a tie the one met first
    // stays.
    if (!newest || each.serial > newest->serial) newest = &each;
  }
  return newest ? newest->window : nullptr;
}

HWND HeadlessHost::findChild(HWND parent, ULONG id) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& entry : windows_) {
    // Direct children only, and the first in handle order when several share the id.
    if (entry.second.parent == parent && entry.second.id == id) return entry.first;
  }
  return nullptr;
}

// Adds up the lower-left corners from the window to the top, each relative to its parent: a child
// at (10, 20) in a frame at (100, 200) gives (110, 220). A link not in the mirror gives nullopt
// rather than a partial sum, and a null window gives (0, 0).
std::optional<POINTL> HeadlessHost::desktopOrigin(HWND window) const {
  std::lock_guard<std::mutex> guard(lock_);
  POINTL origin{0, 0};
  for (HWND at = window; at;) {
    auto found = windows_.find(at);
    if (found == windows_.end()) return std::nullopt;
    origin.x += found->second.rect.xLeft;
    origin.y += found->second.rect.yBottom;
    at = found->second.parent;
  }
  return origin;
}

std::vector<HostMessageBox> HeadlessHost::messageBoxes() const {
  std::lock_guard<std::mutex> guard(lock_);
  return boxes_;
}

std::vector<ULONG> HeadlessHost::alarms() const {
  std::lock_guard<std::mutex> guard(lock_);
  return alarms_;
}

std::vector<HostPopupMenu> HeadlessHost::popups() const {
  std::lock_guard<std::mutex> guard(lock_);
  return popups_;
}

std::optional<HostPopupMenu> HeadlessHost::openPopup() const {
  std::lock_guard<std::mutex> guard(lock_);
  return openPopup_;
}

std::vector<HostHelpPanel> HeadlessHost::helpPanels() const {
  std::lock_guard<std::mutex> guard(lock_);
  return help_;
}

std::optional<RECTL> HeadlessHost::lastPixelChange(HWND window) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = lastPixelChange_.find(window);
  if (found == lastPixelChange_.end()) return std::nullopt;
  return found->second.bounds();
}

std::optional<HostPixelChanges> HeadlessHost::lastPixelChanges(HWND window) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = lastPixelChange_.find(window);
  if (found == lastPixelChange_.end()) return std::nullopt;
  return found->second;
}

int64_t HeadlessHost::waits() const {
  std::lock_guard<std::mutex> guard(lock_);
  return waits_;
}

int64_t HeadlessHost::pixelChanges(HWND window) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = pixelChanges_.find(window);
  return found == pixelChanges_.end() ? 0 : found->second;
}

size_t HeadlessHost::pendingActions() const {
  std::lock_guard<std::mutex> guard(lock_);
  return actions_.size();
}

// Windows, pixel changes, the clock, the wait count and the hold and defer switches stay. Queued
// actions are dropped without running, and boxes still open without an answer being sent.
void HeadlessHost::clearRecords() {
  std::lock_guard<std::mutex> guard(lock_);
  boxes_.clear();
  answers_.clear();
  alarms_.clear();
  popups_.clear();
  openPopup_.reset();
  help_.clear();
  actions_.clear();
  openBoxes_.clear();
  fileDialogs_.clear();
  fileAnswers_.clear();
}
