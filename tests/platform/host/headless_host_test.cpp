/*
 * Plays the part of a user against a HeadlessHost and checks what the host passes on to its
 * HostInput. RecordingInput turns the callbacks into short texts in one list, so a test compares
 * both content and order in a single step. The fixture attaches it before each test and builds
 * window descriptions with rising serial numbers. The tests cover waiting and the clock, the
 * host's mirror of the windows, and simulated pointer, menu, dialog, message box and popup
 * actions.
 */
#include "platform/host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Records what a host delivers, as the window services would receive it.
class RecordingInput : public HostInput {
 public:
  // Writes texts such as "press 1 105,56"; a move has no button number. The time goes into its own
  // list, which keeps the texts independent of the clock. The names are indexed by the enum value,
  // so their order must match HostPointerAction.
  void pointerEvent(const HostPointerEvent& event) override {
    static const char* const actions[] = {"move", "press", "release"};
    std::string text = actions[static_cast<int>(event.action)];
    if (event.action != HostPointerAction::move) text += " " + std::to_string(event.button);
    events.push_back(text + " " + Point(event.position));
    times.push_back(event.time);
  }
  void keyPressed(HWND, ULONG key) override { events.push_back("key " + std::to_string(key)); }
  void menuItemChosen(HWND, ULONG id) override { events.push_back("menu " + std::to_string(id)); }
  // Records only the right edge and the placement, for example "place 640 min". The suffixes are
  // indexed by the value of HostPlacement.
  void windowPlaced(HWND, RECTL rect, HostPlacement placement) override {
    static const char* const placements[] = {"", " min", " max"};
    events.push_back("place " + std::to_string(rect.xRight) +
                     placements[static_cast<int>(placement)]);
  }
  void closeRequested(HWND) override { events.push_back("close"); }
  void textEdited(HWND, const std::string& text) override { events.push_back("text " + text); }
  void buttonPressed(HWND) override { events.push_back("button"); }
  void messageBoxAnswered(uint64_t ticket, ULONG answer) override {
    events.push_back("answer " + std::to_string(ticket) + " " + std::to_string(answer));
  }
  // Reports one changed rectangle of a single pixel each time; the test of pixel changes finds its
  // right edge of 1 again in the host.
  bool takePixelChanges(HWND, HostPixelChanges* changed) override {
    events.push_back("take");
    changed->rects[0] = RECTL{0, 0, 1, 1};
    changed->count = 1;
    return true;
  }
  void clockAdvanced() override { events.push_back("clock"); }

  std::vector<std::string> events;
  std::vector<int64_t> times;  // of the pointer events

 private:
  static std::string Point(POINTL p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
};

HWND Handle(uintptr_t value) { return reinterpret_cast<HWND>(value); }

class Headless : public ::testing::Test {
 protected:
  void SetUp() override { host.attach(&input); }

  // Each call takes the next serial number, so a description built later counts as newer for the
  // mirror. A parent of 0 means no parent.
  HostWindow window(uintptr_t id, uintptr_t parent, HostWindowKind kind, ULONG windowId,
                    RECTL rect) {
    HostWindow described;
    described.window = Handle(id);
    described.parent = parent ? Handle(parent) : nullptr;
    described.kind = kind;
    described.id = windowId;
    described.rect = rect;
    described.serial = ++serial;
    return described;
  }

  HeadlessHost host;
  RecordingInput input;
  uint64_t serial = 0;
};

// The deadline is a point in time and not a duration, and -1 sets none. A wake that comes before
// the wait is remembered, so the last part works whether the thread wakes the host before or
// during the wait.
TEST_F(Headless, AWaitEndsAtTheDeadlineOrAtOnceAfterAWake) {
  const int64_t start = host.currentTime();
  host.waitForInput(start + 30);
  EXPECT_GE(host.currentTime() - start, 30);
  host.wake();
  const int64_t before = host.currentTime();
  host.waitForInput(-1);  // returns because of the wake that came first
  EXPECT_LT(host.currentTime() - before, 30000);  // a wait without a wake would never end
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.wake();
  });
  host.waitForInput(-1);
  waker.join();
}

// The minute passes only on the host's clock. The deadline is taken from start, so the test holds
// even if the clock is advanced before the wait begins.
TEST_F(Headless, AdvancingTheClockEndsAWaitAndAddsToTheTime) {
  const int64_t start = host.currentTime();
  std::thread advancer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.advanceClock(60000);
  });
  host.waitForInput(start + 60000);
  advancer.join();
  EXPECT_GE(host.currentTime() - start, 60000);
  EXPECT_EQ(input.events, std::vector<std::string>{"clock"});
}

