/*
 * Creates standard frames and checks their parts, the layout of their clients, the routing of
 * commands and their dealings with the host. Frames runs on the fixture's own host, and its client
 * logs the messages it gets. HostMetricsTest swaps in MeasuredHost, which reports other sizes and
 * records each window description, so its tests can tell the host's metrics from built-in ones and
 * see what is echoed back. Where a test compares the whole log or record, what creation left there
 * is cleared first.
 */
#include <gtest/gtest.h>

#include <ios>
#include <optional>

#include "tests/platform/win/win_fixture.h"

namespace {

// Each test starts with a visible "Recorder" frame whose client is stored by the creating call
// itself. Resource 60 supplies the menu, icon and accelerators, and 60 becomes the frame's window
// id too.
class Frames : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    const ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                        FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_ICON | FCF_ACCELTABLE;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorder", "", 0, TestModule, 60,
                                &client_);
    ASSERT_NE(frame_, nullptr);
    made_.push_back(frame_);
  }

  // The WM_COMMAND ids the client received.
  std::vector<MPARAM> commands() {
    // Keeps the order of arrival, so a test can compare the whole sequence and notice an extra or
    // repeated command.
    std::vector<MPARAM> ids;
    for (const auto& each : Log().all()) {
      if (each.window == client_ && each.message == WM_COMMAND) ids.push_back(each.param1);
    }
    return ids;
  }

  HWND frame_ = nullptr;
  HWND client_ = nullptr;
};

// Needs no window, hence plain TEST without the fixture. It pins the combined numbers, so a
// changed bit in one of these flags is noticed even if the rest of the code uses names only.
TEST(FrameFlags, TheProgramsCombinationsHaveTheirValues) {
  EXPECT_EQ(FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                FCF_SHELLPOSITION | FCF_ICON | FCF_ACCELTABLE,
            0xC43Fu);
  EXPECT_EQ(FCF_HORZSCROLL | FCF_VERTSCROLL | FCF_NOBYTEALIGN, 0x10C0u);
}

// The host learns what to show around a window by name, never from the flags' bits.
TEST_F(Frames, TheHostIsToldWhichFrameControlsToShow) {
  struct Case {
    ULONG flags;
    HostFrameControls shown;
  };
  const Case cases[] = {
      {0, {}},
      {FCF_TITLEBAR, {.titleBar = true}},
      {FCF_SYSMENU, {.systemMenu = true}},
      {FCF_MINBUTTON, {.minimizeButton = true}},
      {FCF_MAXBUTTON, {.maximizeButton = true}},
      {FCF_SIZEBORDER, {.sizeBorder = true}},
      {FCF_BORDER, {.thinBorder = true}},
      {FCF_DLGBORDER | FCF_MENU | FCF_NOBYTEALIGN, {}},
      {FCF_HORZSCROLL | FCF_VERTSCROLL | FCF_NOBYTEALIGN,
       {.horizontalScrollBar = true, .verticalScrollBar = true}},
      {FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
           FCF_SHELLPOSITION | FCF_ICON | FCF_ACCELTABLE,
       {.titleBar = true, .systemMenu = true, .minimizeButton = true, .maximizeButton = true,
        .sizeBorder = true}},
  };
  // Comparing the whole structure catches a control shown without its flag as well as a missing
  // one. The menu, icon, accelerator and position flags set no member.
  for (const Case& c : cases) {
    HWND client = nullptr;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &c.flags, nullptr, "", 0, TestModule, 60,
                                    &client);
    ASSERT_NE(frame, nullptr) << std::hex << c.flags;
    made_.push_back(frame);
    const std::optional<HostWindow> shown = host().window(frame);
    ASSERT_TRUE(shown) << std::hex << c.flags;
    EXPECT_TRUE(shown->frameControls == c.shown) << "flags 0x" << std::hex << c.flags;
  }
  // A dialog's frame style names them too: template 50 has a dialog border and a title bar.
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 50, nullptr);
  ASSERT_NE(dialog, nullptr);
  made_.push_back(dialog);
  const std::optional<HostWindow> shown = host().window(dialog);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->frameControls == HostFrameControls{.titleBar = true});
}

