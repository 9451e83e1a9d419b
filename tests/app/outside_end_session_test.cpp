// Ends that come from outside the program: a signal, the session manager's save, the display
// lost. Each one writes what the person changed; none waits for the close question.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "app/program_end.h"
#include "platform/dos/end_signals.h"
#include "platform/win/win.h"
#include "resources/resources.h"
#include "shell/config_record.h"
#include "tests/app/session_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr ULONG LightLeft = 336;  // the Light menu's "Left": (-15, 0, 20) normalised
constexpr ULONG LightingCommand = 340;  // "Brightness", the lighting dialog
// A RECTL lists left, bottom, right and top, so the lower left corner is (120, 80) and the size
// 700 by 540.
constexpr RECTL MovedFrame{120, 80, 820, 620};

// True only for a file of exactly the record's size: a missing or short file leaves gcount below
// it, and after a full read one extra byte makes the peek fail.
bool ReadSaved(ConfigRecord* saved, const fs::path& path = "quorb.CFG") {
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(saved), sizeof *saved);
  return file.gcount() == sizeof *saved && file.peek() == EOF;
}

// The frame moved and sized, the light set from the menu: what the saved record must hold.
void ChangeSettings(Session& session) {
  session.host().placeWindow(session.frame(), MovedFrame);
  ASSERT_TRUE(session.host().chooseMenuItem(session.frame(), LightLeft));
  // Without this wait the end could overtake the changes while the window thread is still busy
  // with them.
  session.syncWindowThread();
}

// The assertion returns from this helper alone: a caller goes on after a failed read, and the
// failure still counts against its test.
void ExpectChangesSaved(const fs::path& file = "quorb.CFG") {
  ConfigRecord saved{};
  ASSERT_TRUE(ReadSaved(&saved, file)) << "no 52-byte settings file";
  EXPECT_EQ(std::string(saved.version, 8), std::string("1.00.3\0\0", 8));
  EXPECT_EQ(saved.frameX, MovedFrame.xLeft);
  EXPECT_EQ(saved.frameY, MovedFrame.yBottom);
  EXPECT_EQ(saved.frameWidth, MovedFrame.xRight - MovedFrame.xLeft);
  EXPECT_EQ(saved.frameHeight, MovedFrame.yTop - MovedFrame.yBottom);
  // (-15, 0, 20) has length 25, hence -0.6, 0 and 0.8; the tolerance allows for float rounding.
  EXPECT_NEAR(saved.lightDirection[0], -0.6f, 1e-6f);
  EXPECT_NEAR(saved.lightDirection[1], 0.0f, 1e-6f);
  EXPECT_NEAR(saved.lightDirection[2], 0.8f, 1e-6f);
}

// What is open on the window thread when the signal comes: its own modal loop.
enum class OpenWhenSignalled { nothing, closeQuestion, lightingDialog };

class EndSignal : public testing::TestWithParam<std::tuple<int, OpenWhenSignalled>> {};

TEST_P(EndSignal, EndsWithoutAskingAndSavesWhatChanged) {
  const int signal = std::get<0>(GetParam());
  const OpenWhenSignalled open = std::get<1>(GetParam());
  InChildProcess(TestDirectory(), [signal, open] {
    // Comes before the Session: a new thread inherits the signal mask of the one that starts it,
    // and a signal sent to the process may go to any thread that does not block it.
    BlockEndSignals();
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    ChangeSettings(session);
    if (open == OpenWhenSignalled::closeQuestion) {
      // A held box stays unanswered, so the question is still open when the signal comes. The wait
      // below is needed because the key is handled on the window thread.
      session.host().holdMessageBoxes(true);
      session.host().pressKey(nullptr, VK_F3);
      ASSERT_TRUE(WaitFor([&] { return session.host().openMessageBoxes().size() == 1; }));
    } else if (open == OpenWhenSignalled::lightingDialog) {
      ASSERT_TRUE(session.host().chooseMenuItem(session.frame(), LightingCommand));
      ASSERT_TRUE(WaitFor(
          [&] { return session.host().findWindow(HostWindowKind::dialog, ID_LIGHTING_DIALOG); }));
    }
    kill(getpid(), signal);
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_TRUE(session.host().openMessageBoxes().empty()) << "a box is still open";
    // With the close question open, one box has been shown on purpose, so the list of shown boxes
    // must be empty in the other two cases only.
    if (open != OpenWhenSignalled::closeQuestion) {
      EXPECT_TRUE(session.host().messageBoxes().empty()) << "a box was shown";
    }
    ExpectChangesSaved();
  });
}