TEST_F(Headless, AHeldClockMovesOnlyByWhatIsAdvancedAndNeverGoesBack) {
  host.holdClock(true);
  const int64_t held = host.currentTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(host.currentTime(), held);
  std::atomic<bool> advancing{false};
  std::thread advancer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Set before the clock moves. Had real time ended the wait, it would have returned after about
    // 5 ms, well before this thread wakes from its 20 ms, and the flag would still be false.
    advancing = true;
    host.advanceClock(5);
  });
  host.waitForInput(held + 5);
  EXPECT_TRUE(advancing);  // real time alone did not reach the deadline
  advancer.join();
  EXPECT_EQ(host.currentTime(), held + 5);
  host.holdClock(false);
  EXPECT_GE(host.currentTime(), held + 5);
}

// Each wait runs one action and then returns, even without a deadline, so two actions need two
// waits.
TEST_F(Headless, ScriptedActionsRunOnePerWaitInOrder) {
  std::vector<int> ran;
  host.whenWaiting([&] { ran.push_back(1); });
  host.whenWaiting([&] { ran.push_back(2); });
  host.waitForInput(-1);
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(host.pendingActions(), 1u);
  host.waitForInput(-1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(Headless, TheMirrorKeepsOnlyTheNewestDescription) {
  HostWindow first = window(1, 0, HostWindowKind::frame, 256, {0, 0, 10, 10});
  host.windowCreated(first);
  HostWindow newer = first;
  newer.text = "newer";
  // The first description has serial 1. Once 5 has been taken, the one with 3 is older and must be
  // dropped although it arrives later.
  newer.serial = 5;
  HostWindow older = first;
  older.text = "older";
  older.serial = 3;
  host.windowChanged(newer);
  host.windowChanged(older);  // late from another thread
  EXPECT_EQ(host.window(Handle(1))->text, "newer");
  host.windowChanged(window(2, 0, HostWindowKind::plain, 0, {}));  // never created: ignored
  EXPECT_FALSE(host.window(Handle(2)).has_value());
  host.windowDestroyed(Handle(1));
  EXPECT_FALSE(host.window(Handle(1)).has_value());
}

TEST_F(Headless, ThePlayedUserBecomesInputWithDesktopPositions) {
  host.windowCreated(window(1, 0, HostWindowKind::frame, 256, {100, 50, 500, 450}));
  host.windowCreated(window(2, 1, HostWindowKind::plain, 9, {4, 4, 300, 300}));
  HostWindow menu = window(3, 1, HostWindowKind::menu, 0, {});
  menu.items = {{10, "~A", false, {}}, {20, "~Sub", false, {{21, "~Deep", false, {}}}}};
  host.windowCreated(menu);
  // Described anew to get a higher serial number than the frame created above; the menu bar is
  // attached through its menu handle.
  HostWindow frame = window(1, 0, HostWindowKind::frame, 256, {100, 50, 500, 450});
  frame.menu = Handle(3);
  host.windowChanged(frame);
  // Positions add up through the parents: 100 + 4 + 1 = 105 across and 50 + 4 + 2 = 56 up. The
  // clicks that follow happen at this place.
  EXPECT_TRUE(host.movePointerTo(Handle(2), {1, 2}));
  EXPECT_FALSE(host.movePointerTo(Handle(77), {0, 0}));
  host.doubleClickButton1();
  host.clickButton2();
  // Item 21 lies inside the submenu of item 20 and is found through the frame that owns the menu
  // bar. The refused choices add nothing to the recorded events.
  EXPECT_TRUE(host.chooseMenuItem(Handle(1), 21));
  EXPECT_FALSE(host.chooseMenuItem(Handle(1), 20));  // opens a submenu only
  EXPECT_FALSE(host.chooseMenuItem(Handle(2), 10));  // no menu bar
  // Passing true arrives as the minimized placement, "place 640 min" in the list.
  host.placeWindow(Handle(1), {0, 0, 640, 480}, true);
  host.placeWindow(Handle(1), {0, 0, 1280, 1024}, HostPlacement::maximized);
  host.closeWindow(Handle(1));
  EXPECT_EQ(input.events, (std::vector<std::string>{
                              "move 105,56", "press 1 105,56", "release 1 105,56", "press 1 105,56",
                              "release 1 105,56", "press 2 105,56", "release 2 105,56", "menu 21",
                              "place 640 min", "place 1280 max", "close"}));
  // The host knows where it put the frame itself.
  EXPECT_EQ(host.window(Handle(1))->rect.xRight, 1280);
  EXPECT_TRUE(host.window(Handle(1))->maximized);
}

TEST_F(Headless, ClicksInARowLieFurtherApartThanTheTwoOfADoubleClick) {
  const LONG doubleClick = host.metrics().doubleClickTime;
  host.clickButton1();
  host.clickButton1();
  host.doubleClickButton1();
  // Four clicks give a press and a release each, so the presses are at the even indices 0, 2, 4
  // and 6.
  ASSERT_EQ(input.times.size(), 8u);
  EXPECT_GT(input.times[2] - input.times[0], doubleClick);  // two separate clicks
  // A double click also keeps its distance from the click before it, or the two would be taken for
  // a pair.
  EXPECT_GT(input.times[4] - input.times[2], doubleClick);
  EXPECT_LE(input.times[6] - input.times[4], doubleClick);  // the double click's presses
  for (size_t i = 1; i < input.times.size(); ++i) EXPECT_GT(input.times[i], input.times[i - 1]);
}

// The id alone is not enough: text goes only to an entry field and a press only to a push button,
// so swapping the two ids is refused and delivers nothing.
TEST_F(Headless, DialogControlsAreFoundByIdAndKind) {
  host.windowCreated(window(1, 0, HostWindowKind::dialog, 201, {}));
  host.windowCreated(window(2, 1, HostWindowKind::entryField, 100, {}));
  host.windowCreated(window(3, 1, HostWindowKind::pushButton, 1, {}));
  EXPECT_EQ(host.findWindow(HostWindowKind::dialog, 201), Handle(1));
  EXPECT_TRUE(host.typeText(Handle(1), 100, "2.5"));
  EXPECT_FALSE(host.typeText(Handle(1), 1, "into a button"));
  EXPECT_TRUE(host.pressButton(Handle(1), 1));
  EXPECT_FALSE(host.pressButton(Handle(1), 100));
  EXPECT_EQ(input.events, (std::vector<std::string>{"text 2.5", "button"}));
}

TEST_F(Headless, MessageBoxesTakeScriptedAnswersThenTheirFirstButton) {
  HostMessageBox box;
  box.text = "Are you sure you want to quit?";
  box.buttons = {{3, "~Yes"}, {4, "~No"}};
  // Serves one box only. The second finds no scripted answer left and takes its first button, 3.
  host.answerMessageBox(4);
  box.ticket = 1;
  host.showMessageBox(box);
  box.ticket = 2;
  host.showMessageBox(box);
  EXPECT_EQ(input.events, (std::vector<std::string>{"answer 1 4", "answer 2 3"}));
  EXPECT_EQ(host.messageBoxes().size(), 2u);
  host.clearRecords();
  EXPECT_TRUE(host.messageBoxes().empty());
}

TEST_F(Headless, HeldMessageBoxesStayOpenUntilAnsweredOrClosed) {
  host.holdMessageBoxes(true);
  HostMessageBox box;
  box.buttons = {{1, "OK"}};
  for (uint64_t ticket : {1, 2, 3}) {
    box.ticket = ticket;
    host.showMessageBox(box);
  }
  EXPECT_TRUE(input.events.empty());
  // Closing a box delivers no answer, so ticket 2 does not appear in the events. The answers then
  // go to 3 and 1, and the third attempt finds no open box.
  host.closeMessageBox(2);
  EXPECT_TRUE(host.answerOpenMessageBox(1));  // the newest first, as it lies on top
  EXPECT_TRUE(host.answerOpenMessageBox(1));
  EXPECT_FALSE(host.answerOpenMessageBox(1));
  EXPECT_EQ(input.events, (std::vector<std::string>{"answer 3 1", "answer 1 1"}));
}

TEST_F(Headless, PixelChangesAreTakenAtOnceOrWhenDeferredAtTheNextWait) {
  host.windowCreated(window(1, 0, HostWindowKind::plain, 0, {0, 0, 10, 10}));
  host.pixelsChanged(Handle(1));
  EXPECT_EQ(input.events, std::vector<std::string>{"take"});
  host.deferPixelChanges(true);
  host.pixelsChanged(Handle(1));
  EXPECT_EQ(input.events.size(), 1u);
  // Lets the wait without a deadline return; the deferred change is taken during that wait.
  host.wake();
  host.waitForInput(-1);
  EXPECT_EQ(input.events, (std::vector<std::string>{"take", "take"}));
  EXPECT_EQ(host.pixelChanges(Handle(1)), 2);
  EXPECT_EQ(host.lastPixelChange(Handle(1))->xRight, 1);
}

TEST_F(Headless, APopupStaysOpenUntilAnItemIsChosenOrItsMenuGoes) {
  HostPopupMenu popup;
  popup.menu = Handle(5);
  popup.items = {{3001, "~Rotate", false, {}}};
  host.popupMenu(popup);
  // An unknown item leaves the popup open, while a valid choice closes it, so choosing the same
  // item again fails.
  EXPECT_FALSE(host.choosePopupItem(3002));
  EXPECT_TRUE(host.choosePopupItem(3001));
  EXPECT_FALSE(host.choosePopupItem(3001));
  host.popupMenu(popup);
  // The popup belongs to this menu and closes with it. The record of popups shown still counts
  // both.
  host.windowDestroyed(Handle(5));
  EXPECT_FALSE(host.openPopup().has_value());
  EXPECT_EQ(host.popups().size(), 2u);
}

}  // namespace
