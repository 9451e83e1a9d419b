// Models in the viewer: opened at start, from the File menu, by a drop; the way back to the
// clock; files that cannot be read; a second open while a load runs; the recent files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/drawing_thread.h"
#include "app/file_menu.h"
#include "app/model_loading.h"
#include "app/program_windows.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "scene/model_display.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"
#include "tests/app/session_fixture.h"
#include "tests/scene/model_maker.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t Background = 0x807060;
std::atomic<bool> slowReleased{false};

// The files the tests open: a box 30 x 10 x 20 in two colours, a cube 8 a side, a file that
// cannot be read, and one whose reading waits until the test lets it go on.
bool ReadTestModel(const std::string& whole, VoxelModel& model, std::string& reason) {
  // The recent files give the whole path.
  const std::string path = fs::path(whole).filename().string();
  if (path == "box.vox") {
    model = ModelMaker()
                .box(0, 0, 0, 14, 9, 19, 1)
                .box(15, 0, 0, 29, 9, 19, 2)
                .colour(1, 0xE04020)
                .colour(2, 0x2040E0)
                .make();
    return true;
  }
  if (path == "slow.vox") {
    WaitFor([] { return slowReleased.load(); });
    model = ModelMaker().box(0, 0, 0, 99, 2, 2, 1).colour(1, 0xFFFFFF).make();
    return true;
  }
  if (path == "cube.vox") {
    model = ModelMaker().box(0, 0, 0, 7, 7, 7, 3).colour(3, 0x20E040).make();
    return true;
  }
  reason = "The file " + whole + " is truncated at byte 20.";
  return false;
}

// The path the recent files keep for a file of the working directory.
std::string Whole(const std::string& name) { return (fs::current_path() / name).string(); }

SessionOptions WithReader(std::string modelFile = "") {
  SetModelFileReader(ReadTestModel);
  SessionOptions options;
  options.modelFile = std::move(modelFile);
  return options;
}

bool LoadsDone() { return !ModelLoadBusy() && DrawingIsIdle(); }
bool ModelShownAndDone() { return ModelSceneShown() && LoadsDone(); }

// Drops the file on the frame and waits until what the drop asked for is done.
::testing::AssertionResult DropAndWait(Session& session, const char* file) {
  session.host().dropFile(session.frame(), file);
  session.syncWindowThread();
  if (!WaitFor(ModelShownAndDone)) return ::testing::AssertionFailure() << file << " was not shown";
  session.syncWindowThread();
  return ::testing::AssertionSuccess();
}

void Choose(Session& session, ULONG id) {
  ASSERT_TRUE(session.host().chooseMenuItem(session.frame(), id)) << "no menu item " << id;
  session.syncWindowThread();
}

// The box around the pixels of the render window that are not the background.
struct Covered {
  int32_t left = INT32_MAX, bottom = INT32_MAX, right = -1, top = -1;
  int32_t width() const { return right - left + 1; }
  int32_t height() const { return top - bottom + 1; }
};
Covered CoveredPixels(Session& session) {
  Covered box;
  auto surface = WinQueryWindowSurface(session.renderWindow());
  RECTL rect;
  EXPECT_TRUE(WinQueryWindowRect(session.renderWindow(), &rect));
  std::lock_guard<std::mutex> guard(surface->mutex());
  for (int32_t y = 0; y < rect.yTop; ++y) {
    const uint32_t* row = surface->row(y);
    for (int32_t x = 0; x < rect.xRight; ++x) {
      if ((row[x] & 0xFFFFFF) == Background) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.bottom = std::min(box.bottom, y);
      box.top = std::max(box.top, y);
    }
  }
  return box;
}

// The width of the model shown, from its piece's listed voxels.
int32_t ShownWidth() {
  const VoxelObject& piece = *TheViewState.scene.items[0];
  return static_cast<int32_t>(piece.boundsMax.x - piece.boundsMin.x) + 1;
}

std::vector<std::string> FileMenuTexts(Session& session) {
  std::vector<std::string> texts;
  HWND bar = WinWindowFromID(session.frame(), FID_MENU);
  auto described = session.host().window(bar);
  if (!described) return texts;
  for (const HostMenuItem& item : described->items) {
    if (item.id != 400) continue;
    for (const HostMenuItem& entry : item.submenu) texts.push_back(entry.text);
  }
  return texts;
}

