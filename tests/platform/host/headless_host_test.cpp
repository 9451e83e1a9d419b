#include "platform/host/headless/headless_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Records what a host delivers, as the window services would receive it.
class RecordingInput : public HostInput {
 public:
  void pointerMoved(POINTL position) override { events.push_back("move " + Point(position)); }
  void buttonClicked(int button, bool doubleClick) override {
    events.push_back("click " + std::to_string(button) + (doubleClick ? " double" : ""));
  }
  void keyPressed(HWND, ULONG key) override { events.push_back("key " + std::to_string(key)); }
  void menuItemChosen(HWND, ULONG id) override { events.push_back("menu " + std::to_string(id)); }
  void windowPlaced(HWND, RECTL rect, bool minimized) override {
    events.push_back("place " + std::to_string(rect.xRight) + (minimized ? " min" : ""));
  }
  void closeRequested(HWND) override { events.push_back("close"); }
  void textEdited(HWND, const std::string& text) override { events.push_back("text " + text); }
  void buttonPressed(HWND) override { events.push_back("button"); }
  void clockAdvanced() override { events.push_back("clock"); }

  std::vector<std::string> events;

 private:
  static std::string Point(POINTL p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
};

HWND Handle(uintptr_t value) { return reinterpret_cast<HWND>(value); }

class Headless : public ::testing::Test {
 protected:
  void SetUp() override { host.attach(&input); }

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

TEST_F(Headless, AWaitEndsAtTheDeadlineOrAtOnceAfterAWake) {
  const int64_t start = host.currentTime();
  host.waitForInput(start + 30);
  EXPECT_GE(host.currentTime() - start, 30);
  host.wake();
  const int64_t before = host.currentTime();
  host.waitForInput(-1);  // returns because of the wake that came first
  EXPECT_LT(host.currentTime() - before, 1000);
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host.wake();
  });
  host.waitForInput(-1);
  waker.join();
}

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
  HostWindow frame = window(1, 0, HostWindowKind::frame, 256, {100, 50, 500, 450});
  frame.menu = Handle(3);
  host.windowChanged(frame);
  EXPECT_TRUE(host.movePointerTo(Handle(2), {1, 2}));
  EXPECT_EQ(host.pointerPosition().x, 105);
  EXPECT_EQ(host.pointerPosition().y, 56);
  EXPECT_FALSE(host.movePointerTo(Handle(77), {0, 0}));
  host.doubleClickButton1();
  host.clickButton2();
  EXPECT_TRUE(host.chooseMenuItem(Handle(1), 21));
  EXPECT_FALSE(host.chooseMenuItem(Handle(1), 20));  // opens a submenu only
  EXPECT_FALSE(host.chooseMenuItem(Handle(2), 10));  // no menu bar
  host.placeWindow(Handle(1), {0, 0, 640, 480}, true);
  host.closeWindow(Handle(1));
  EXPECT_EQ(input.events,
            (std::vector<std::string>{"move 105,56", "click 1", "click 1 double", "click 2",
                                      "menu 21", "place 640 min", "close"}));
}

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
  host.answerMessageBox(4);
  EXPECT_EQ(host.showMessageBox(box), 4u);
  EXPECT_EQ(host.showMessageBox(box), 3u);
  EXPECT_EQ(host.messageBoxes().size(), 2u);
  host.clearRecords();
  EXPECT_TRUE(host.messageBoxes().empty());
}

TEST_F(Headless, APopupStaysOpenUntilAnItemIsChosenOrItsMenuGoes) {
  HostPopupMenu popup;
  popup.menu = Handle(5);
  popup.items = {{3001, "~Rotate", false, {}}};
  host.popupMenu(popup);
  EXPECT_FALSE(host.choosePopupItem(3002));
  EXPECT_TRUE(host.choosePopupItem(3001));
  EXPECT_FALSE(host.choosePopupItem(3001));
  host.popupMenu(popup);
  host.windowDestroyed(Handle(5));
  EXPECT_FALSE(host.openPopup().has_value());
  EXPECT_EQ(host.popups().size(), 2u);
}

}  // namespace