TEST_F(Frames, TheClientIsCreatedDuringTheCallAndSizedInsideTheFrameControls) {
  ASSERT_NE(client_, nullptr);
  // Read without pumping, so both messages must have been delivered while the frame was being
  // created. More may follow them, which is why only the first two are compared.
  const auto ids = Log().idsFor(client_);
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(ids[0], WM_CREATE);
  EXPECT_EQ(ids[1], WM_SIZE);
  EXPECT_EQ(WinWindowFromID(frame_, FID_CLIENT), client_);
  EXPECT_EQ(WinQueryWindowID(frame_), 60u);
  SWP frame{}, client{};
  ASSERT_TRUE(WinQueryWindowPos(frame_, &frame));
  ASSERT_TRUE(WinQueryWindowPos(client_, &client));
  // The shell places the frame in the middle three quarters of the 1280 x 1024 screen.
  EXPECT_EQ(frame.x, 160);
  // The margins are an eighth of the screen on each side, 1280 / 8 = 160 and 1024 / 8 = 128,
  // leaving 960 by 768.
  EXPECT_EQ(frame.y, 128);
  EXPECT_EQ(frame.cx, 960);
  EXPECT_EQ(frame.cy, 768);
  EXPECT_EQ(client.x, FrameSizeBorder);
  // Heights count from the bottom edge. Title bar and menu lie at the top, so they reduce the
  // client's height but leave its y at the border's width.
  EXPECT_EQ(client.y, FrameSizeBorder);
  EXPECT_EQ(client.cx, 960 - 2 * FrameSizeBorder);
  EXPECT_EQ(client.cy, 768 - 2 * FrameSizeBorder - FrameTitleBarHeight - FrameMenuBarHeight);
  EXPECT_TRUE(WinIsWindowVisible(client_));
}

TEST_F(Frames, EveryFrameSizeChangeResizesTheClientWithSize) {
  pump();
  Log().clear();
  // The rectangle gives left, bottom, right and top, so the frame becomes 500 by 400.
  host().placeWindow(frame_, RECTL{10, 10, 510, 410});
  const auto ids = Log().idsFor(client_);
  // Exactly one WM_SIZE: a second layout pass for the same change would fail here.
  ASSERT_EQ(ids, std::vector<ULONG>{WM_SIZE});
  RECTL rect;
  ASSERT_TRUE(WinQueryWindowRect(client_, &rect));
  EXPECT_EQ(rect.xRight, 500 - 2 * FrameSizeBorder);
  EXPECT_EQ(rect.yTop, 400 - 2 * FrameSizeBorder - FrameTitleBarHeight - FrameMenuBarHeight);
}

TEST_F(Frames, AcceleratorsAndMenuItemsReachTheClientAsCommands) {
  pump();
  Log().clear();
  host().pressKey(client_, VK_F3);
  host().pressKey(nullptr, VK_F1);  // the active frame has the focus
  EXPECT_TRUE(host().chooseMenuItem(frame_, 62));
  EXPECT_TRUE(host().chooseMenuItem(frame_, 64));   // an item of a submenu
  EXPECT_FALSE(host().chooseMenuItem(frame_, 63));  // opens a submenu, sends nothing
  EXPECT_FALSE(host().chooseMenuItem(frame_, 999));
  // Let the queue run dry before reading the log, so that posted commands are counted too.
  pump();
  // F3 gives 258 and F1 gives 262, followed by the two chosen items. The refused choices 63 and
  // 999 must leave no trace.
  EXPECT_EQ(commands(), (std::vector<MPARAM>{258, 262, 62, 64}));
}