TEST(ModelSession, AFileOnTheCommandLineIsShownFittedInsteadOfTheClock) {
  InChildProcess(TestDirectory(), [] {
    Session session(WithReader("box.vox"));
    ASSERT_TRUE(session.waitForFirstFrame());
    ASSERT_TRUE(WaitFor(LoadsDone));
    EXPECT_TRUE(ModelSceneShown());
    EXPECT_EQ(TheViewState.scene.count.load(), 1);
    EXPECT_NE(TheViewState.scene.items[0], &StartupObjects[0]);
    RECTL rect;
    ASSERT_TRUE(WinQueryWindowRect(session.renderWindow(), &rect));
    const double side = std::min(rect.xRight, rect.yTop);
    {
      std::lock_guard<std::mutex> guard(ViewLock());
      EXPECT_NEAR(ViewZoom(TheViewState.requestedMatrix), 2.0 / 3.0 * side / 30.0, 1e-4);
    }
    // Seen from the start-up angles the 30-voxel width spans about two thirds of the side.
    const Covered box = CoveredPixels(session);
    EXPECT_GE(std::max(box.width(), box.height()), 0.5 * side);
    EXPECT_LE(std::max(box.width(), box.height()), 0.9 * side);
    // The clock keeps time in the status line, but its hands stay where they are.
    const Mat4 hand = StartupObjects[2].model;
    session.setTime(10, 7, 0);
    session.tick();
    EXPECT_EQ(session.field(0), "10:07:00");
    EXPECT_TRUE(MatEquals(StartupObjects[2].model, hand));
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ModelSession, StandardViewsKeepTheFitAndTheLightAndTheQuarterLevelWorkOnAModel) {
  InChildProcess(TestDirectory(), [] {
    Session session(WithReader("box.vox"));
    ASSERT_TRUE(session.waitForFirstFrame());
    ASSERT_TRUE(WaitFor(LoadsDone));
    double fit = 0;
    {
      std::lock_guard<std::mutex> guard(ViewLock());
      fit = ViewZoom(TheViewState.requestedMatrix);
    }
    const Covered opened = CoveredPixels(session);
    // "~Top" (0, 0, 0) shows the front: 30 wide and 20 high at the fit's zoom.
    uint64_t passes = ReadDrawingRecord().passes;
    Choose(session, 311);
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    {
      std::lock_guard<std::mutex> guard(ViewLock());
      EXPECT_NEAR(ViewZoom(TheViewState.requestedMatrix), fit, 1e-4);
    }
    const Covered front = CoveredPixels(session);
    EXPECT_NEAR(front.width(), 30 * fit, fit + 2);
    EXPECT_NEAR(front.height(), 20 * fit, fit + 2);
    EXPECT_NE(front.width(), opened.width());
    // A light position gives the same silhouette in other colours.
    auto surface = WinQueryWindowSurface(session.renderWindow());
    auto centre = [&] {
      std::lock_guard<std::mutex> guard(surface->mutex());
      return surface->row((front.bottom + front.top) / 2)[(front.left + front.right) / 2];
    };
    const uint32_t lit = centre();
    passes = ReadDrawingRecord().passes;
    Choose(session, 335);  // "Center": the front face now takes the light straight on
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    EXPECT_NE(centre(), lit);
    const Covered relit = CoveredPixels(session);
    EXPECT_EQ(relit.width(), front.width());
    EXPECT_EQ(relit.height(), front.height());
    // The quarter level draws the same model from every fourth voxel.
    HoldQuarterLevel(true);
    passes = ReadDrawingRecord().passes;
    RequestRedraw(0x17);
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    EXPECT_TRUE(ReadDrawingRecord().lastPassQuarter);
    const Covered quarter = CoveredPixels(session);
    EXPECT_NEAR(quarter.width(), front.width(), 4 * fit + 2);
    EXPECT_NEAR(quarter.height(), front.height(), 4 * fit + 2);
    HoldQuarterLevel(false);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ModelSession, FileOpenShowsTheModelAndTheMenuTakesTheWayBackToTheClock) {
  InChildProcess(TestDirectory(), [] {
    Session session(WithReader());
    ASSERT_TRUE(session.waitForFirstFrame());
    EXPECT_EQ(FileMenuTexts(session),
              (std::vector<std::string>{"~Open...", "", "", "Back to the ~clock"}));
    session.host().answerFileDialog("box.vox");
    Choose(session, CommandOpenModel);
    ASSERT_TRUE(WaitFor(ModelShownAndDone));
    ASSERT_EQ(session.host().fileDialogs().size(), 1u);
    EXPECT_EQ(session.host().fileDialogs()[0].filter, "*.vox *.img");
    EXPECT_EQ(ShownWidth(), 30);
    session.syncWindowThread();
    EXPECT_EQ(FileMenuTexts(session)[2], "~1 " + Whole("box.vox"));
    // Ctrl+O asks again; cancelled, nothing changes.
    session.host().pressKey(session.frame(), VK_CTRL_O);
    session.syncWindowThread();
    EXPECT_EQ(session.host().fileDialogs().size(), 2u);
    Choose(session, CommandShowClock);
    ASSERT_TRUE(WaitFor([] { return !ModelSceneShown() && LoadsDone(); }));
    EXPECT_EQ(TheViewState.scene.count.load(), 4);
    EXPECT_EQ(TheViewState.scene.items[0], &StartupObjects[0]);
    EXPECT_FLOAT_EQ(TheViewState.pivot.x, 120.0f);
    // The recent file opens it again.
    Choose(session, CommandRecentFirst);
    ASSERT_TRUE(WaitFor(ModelShownAndDone));
    EXPECT_EQ(ShownWidth(), 30);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ModelSession, ADroppedFileIsOpened) {
  InChildProcess(TestDirectory(), [] {
    Session session(WithReader());
    ASSERT_TRUE(session.waitForFirstFrame());
    ASSERT_TRUE(DropAndWait(session, "cube.vox"));
    EXPECT_EQ(ShownWidth(), 8);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ModelSession, AFileThatCannotBeReadIsNamedInABoxAndTheSceneStays) {
  InChildProcess(TestDirectory(), [] {
    Session session(WithReader());
    ASSERT_TRUE(session.waitForFirstFrame());
    ASSERT_TRUE(DropAndWait(session, "cube.vox"));
    VoxelObject* shown = TheViewState.scene.items[0];
    session.host().answerFileDialog("broken.vox");
    Choose(session, CommandOpenModel);
    ASSERT_TRUE(WaitFor([&] {
      for (const HostMessageBox& box : session.host().messageBoxes()) {
        if (box.text.find("broken.vox") != std::string::npos) return true;
      }
      return false;
    }));
    EXPECT_EQ(TheViewState.scene.items[0], shown);
    EXPECT_EQ(ShownWidth(), 8);
    session.syncWindowThread();
    // Only the file that opened is in the list.
    EXPECT_EQ(FileMenuTexts(session),
              (std::vector<std::string>{"~Open...", "", "~1 " + Whole("cube.vox"), "", "Back to the ~clock"}));
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ModelSession, ASecondOpenDuringALoadWinsAndTheFirstIsNeverShown) {
  InChildProcess(TestDirectory(), [] {
    Session session(WithReader());
    ASSERT_TRUE(session.waitForFirstFrame());
    session.host().dropFile(session.frame(), "slow.vox");
    session.syncWindowThread();
    ASSERT_TRUE(ModelLoadBusy());
    EXPECT_TRUE(WaitFor([&] { return session.field(3) == "Please wait..."; }));
    // The window thread goes on while the first file loads.
    session.host().dropFile(session.frame(), "cube.vox");
    session.syncWindowThread();
    EXPECT_FALSE(ModelSceneShown());
    slowReleased = true;
    ASSERT_TRUE(WaitFor(ModelShownAndDone));
    EXPECT_EQ(ShownWidth(), 8);
    session.syncWindowThread();
    EXPECT_EQ(FileMenuTexts(session)[2], "~1 " + Whole("cube.vox"));
    EXPECT_EQ(session.field(3), "");
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ModelSession, RecentFilesAreKeptInAFileOfTheirOwnBesideTheConfiguration) {
  const fs::path dir = TestDirectory();
  InChildProcess(dir, [] {
    Session session(WithReader());
    ASSERT_TRUE(session.waitForFirstFrame());
    for (const char* file : {"cube.vox", "box.vox", "cube.vox"}) {
      ASSERT_TRUE(DropAndWait(session, file));
    }
    EXPECT_EQ(session.quitWithF3(), 0);
  });
  EXPECT_EQ(fs::file_size(dir / "quorb.CFG"), 52u);
  std::ifstream in(dir / "quorb.RECENT");
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, (dir / "cube.vox").string());
  EXPECT_EQ(second, (dir / "box.vox").string());
  EXPECT_FALSE(std::getline(in, third));
  InChildProcess(dir, [] {
    Session session(WithReader());
    ASSERT_TRUE(session.waitForFirstFrame());
    session.syncWindowThread();
    const auto texts = FileMenuTexts(session);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[2], "~1 " + Whole("cube.vox"));
    EXPECT_EQ(texts[3], "~2 " + Whole("box.vox"));
    EXPECT_EQ(texts.size(), 6u);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

}  // namespace