// The array is indexed by the enumerator's value and must keep the order of OpenWhenSignalled.
// SIGTERM with the close question gives TERMWithTheCloseQuestionOpen.
std::string EndSignalName(const testing::TestParamInfo<std::tuple<int, OpenWhenSignalled>>& info) {
  static const char* const open[] = {"", "WithTheCloseQuestionOpen", "WithTheLightingDialogOpen"};
  return std::string(sigabbrev_np(std::get<0>(info.param))) +
         open[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    TermIntHup, EndSignal,
    testing::Combine(testing::Values(SIGTERM, SIGINT, SIGHUP),
                     testing::Values(OpenWhenSignalled::nothing, OpenWhenSignalled::closeQuestion,
                                     OpenWhenSignalled::lightingDialog)),
    EndSignalName);

TEST(OutsideEndSession, ASignalDuringTheStartEndsTheProgramOnceItRuns) {
  InChildProcess(TestDirectory(), [] {
    BlockEndSignals();
    // Blocked, the signal stays pending until the program takes it. No first frame is awaited
    // below, as the end may come before one.
    kill(getpid(), SIGTERM);
    Session session;
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(fs::file_size("quorb.CFG"), 52u);
  });
}

TEST(OutsideEndSession, TheSessionManagersSaveWritesTheSettingsAndTheProgramRunsOn) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    ChangeSettings(session);
    session.host().whenWaiting(SaveSettingsNow);
    session.syncWindowThread();
    ExpectChangesSaved();
    // Still running: what changes afterwards is saved at the end.
    const RECTL later{300, 200, 900, 700};
    session.host().placeWindow(session.frame(), later);
    EXPECT_EQ(session.quitWithF3(), 0);
    ConfigRecord saved{};
    ASSERT_TRUE(ReadSaved(&saved));
    // 300 and 600 here against 120 and 700 in the first save, so a record left from that save
    // would fail.
    EXPECT_EQ(saved.frameX, later.xLeft);
    EXPECT_EQ(saved.frameWidth, later.xRight - later.xLeft);
  });
}

// The display lost ends the process inside EndAfterDisplayLost, so the body never returns:
// the child's exit code and the file it left are what count.
struct DisplayLostCase {
  const char* name;
  bool settingsWritable;
  int exitCode;
};

class DisplayLost : public testing::TestWithParam<DisplayLostCase> {};

// Uses RunChild, since InChildProcess would report a body that did not finish as a failure, and
// here that is the expected result.
TEST_P(DisplayLost, WritesTheSettingsAndEndsWithItsOwnCode) {
  const DisplayLostCase c = GetParam();
  const fs::path dir = TestDirectory(c.name);
  const ChildResult result = RunChild(dir, [&c] {
    // A folder of the file's name cannot be opened for writing.
    if (!c.settingsWritable) fs::create_directory("quorb.CFG");
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    ChangeSettings(session);
    session.host().whenWaiting(EndAfterDisplayLost);
    // An upper limit, not a fixed delay: the end of the process cuts the sleep short, and the
    // failure below is reached only if it does not come.
    std::this_thread::sleep_for(std::chrono::seconds(30));
    ADD_FAILURE() << "the process went on after the display was lost";
  });
  EXPECT_EQ(result.signal, 0) << "the process crashed";
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_FALSE(result.bodyPassed);
  // Only the child changed its working directory, so the parent needs the full path.
  if (c.settingsWritable) ExpectChangesSaved(dir / "quorb.CFG");
}

INSTANTIATE_TEST_SUITE_P(
    WriteResults, DisplayLost,
    testing::Values(DisplayLostCase{"Written", true, DisplayLostExitCode},
                    DisplayLostCase{"NotOpened", false, 1}),
    [](const testing::TestParamInfo<DisplayLostCase>& info) { return info.param.name; });

TEST(OutsideEndSession, TheDisplayLostWhileTheDrawingThreadIsBusyEndsCleanly) {
  const fs::path dir = TestDirectory();
  const ChildResult result = RunChild(dir, [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    BusyUser user(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    session.host().whenWaiting(EndAfterDisplayLost);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    ADD_FAILURE() << "the process went on after the display was lost";
  });
  EXPECT_EQ(result.signal, 0) << "the process crashed";
  EXPECT_EQ(result.exitCode, DisplayLostExitCode);
  // The busy user keeps changing the frame's size, so the file's length is checked and not the
  // placement in it.
  EXPECT_EQ(fs::file_size(dir / "quorb.CFG"), 52u);
}

}  // namespace