TEST_F(Frames, AfterAModalDialogClosesKeysGoToItsOwnersFrameAgain) {
  host().whenWaiting([&] { host().pressButton(host().findWindow(HostWindowKind::dialog, 50), 1); });
  // The owner passed is the client, not the frame; the keys still have to find the way back to the
  // frame's accelerators.
  ASSERT_EQ(WinDlgBox(HWND_DESKTOP, client_, nullptr, TestModule, 50, nullptr), 1u);
  pump();
  Log().clear();
  // No window is named, so the key goes wherever the focus is. That makes it a test of the
  // activation after the dialog.
  host().pressKey(nullptr, VK_F3);
  pump();
  EXPECT_EQ(commands(), std::vector<MPARAM>{258});
}

TEST_F(Frames, ClosingTheFrameAsksTheClient) {
  pump();
  Log().clear();
  host().closeWindow(frame_);
  pump();
  // Equality with a list of one also shows that no WM_DESTROY followed: the request alone does not
  // destroy the client.
  EXPECT_EQ(Log().idsFor(client_), std::vector<ULONG>{WM_CLOSE});
}

TEST_F(Frames, AnInnerFrameWithScrollBarsLeavesTheirStripsOutOfItsClient) {
  const ULONG flags = FCF_HORZSCROLL | FCF_VERTSCROLL | FCF_NOBYTEALIGN;
  HWND inner = nullptr;
  // None of these flags calls for a resource, so module and id can be 0.
  HWND frame = WinCreateStdWindow(client_, WS_VISIBLE, &flags, "Recorder", "", 0, 0, 0, &inner);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 14, 300, 200, SWP_MOVE | SWP_SIZE));
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(inner, &position));
  // The horizontal bar lies along the bottom and lifts the client, while the vertical one lies at
  // the right and only takes width, so x stays 0.
  EXPECT_EQ(position.x, 0);
  EXPECT_EQ(position.y, FrameScrollBarWidth);
  EXPECT_EQ(position.cx, 300 - FrameScrollBarWidth);
  EXPECT_EQ(position.cy, 200 - FrameScrollBarWidth);
}

TEST_F(Frames, MissingResourcesOrClassMakeNoFrame) {
  const ULONG withMenu = FCF_MENU;
  // Starts as a value other than null, so the check below proves that the failed call cleared it.
  HWND client = reinterpret_cast<HWND>(1);
  EXPECT_EQ(
      WinCreateStdWindow(HWND_DESKTOP, 0, &withMenu, "Recorder", "", 0, TestModule, 4242, &client),
      nullptr);
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(WinGetLastError(hab_), WINERR_RESOURCE_NOT_FOUND);
  // Without flags no resource is looked up, which leaves the unknown class as the reason for
  // failure.
  const ULONG plain = 0;
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &plain, "NoSuchClass", "", 0, 0, 0, &client),
            nullptr);
  EXPECT_EQ(WinGetLastError(hab_), WINERR_CLASS_NOT_REGISTERED);
  EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, nullptr, "Recorder", "", 0, 0, 0, &client),
            nullptr);
}

TEST_F(Frames, TheSwitchEntryKeepsItsFields) {
  SWCNTRL entry{frame_, nullptr, 0, 0, 0, SWL_VISIBLE, SWL_JUMPABLE, "Quorb", PROG_PM};
  HSWITCH handle = WinAddSwitchEntry(&entry);
  ASSERT_NE(handle, 0u);
  SWCNTRL stored{};
  ASSERT_TRUE(WinQuerySwitchEntry(handle, &stored));
  EXPECT_EQ(stored.window, frame_);
  EXPECT_STREQ(stored.title, "Quorb");
  EXPECT_EQ(stored.programType, PROG_PM);
  EXPECT_EQ(stored.jump, SWL_JUMPABLE);
  // A copy that differs only in its window, so the missing window is what gets it refused.
  SWCNTRL dead = entry;
  dead.window = nullptr;
  EXPECT_EQ(WinAddSwitchEntry(&dead), 0u);
  EXPECT_EQ(WinAddSwitchEntry(nullptr), 0u);
}

}  // namespace

