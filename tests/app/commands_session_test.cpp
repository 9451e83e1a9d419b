// The menu commands, the accelerators and the two ways of closing, played through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "geom/matrix.h"
#include "geom/standard_views.h"
#include "geom/light.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "shell/config_record.h"
#include "shell/redraw_requests.h"
#include "tests/app/session_fixture.h"

namespace {

namespace fs = std::filesystem;

// Returns after the window thread has caught up, so the caller can look at the command's effect at
// once. A failed ASSERT leaves only this helper, and the test goes on.
void Choose(Session& session, ULONG id) {
  ASSERT_TRUE(session.host().chooseMenuItem(session.frame(), id)) << "no menu item " << id;
  session.syncWindowThread();
}

// Returns a copy made under the lock, which the caller can compare without holding it.
Mat4 Requested() {
  std::lock_guard<std::mutex> guard(ViewLock());
  return TheViewState.requestedMatrix;
}

// Reads the matrix and the pivot under one lock, so that both belong to the same view.
Vec3 PivotOnScreen() {
  std::lock_guard<std::mutex> guard(ViewLock());
  return TransformPoint(TheViewState.requestedMatrix, TheViewState.pivot);
}

TEST(CommandsSession, FrontThenTurnOverThreeTimesAndEachViewFitsTheMainClientWindow) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    Choose(session, 313);
    EXPECT_EQ(StandardViewAngles[0], -90.0f);
    // Each turn over adds 180 degrees and wraps at 360: -90 becomes 90, then 270, and then 450 is
    // stored as 90.
    const float expected[] = {90.0f, 270.0f, 90.0f};
    RECTL client;
    ASSERT_TRUE(WinQueryWindowRect(TheProgram.mainClient, &client));
    for (float x : expected) {
      // Taken before the command is sent. Read afterwards, it could already include the new pass,
      // and the wait below would find nothing more to wait for.
      const uint64_t passes = ReadDrawingRecord().passes;
      Choose(session, 320);
      EXPECT_EQ(StandardViewAngles[0], x);
      EXPECT_EQ(StandardViewAngles[1], 0.0f);
      EXPECT_EQ(StandardViewAngles[2], 0.0f);
      // Fitted to the main client window, status strip included: not the render window.
      const Vec3 pivot = PivotOnScreen();
      // A view fitted to this window puts its pivot in the middle of it, half the width across and
      // half the height up.
      EXPECT_NEAR(pivot.x, client.xRight / 2.0, 1e-3);
      EXPECT_NEAR(pivot.y, client.yTop / 2.0, 1e-3);
      ASSERT_TRUE(session.waitForPassesAbove(passes));
      EXPECT_EQ(ReadDrawingRecord().lastPassFlags, 0x17u);
    }
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

// The direction is given as the menu defines it, not normalised; the test works out the unit
// vector itself.
struct LightCase {
  ULONG command;
  Vec3 direction;
};

class LightPositionCommand : public testing::TestWithParam<LightCase> {};

TEST_P(LightPositionCommand, SetsTheNormalisedDirectionAndReshadesTheKeptBuffer) {
  const LightCase c = GetParam();
  // The case is captured by value, so the body run in the child process has its own copy of it.
  InChildProcess(TestDirectory(), [c] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const uint64_t passes = ReadDrawingRecord().passes;
    Choose(session, c.command);
    const Vec3 light = CopyLightDirection();
    // For 15, 0, 20 the length is 25, so the light must be 0.6, 0, 0.8. The products are formed in
    // double and narrowed once at the end.
    const double length = std::sqrt(double{c.direction.x} * c.direction.x +
                                    double{c.direction.y} * c.direction.y +
                                    double{c.direction.z} * c.direction.z);
    EXPECT_FLOAT_EQ(light.x, static_cast<float>(c.direction.x / length));
    EXPECT_FLOAT_EQ(light.y, static_cast<float>(c.direction.y / length));
    EXPECT_FLOAT_EQ(light.z, static_cast<float>(c.direction.z / length));
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    // Re-shaded on the kept buffer; the unchanged view marks it full detail, so no
    // refinement follows.
    const DrawingRecord record = ReadDrawingRecord();
    EXPECT_EQ(record.lastPassFlags, 0x26u | RF_FULL_DETAIL);
    // The wait above ends as soon as the count has risen; this also demands that it rose by
    // exactly one.
    EXPECT_EQ(record.passes, passes + 1);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

// The first direction has unit length already and must come through unchanged; the others need the
// division, one of them with negative parts.
INSTANTIATE_TEST_SUITE_P(
    Menu, LightPositionCommand,
    testing::Values(LightCase{335, {0.0f, 0.0f, 1.0f}}, LightCase{331, {15.0f, 15.0f, 20.0f}},
                    LightCase{339, {-15.0f, -15.0f, 20.0f}}, LightCase{334, {15.0f, 0.0f, 20.0f}}));

TEST(CommandsSession, ExitF1ZoomPanAndOptionsChangeNothing) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    // The view, the light and the pass count are kept before any command, as the state that must
    // still hold at the end.
    const Mat4 view = Requested();
    const Vec3 light = CopyLightDirection();
    const uint64_t passes = ReadDrawingRecord().passes;
    for (ULONG id : {257u, 341u, 342u}) Choose(session, id);
    session.host().pressKey(nullptr, VK_F1);
    session.syncWindowThread();
    // A pass that a command had asked for could still be under way, so the count is compared only
    // when drawing is idle.
    ASSERT_TRUE(WaitFor(DrawingIsIdle));
    EXPECT_TRUE(MatEquals(Requested(), view));
    EXPECT_EQ(CopyLightDirection().x, light.x);
    EXPECT_EQ(ReadDrawingRecord().passes, passes);
    EXPECT_TRUE(session.host().messageBoxes().empty());
    EXPECT_EQ(session.host().findWindow(HostWindowKind::dialog, 201), nullptr);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(CommandsSession, ProductInformationShowsTheVersion) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    ASSERT_TRUE(session.host().chooseMenuItem(session.frame(), 263));
    HWND dialog = nullptr;
    // The dialog does not exist at the moment the menu item is chosen, so the test looks for it
    // until it appears.
    ASSERT_TRUE(WaitFor([&] {
      dialog = session.host().findWindow(HostWindowKind::dialog, 260);
      return dialog != nullptr;
    }));
    session.syncWindowThread();  // the dialog's controls and texts come after the dialog
    char title[64] = {};
    WinQueryWindowText(dialog, sizeof title, title);
    EXPECT_STREQ(title, "Quorb - Product Information");
    char version[16] = {};
    WinQueryDlgItemText(dialog, 264, sizeof version, version);
    EXPECT_STREQ(version, "1.00.3");
    ASSERT_TRUE(session.host().pressButton(dialog, 1));
    // The dialog must be gone before F3 is pressed, so that the program is asked to quit from its
    // ordinary state.
    ASSERT_TRUE(WaitFor([&] { return !WinIsWindow(nullptr, dialog); }));
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(CommandsSession, HelpCommandsShowPanelsOfTheLibraryInTheCurrentDirectory) {
  InChildProcess(TestDirectory(), [] {
    // Has to be in place before the Session starts the program, because the help instance is made
    // during start-up.
    fs::copy_file(QUORB_SOURCE_DIR "/resources/MARLOX.HLP", "MARLOX.HLP");
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    session.syncWindowThread();  // the help instance is made after the drawing thread starts
    // Checked first, since without a help instance the commands below would show no panel and the
    // failure would be harder to place.
    ASSERT_NE(TheProgram.help, nullptr);
    // The commands are posted straight to the main client window, not chosen from the menu. The
    // sync after the loop lets all four be handled before the panels are read.
    for (ULONG command = 10321; command <= 10324; ++command) {
      WinPostMsg(TheProgram.mainClient, WM_COMMAND, command, CMDSRC_OTHER);
    }
    session.syncWindowThread();
    const auto panels = session.host().helpPanels();
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.front().windowTitle, "Marlox Help File");
    EXPECT_EQ(panels.front().title, "Index");
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(CommandsSession, WithoutAHelpLibraryTheProgramRunsWithoutHelpOrMessage) {
  InChildProcess(TestDirectory(), [] {
    // The program path names a directory that does not exist, and the test copies no library into
    // the current one, so the start finds no help file.
    Session session({}, "/nonexistent/quorb");
    ASSERT_TRUE(session.waitForFirstFrame());
    session.syncWindowThread();
    EXPECT_EQ(TheProgram.help, nullptr);
    // Sends the same command as the test with a library, to show that it is ignored without help
    // and raises no message.
    WinPostMsg(TheProgram.mainClient, WM_COMMAND, 10321, CMDSRC_OTHER);
    session.syncWindowThread();
    EXPECT_TRUE(session.host().helpPanels().empty());
    EXPECT_TRUE(session.host().messageBoxes().empty());
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

// Closing: F3 and the system menu's close ask the same question; No leaves everything
// running, Yes ends the program and stores the frame's placement.
class CloseQuestion : public testing::TestWithParam<bool> {};

// Plays the closing twice in one session, first answered No and then Yes. The parameter chooses
// between F3 and the system menu's close, so both ways must meet the same expectations.
TEST_P(CloseQuestion, NoKeepsRunningAndYesSavesThePlacement) {
  const bool systemClose = GetParam();
  InChildProcess(TestDirectory(), [systemClose] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    // The corners are left 120, bottom 80, right 820 and top 620, which makes the 700 by 540
    // expected in the file at the end.
    session.host().placeWindow(session.frame(), RECTL{120, 80, 820, 620});
    auto close = [&] {
      if (systemClose) {
        session.host().closeWindow(session.frame());
      } else {
        session.host().pressKey(nullptr, VK_F3);
      }
    };
    // The answer is given before the close, so that it is ready when the question comes up.
    session.host().answerMessageBox(MBID_NO);
    close();
    session.syncWindowThread();
    ASSERT_EQ(session.host().messageBoxes().size(), 1u);
    const HostMessageBox box = session.host().messageBoxes().front();
    EXPECT_EQ(box.text, "Are you sure you want to quit?");
    EXPECT_EQ(box.caption, "Quorb");
    // The mask keeps the button and question icon bits, so other style bits do not matter here.
    EXPECT_EQ(box.style & (MB_BUTTONS | MB_ICONQUESTION), MB_YESNO | MB_ICONQUESTION);
    // Still running: the clock ticks on.
    session.setTime(10, 0, 1);
    session.tick();
    EXPECT_EQ(session.field(0), "10:00:01");

    session.host().answerMessageBox(MBID_YES);
    close();
    // Waits for the end before opening the file, because the placement is stored as the program
    // ends.
    EXPECT_EQ(session.waitForExit(), 0);
    std::ifstream file("quorb.CFG", std::ios::binary);
    ConfigRecord saved{};
    file.read(reinterpret_cast<char*>(&saved), sizeof saved);
    // A count of 52 shows that the file is long enough, and the peek after it that nothing
    // follows.
    ASSERT_EQ(file.gcount(), 52);
    EXPECT_EQ(file.peek(), EOF) << "more than 52 bytes";
    // Both strings are built with an explicit length of 8, so the zeros that pad the version are
    // compared as well.
    EXPECT_EQ(std::string(saved.version, 8), std::string("1.00.3\0\0", 8));
    EXPECT_EQ(saved.frameX, 120);
    EXPECT_EQ(saved.frameY, 80);
    EXPECT_EQ(saved.frameWidth, 700);
    EXPECT_EQ(saved.frameHeight, 540);
  });
}

INSTANTIATE_TEST_SUITE_P(F3AndSystemClose, CloseQuestion, testing::Values(false, true));

TEST(CommandsSession, ClosingTheRenderWindowAsksTheSameQuestion) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    session.host().answerMessageBox(MBID_YES);
    // Sent to the render window and not to the frame, which the closing tests above use.
    WinPostMsg(session.renderWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(session.waitForExit(), 0);
    // Exactly one question in the whole run: passing the close on to the rest of the program must
    // not ask again.
    ASSERT_EQ(session.host().messageBoxes().size(), 1u);
    EXPECT_EQ(session.host().messageBoxes().front().text, "Are you sure you want to quit?");
  });
}

}  // namespace