namespace {

// A host with metrics of its own (a window manager that draws title bars and borders outside
// the window) that counts the descriptions it is given.
class MeasuredHost : public HeadlessHost {
 public:
  HostMetrics metrics() override {
    // Starts from the headless values, so metrics not set here stay as they were.
    HostMetrics metrics = HeadlessHost::metrics();
    metrics.titleBarHeight = 0;
    metrics.sizeBorder = 0;
    metrics.menuBarHeight = 27;
    metrics.scrollBarWidth = 13;
    return metrics;
  }
  HostFontMetrics fontMetrics(const std::string& font) override {
    // The empty name stands for the default font; named fonts keep the headless measures.
    return font.empty() ? HostFontMetrics{10, 22} : HeadlessHost::fontMetrics(font);
  }
  void windowChanged(const HostWindow& window) override {
    {
      // The inner block releases mutex_ before the base class runs. The mutex is not recursive, so
      // holding it through that call would deadlock if the call led back here.
      std::lock_guard<std::mutex> guard(mutex_);
      described_.push_back(window);
    }
    HeadlessHost::windowChanged(window);
  }
  std::vector<HostWindow> described(HWND window) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Returns copies, so the caller can go through them without the lock while further
    // descriptions arrive.
    std::vector<HostWindow> of;
    for (const HostWindow& each : described_) {
      if (each.window == window) of.push_back(each);
    }
    return of;
  }
  void clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    described_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<HostWindow> described_;
};

// Made on first use and never deleted, so the host outlives every test that installs it. Records
// therefore carry over from test to test until clear() is called.
MeasuredHost& Measured() {
  static MeasuredHost* host = new MeasuredHost;
  return *host;
}

// A dialog that keeps itself at least 300 pixels wide, as a program may.
MRESULT MinimumWidthDialogProc(HWND dialog, ULONG message, MPARAM param1, MPARAM param2) {
  if (message == WM_ADJUSTWINDOWPOS) {
    // param1 points at the proposed position, and writing to it changes what will be applied.
    SWP* swp = reinterpret_cast<SWP*>(param1);
    // cx counts only when SWP_SIZE is set, so a mere move is left alone.
    if ((swp->flags & SWP_SIZE) && swp->cx < 300) swp->cx = 300;
    return 0;
  }
  return WinDefDlgProc(dialog, message, param1, param2);
}

class HostMetricsTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // Must come before the frame is created, or the frame would be laid out with the other host's
    // metrics.
    WinSetHost(&Measured());
    const ULONG flags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_ICON | FCF_SHELLPOSITION;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Recorder", "", 0, TestModule, 60,
                                &client_);
    ASSERT_NE(frame_, nullptr);
    made_.push_back(frame_);
    pump();
    Measured().clear();
  }
  void TearDown() override {
    // The base teardown comes first, while the measured host is still installed; only then is it
    // taken out.
    WinTest::TearDown();
    WinSetHost(nullptr);
  }
  HWND frame_ = nullptr;
  HWND client_ = nullptr;
};

TEST_F(HostMetricsTest, FramesAndDialogsAreLaidOutWithTheHostsMetrics) {
  SWP frame{}, client{};
  ASSERT_TRUE(WinQueryWindowPos(frame_, &frame));
  ASSERT_TRUE(WinQueryWindowPos(client_, &client));
  EXPECT_EQ(client.x, 0);
  EXPECT_EQ(client.y, 0);
  EXPECT_EQ(client.cx, frame.cx);
  // With border and title bar at 0, the menu's 27 pixels are all the client loses.
  EXPECT_EQ(client.cy, frame.cy - 27);
  const ULONG scrolled = FCF_HORZSCROLL | FCF_VERTSCROLL;
  HWND inner = nullptr;
  HWND innerFrame =
      WinCreateStdWindow(client_, WS_VISIBLE, &scrolled, "Recorder", "", 0, 0, 0, &inner);
  ASSERT_TRUE(WinSetWindowPos(innerFrame, HWND_TOP, 0, 0, 200, 100, SWP_MOVE | SWP_SIZE));
  ASSERT_TRUE(WinQueryWindowPos(inner, &client));
  EXPECT_EQ(client.y, 13);
  // 200 less the 13 of the vertical scroll bar.
  EXPECT_EQ(client.cx, 187);
  // A default-font unit is a quarter of 10 pixels across and an eighth of 22 up.
  HWND dialog = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr, TestModule, 50, nullptr);
  ASSERT_NE(dialog, nullptr);
  made_.push_back(dialog);
  // A unit is 2.5 by 2.75 pixels, so the fraction must survive the conversion: 100 * 10 / 4 = 250
  // and 60 * 22 / 8 = 165. Units cut to whole pixels would give 200 by 120.
  ASSERT_TRUE(WinQueryWindowPos(dialog, &frame));
  EXPECT_EQ(frame.cx, 250);  // 100 units
  EXPECT_EQ(frame.cy, 165);  // 60 units
}

TEST_F(HostMetricsTest, APlacementTheHostMadeIsNotEchoedBackUnlessTheProgramChangedIt) {
  Measured().placeWindow(frame_, RECTL{10, 20, 610, 420});
  EXPECT_TRUE(Measured().described(frame_).empty());
  SWP frame{};
  ASSERT_TRUE(WinQueryWindowPos(frame_, &frame));
  EXPECT_EQ(frame.cx, 600);
  // The client was laid out again, which the host has to hear of.
  EXPECT_FALSE(Measured().described(client_).empty());

  HWND narrow =
      WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, MinimumWidthDialogProc, TestModule, 50, nullptr);
  ASSERT_NE(narrow, nullptr);
  made_.push_back(narrow);
  // Drops the descriptions from loading the dialog, so that the count below covers the placement
  // alone.
  Measured().clear();
  Measured().placeWindow(narrow, RECTL{0, 0, 100, 100});
  const auto told = Measured().described(narrow);
  // The host asked for a width of 100 and the procedure made it 300. The host's idea is now wrong,
  // so it is told once, with the final rectangle.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rect.xRight, 300);
}

TEST_F(HostMetricsTest, TheHostMaximisesMinimisesAndRestoresAFrame) {
  Measured().placeWindow(frame_, RECTL{10, 20, 410, 320});
  Measured().placeWindow(frame_, RECTL{0, 0, 1280, 1000}, HostPlacement::maximized);
  SWP position{};
  ASSERT_TRUE(WinQueryWindowPos(frame_, &position));
  EXPECT_TRUE(position.flags & SWP_MAXIMIZE);
  EXPECT_EQ(position.cy, 1000);  // where the host put it, not the whole screen
  Measured().placeWindow(frame_, RECTL{0, 0, 1280, 1000}, HostPlacement::minimized);
  ASSERT_TRUE(WinQueryWindowPos(frame_, &position));
  EXPECT_TRUE(position.flags & SWP_MINIMIZE);
  EXPECT_TRUE(position.flags & SWP_MAXIMIZE);  // it comes back maximised
  Measured().placeWindow(frame_, RECTL{10, 20, 410, 320}, HostPlacement::normal);
  ASSERT_TRUE(WinQueryWindowPos(frame_, &position));
  EXPECT_FALSE(position.flags & (SWP_MINIMIZE | SWP_MAXIMIZE));
  EXPECT_EQ(position.x, 10);
  EXPECT_EQ(position.cx, 400);
  // Covers all four placements: the frame took each as given, so none was reported back to the
  // host.
  EXPECT_TRUE(Measured().described(frame_).empty());
}

}  // namespace
