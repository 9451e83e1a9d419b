#include "render/pass/render_pass.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/normal_directions.h"
#include "platform/gpi/gpi.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/frame/frame_buffer.h"
#include "render/frame/frame_tiles.h"
#include "render/pass/banded_pass.h"
#include "render/pass/pass_presentation.h"
#include "render/pass/pass_workers.h"
#include "render/vector_way.h"
#include "scene/scene_list.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "tests/render/render_fixture.h"

namespace {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

constexpr uint32_t kBackground = 0x807060;
constexpr int32_t kColour = 0x1020FF;
// kColour facing the viewer under the light (0, 0, 1) in scene slot 0: the highlight adds 0.6,
// so the channels are 16 x 1.6 = 25.6, 32 x 1.6 = 51.2 and 255 x 1.6 (clamped).
constexpr uint32_t kLitColour = 0x1A33FF;

// The voxels of the hand-built object, all on plane 0 and facing the viewer.
const std::pair<int16_t, int16_t> kVoxels[] = {{2, 2}, {3, 2}, {2, 3}, {7, 5}};

class RenderPassTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { BuildDirectionTable(32); }

  void SetUp() override {
    UseStraightLight(kBackground);
    const int16_t facing = static_cast<int16_t>(DirectionIndex(Vec3{0, 0, 1}));
    for (auto [x, y] : kVoxels) object_.AddFull(0, x, y, facing);
  }

  void TearDown() override {
    RedrawFlags.store(0);
    StoreBackgroundColour(kBackground);
  }

  void AddObject() { AddToScene(&view_.scene, &object_.object(), 2); }

  void MoveView(int32_t tx, int32_t ty) {
    view_.viewMatrix = MatTranslate(Vec3{float(tx), float(ty), 0});
  }

  int Pass(HeadlessRenderWindow& window, uint32_t flags) {
    return DirectPass(renderer_, view_, window.Rect(), flags);
  }

  Renderer renderer_;

  // The 2 x 2 splats of the voxels seen from the front at zoom 1, moved by (tx, ty).
  static PixelSet Covered(int32_t tx, int32_t ty) {
    PixelSet pixels;
    for (auto [x, y] : kVoxels) {
      for (int32_t j = 0; j < 2; ++j) {
        for (int32_t i = 0; i < 2; ++i) pixels.insert({x + tx + i, y + ty + j});
      }
    }
    return pixels;
  }

  // Every pixel of the window: the colour where covered, the background elsewhere.
  static void ExpectWindow(const HeadlessRenderWindow& window, const PixelSet& covered,
                           uint32_t colour, uint32_t background) {
    const RECTL rect = window.Rect();
    int wrong = 0;
    for (int32_t y = 0; y < rect.yTop; ++y) {
      for (int32_t x = 0; x < rect.xRight; ++x) {
        const uint32_t expected = covered.count({x, y}) ? colour : background;
        const uint32_t actual = window.Pixel(x, y);
        if (actual != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << actual
                        << ", expected " << expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  ViewState view_{Vec3{0, 0, 0}, Vec3{201, 201, 201}};
  HandBuiltObject object_{40, kColour, 16, 16, 1};
};

TEST_F(RenderPassTest, EmptySceneFillsTheWindowWithTheBackground) {
  // A colour with its high byte set fills with its low three bytes, as the picture shows it.
  for (const uint32_t stored : {kBackground, 0xFF000000u | kBackground}) {
    StoreBackgroundColour(stored);
    HeadlessRenderWindow window(renderer_, 50, 40);
    window.Scribble(0x00FF00);
    EXPECT_EQ(Pass(window, 0x17), 0);
    ExpectWindow(window, {}, 0, kBackground);
  }
}

TEST_F(RenderPassTest, RenderTimeGoesIntoTheThirdStatusFieldButNotForAnEmptyScene) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  // A stand-in status line with the third field (item 603) alone.
  HWND status = WinCreateWindow(HWND_DESKTOP, "QuorbRenderTest", "", 0, 0, 0, 300, 20, nullptr,
                                HWND_TOP, 600, nullptr, nullptr);
  HWND field = WinCreateWindow(status, "QuorbRenderTest", "untouched", 0, 176, 0, 80, 16, nullptr,
                               HWND_TOP, 603, nullptr, nullptr);
  StatusLineWindow = status;
  auto fieldText = [&] {
    char text[32];
    WinQueryWindowText(field, sizeof text, text);
    return std::string(text);
  };
  Pass(window, 0x17);
  EXPECT_EQ(fieldText(), "untouched");
  AddObject();
  Pass(window, 0x17);
  EXPECT_THAT(fieldText(), testing::MatchesRegex("[0-9]+\\.[0-9][0-9][0-9]"));
  StatusLineWindow = nullptr;
  WinDestroyWindow(status);
}

TEST_F(RenderPassTest, EveryPassShowsExactlyTheVoxelsOnTheBackground) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  AddObject();
  // Moves across the window and over its edges, back and forth, so that every pass has to
  // clear, convert and copy what the one before left behind.
  const std::pair<int32_t, int32_t> moves[] = {{10, 10}, {11, 10},   {30, 20}, {-3, -3}, {52, 44},
                                               {57, 47}, {200, 200}, {0, 0},   {25, 25}, {25, 25}};
  for (auto [tx, ty] : moves) {
    SCOPED_TRACE(testing::Message() << "view moved by (" << tx << ", " << ty << ")");
    MoveView(tx, ty);
    ASSERT_EQ(Pass(window, 0x17), 0);
    ExpectWindow(window, Covered(tx, ty), kLitColour, kBackground);
  }
}

// Every thread count shows exactly the voxels, on windows of few tile rows (more threads than
// chunks of rows) and of many, while the passes move the object over the window and the rows'
// learnt times move the chunks; with the conversion shared by the helpers, and with the helpers
// leaving it to the drawing thread (a conversion too short to share).
TEST_F(RenderPassTest, EveryThreadCountShowsExactlyTheVoxels) {
  constexpr int16_t Side = 48;
  HandBuiltObject tall{41, kColour, Side, Side, 1};
  const int16_t facing = static_cast<int16_t>(DirectionIndex(Vec3{0, 0, 1}));
  std::vector<std::pair<int16_t, int16_t>> voxels;
  for (int16_t y = 0; y < Side; ++y) {
    const int16_t x = static_cast<int16_t>(y * 7 % Side);
    tall.AddFull(0, x, y, facing);
    voxels.push_back({x, y});
  }
  AddToScene(&view_.scene, &tall.object(), 2);
  const int threadsBefore = RenderThreads();
  // Every pass shared, however little its work: 0 shares the conversion too, a least work far
  // below these passes' leaves their short conversions to the drawing thread.
  for (double leastChunkWork : {0.0, 1e-12}) {
    SetLeastChunkWork(leastChunkWork);
    const std::pair<int32_t, int32_t> windows[] = {{20, 10}, {60, 50}, {200, 180}};
    const std::pair<int32_t, int32_t> moves[] = {{0, 0}, {5, -20}, {-3, 30}, {2, 1}, {140, 120}};
    for (int threads : {1, 2, 4, 7, MaxRenderThreads}) {
      SetRenderThreads(threads);
      for (auto [width, height] : windows) {
        HeadlessRenderWindow window(renderer_, width, height);
        for (auto [tx, ty] : moves) {
          SCOPED_TRACE(testing::Message()
                       << threads << " threads, " << width << " x " << height << ", moved by ("
                       << tx << ", " << ty << "), least chunk work " << leastChunkWork);
          MoveView(tx, ty);
          ASSERT_EQ(Pass(window, 0x17), 0);
          PixelSet covered;
          for (auto [x, y] : voxels) {
            for (int32_t j = 0; j < 2; ++j) {
              for (int32_t i = 0; i < 2; ++i) covered.insert({x + tx + i, y + ty + j});
            }
          }
          ExpectWindow(window, covered, kLitColour, kBackground);
        }
      }
    }
  }
  SetRenderThreads(threadsBefore);
  SetLeastChunkWork(DefaultLeastChunkSeconds);
}

TEST_F(RenderPassTest, NewBackgroundShowsOnEveryUncoveredPixel) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  AddObject();
  MoveView(10, 10);
  Pass(window, 0x17);
  StoreBackgroundColour(0x203040);
  Pass(window, 0x03);
  ExpectWindow(window, Covered(10, 10), kLitColour, 0x203040);
}

TEST_F(RenderPassTest, ReshadeWithKeptBufferChangesColoursButNotCoverage) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  AddObject();
  MoveView(10, 10);
  Pass(window, 0x17);
  // The kept buffer is not projected again: the moved view must not show.
  MoveView(30, 5);
  SetLightDirection(0, 0.6f, 0.8f);
  EXPECT_EQ(Pass(window, 0x26), 0);
  // dot 0.8 plus the highlight 0.6 x 0.8^4: 1.04576, so 16.7 -> 17, 33.5 -> 33, 255.
  ExpectWindow(window, Covered(10, 10), 0x1121FF, kBackground);
}

TEST_F(RenderPassTest, PassWithoutReshadeKeepsTheTables) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  AddObject();
  MoveView(10, 10);
  Pass(window, 0x17);
  SetLightDirection(0, 0.6f, 0.8f);
  MoveView(20, 12);
  Pass(window, 0x03);
  ExpectWindow(window, Covered(20, 12), kLitColour, kBackground);
}

TEST_F(RenderPassTest, RequestPendingAtTheFirstObjectLeavesThePreviousPicture) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  AddObject();
  MoveView(10, 10);
  Pass(window, 0x17);
  MoveView(30, 20);
  RedrawFlags.store(RF_REPAINT);
  EXPECT_EQ(Pass(window, 0x17), 1);
  ExpectWindow(window, Covered(10, 10), kLitColour, kBackground);
  RedrawFlags.store(0);
  EXPECT_EQ(Pass(window, 0x17), 0);
  ExpectWindow(window, Covered(30, 20), kLitColour, kBackground);
}

TEST_F(RenderPassTest, WindowGrownWithinTheSameBufferIsFilledCompletely) {
  HeadlessRenderWindow window(renderer_, 100, 100);  // buffer 128 x 128 before and after
  AddObject();
  MoveView(90, 10);
  Pass(window, 0x17);
  window.Resize(110, 105);
  Pass(window, 0x17);
  ExpectWindow(window, Covered(90, 10), kLitColour, kBackground);
}

TEST_F(RenderPassTest, KeptBufferOfAnotherSizeIsRebuilt) {
  HeadlessRenderWindow window(renderer_, 100, 100);
  AddObject();
  MoveView(40, 40);
  Pass(window, 0x17);
  window.Resize(200, 150);  // buffer 224 x 160: the old one would leave columns bare
  MoveView(150, 120);
  EXPECT_EQ(Pass(window, 0x26), 0);
  ExpectWindow(window, Covered(150, 120), kLitColour, kBackground);
}

// Shrunk, then grown back within the largest size: the buffers keep their blocks, and the
// picture there is the new view's alone, with no pixel of the one drawn at that size before.
TEST_F(RenderPassTest, WindowShrunkAndGrownAgainKeepsItsBlocksAndShowsOnlyTheNewPicture) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  AddObject();
  MoveView(250, 150);
  Pass(window, 0x17);
  const FramePixel* frame = renderer_.frame.pixels;
  const uint8_t* picture = renderer_.surface.bits;
  for (const bool abandoned : {true, false}) {
    SCOPED_TRACE(abandoned ? "pass at the smaller size given up"
                           : "pass at the smaller size drawn");
    window.Resize(100, 80);
    MoveView(10, 10);
    if (abandoned) RedrawFlags.store(RF_REPAINT);
    EXPECT_EQ(Pass(window, 0x17), abandoned ? 1 : 0);
    RedrawFlags.store(0);
    window.Resize(300, 200);
    MoveView(abandoned ? 40 : 200, 30);
    EXPECT_EQ(Pass(window, 0x17), 0);
    ExpectWindow(window, Covered(abandoned ? 40 : 200, 30), kLitColour, kBackground);
    EXPECT_EQ(renderer_.frame.pixels, frame);
    EXPECT_EQ(renderer_.surface.bits, picture);
  }
}

// A kept picture block of another size holds no picture, not even once the size is back to
// that of the last picture converted: the conversion must write it whole again.
TEST_F(RenderPassTest, KeptPictureBlockHoldsNoPictureAfterASizeChange) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  AddObject();
  Pass(window, 0x17);
  ASSERT_TRUE(PictureIsConverted(renderer_));
  const uint8_t* picture = renderer_.surface.bits;
  for (const auto& [width, height] : {std::pair{100, 80}, std::pair{300, 200}}) {
    SizeDisplaySurface(renderer_, RECTL{0, 0, width, height});
    EXPECT_EQ(renderer_.surface.bits, picture) << width << " x " << height;
    EXPECT_FALSE(PictureIsConverted(renderer_)) << width << " x " << height;
  }
}

TEST_F(RenderPassTest, OverdrawnWindowIsCopiedWhole) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  AddObject();
  MoveView(10, 10);
  Pass(window, 0x17);
  // The picture again, as the repaint-only cycle shows it.
  window.Scribble(0x00FF00);
  PresentImage(renderer_, renderer_.surface.windowPS);
  ExpectWindow(window, Covered(10, 10), kLitColour, kBackground);
  // Feedback drawn over the picture, noted: the next pass replaces all of it.
  window.Scribble(0x00FF00);
  NoteWindowOverdrawn();
  MoveView(12, 10);
  Pass(window, 0x17);
  ExpectWindow(window, Covered(12, 10), kLitColour, kBackground);
}

// Exclusive-or lines in green on the window, as the tools draw their feedback; returns the
// pixels they changed (each line drawn once, on a window of zeros).
PixelSet DrawFeedback(HWND window, const std::vector<std::pair<POINTL, POINTL>>& lines) {
  auto blank = std::make_shared<PixelSurface>(400, 300);
  HPS mask = GpiCreateSurfacePS(blank);
  HPS ps = WinGetPS(window);
  for (HPS target : {mask, ps}) {
    GpiCreateLogColorTable(target, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetMix(target, FM_XOR);
    GpiSetColor(target, 0x00FF00);
    for (const auto& [from, to] : lines) {
      GpiMove(target, &from);
      GpiLine(target, &to);
    }
  }
  WinReleasePS(ps);
  GpiDestroyPS(mask);
  PixelSet drawn;
  std::lock_guard<std::mutex> guard(blank->mutex());
  for (int32_t y = 0; y < blank->height(); ++y)
    for (int32_t x = 0; x < blank->width(); ++x)
      if (blank->pixel(x, y) != 0) drawn.insert({x, y});
  return drawn;
}

// The presentation with the picture kept beside the window, and with the window's surface as
// its only copy (windowOnly: the part under feedback and a repaint converted again from the
// frame buffer, and no bitmap made at all).
class PresentationTest : public RenderPassTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    RenderPassTest::SetUp();
    renderer_.surface.windowOnly = GetParam();
  }
  // The whole window's pixels, row 0 at the bottom.
  static std::vector<uint32_t> WindowPixels(const HeadlessRenderWindow& window) {
    std::vector<uint32_t> pixels;
    const RECTL rect = window.Rect();
    for (int32_t y = 0; y < rect.yTop; ++y)
      for (int32_t x = 0; x < rect.xRight; ++x) pixels.push_back(window.Pixel(x, y));
    return pixels;
  }
  void ExpectNoBitmapWhereWindowOnly() {
    if (GetParam()) {
      EXPECT_EQ(renderer_.surface.bits, nullptr) << "a picture was made";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Copies, PresentationTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WindowOnly" : "PictureKept");
                         });

// One line over the object and one over background that no frame changes.
const std::vector<std::pair<POINTL, POINTL>> kFeedbackLines = {{{5, 30}, {30, 5}},
                                                              {{200, 150}, {290, 190}}};

// The repaint-only cycle's presentation takes away feedback drawn over part of the window (also
// far from anything a pass changed) or over all of it, and feedback drawn again lies over the
// picture.
TEST_P(PresentationTest, RepaintShowsTheLastPictureWhereFeedbackOrAFillLay) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  AddObject();
  MoveView(10, 10);
  ASSERT_EQ(Pass(window, 0x17), 0);
  MoveView(12, 10);  // a second pass converts only what changed
  ASSERT_EQ(Pass(window, 0x17), 0);
  for (const bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "window filled" : "feedback over a part");
    PixelSet feedback;
    if (whole) {
      window.Scribble(0x00FF00);
      NoteWindowOverdrawn();
    } else {
      feedback = DrawFeedback(window.window(), kFeedbackLines);
      ASSERT_GT(feedback.size(), 100u);
      NoteWindowOverdrawn(RECTL{4, 4, 292, 192});
    }
    ASSERT_TRUE(PresentLastPicture(renderer_));
    ExpectWindow(window, Covered(12, 10), kLitColour, kBackground);
    EXPECT_TRUE(WindowShowsPicture());
    if (whole) continue;
    DrawFeedback(window.window(), kFeedbackLines);
    const PixelSet covered = Covered(12, 10);
    int wrong = 0;
    for (const auto& [x, y] : feedback) {
      const uint32_t frame = covered.count({x, y}) ? kLitColour : kBackground;
      if (window.Pixel(x, y) != (frame ^ 0x00FF00u)) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "feedback pixels not over the picture";
    ASSERT_TRUE(PresentLastPicture(renderer_));
  }
  ExpectNoBitmapWhereWindowOnly();
}

// A pass given up part-way has changed the frame buffer under the window's picture: the picture
// kept beside the window is shown again; with the window as the only copy nothing is touched
// (the window keeps the last picture and its feedback) and the next pass shows the new frame.
TEST_P(PresentationTest, RepaintAfterAGivenUpPassLeavesTheLastPictureOrWaitsForAPass) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  AddObject();
  MoveView(10, 10);
  ASSERT_EQ(Pass(window, 0x17), 0);
  DrawFeedback(window.window(), kFeedbackLines);
  NoteWindowOverdrawn(RECTL{4, 4, 292, 192});
  const std::vector<uint32_t> underFeedback = WindowPixels(window);
  MoveView(40, 30);
  RedrawFlags.store(RF_REPAINT);
  ASSERT_EQ(Pass(window, 0x17), 1);
  RedrawFlags.store(0);
  EXPECT_EQ(WindowPixels(window), underFeedback) << "a given-up pass showed something";
  if (GetParam()) {
    EXPECT_FALSE(PresentLastPicture(renderer_));
    EXPECT_EQ(WindowPixels(window), underFeedback);
  } else {
    EXPECT_TRUE(PresentLastPicture(renderer_));
    ExpectWindow(window, Covered(10, 10), kLitColour, kBackground);
  }
  ASSERT_EQ(Pass(window, 0x17), 0);
  ExpectWindow(window, Covered(40, 30), kLitColour, kBackground);
  EXPECT_TRUE(PresentLastPicture(renderer_));
  ExpectWindow(window, Covered(40, 30), kLitColour, kBackground);
  ExpectNoBitmapWhereWindowOnly();
}

// After a resize: a pass given up leaves the last picture's lower-left part in the window,
// and a repaint cannot come from buffers of the new size; a pass drawn at the new size is then
// repainted at that size, feedback taken away.
TEST_P(PresentationTest, RepaintAfterAResizeShowsThePictureOfTheNewSize) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  AddObject();
  MoveView(5, 5);
  ASSERT_EQ(Pass(window, 0x17), 0);
  window.Resize(20, 20);
  RedrawFlags.store(RF_REPAINT);
  ASSERT_EQ(Pass(window, 0x17), 1);
  RedrawFlags.store(0);
  ExpectWindow(window, Covered(5, 5), kLitColour, kBackground);
  if (GetParam()) {
    EXPECT_FALSE(PresentLastPicture(renderer_));
  }
  for (const auto& [width, height] : {std::pair{260, 180}, std::pair{300, 200}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    window.Resize(width, height);
    MoveView(width - 60, 20);
    ASSERT_EQ(Pass(window, 0x17), 0);
    ExpectWindow(window, Covered(width - 60, 20), kLitColour, kBackground);
    DrawFeedback(window.window(), kFeedbackLines);
    NoteWindowOverdrawn(RECTL{4, 4, 292, 192});
    ASSERT_TRUE(PresentLastPicture(renderer_));
    ExpectWindow(window, Covered(width - 60, 20), kLitColour, kBackground);
  }
  ExpectNoBitmapWhereWindowOnly();
}

// A frame under feedback that covers part of the window goes straight into the window: the
// window then shows the new frame alone, also where the feedback lay far from anything that
// changed, and feedback drawn again lies over the new frame.
TEST_P(PresentationTest, FrameUnderFeedbackShowsTheNewFrameWithTheFeedbackDrawnAgainOverIt) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  AddObject();
  MoveView(10, 10);
  Pass(window, 0x17);
  // One line over the object and one over background that no frame changes.
  const std::vector<std::pair<POINTL, POINTL>> lines = {{{5, 30}, {30, 5}}, {{200, 150}, {290, 190}}};
  for (const int32_t tx : {12, 15}) {
    SCOPED_TRACE(tx);
    const PixelSet feedback = DrawFeedback(window.window(), lines);
    ASSERT_GT(feedback.size(), 100u);
    NoteWindowOverdrawn(RECTL{4, 4, 292, 192});
    RECTL overdrawn;
    ASSERT_TRUE(WindowOverdrawnOnlyIn(&overdrawn));
    MoveView(tx, 10);
    ASSERT_EQ(Pass(window, 0x17), 0);
    ExpectWindow(window, Covered(tx, 10), kLitColour, kBackground);
    EXPECT_TRUE(WindowShowsPicture()) << "the feedback's part counts as shown again";

    DrawFeedback(window.window(), lines);
    const PixelSet covered = Covered(tx, 10);
    int wrong = 0;
    for (const auto& [x, y] : feedback) {
      const uint32_t frame = covered.count({x, y}) ? kLitColour : kBackground;
      if (window.Pixel(x, y) != (frame ^ 0x00FF00u) && ++wrong <= 5) {
        ADD_FAILURE() << "feedback pixel (" << x << ", " << y << ") is " << std::hex
                      << window.Pixel(x, y) << ", expected " << (frame ^ 0x00FF00u);
      }
    }
  }
  ExpectNoBitmapWhereWindowOnly();
}

// A pass that builds on the window's last picture tells the host of the tiles whose pixels
// changed and of few others: nothing when the frame is the same; when the object moves, every
// tile of the pixels that the move changed, in rectangles of at most a band's tile rows, each
// tile told lying within the bridged gap of a changed tile of its rectangle's rows.
TEST_P(PresentationTest, StraightPassTellsTheHostOfTheChangedTilesAndTheirNearGaps) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  HeadlessHost& host = DefaultHeadlessHost();
  AddObject();
  MoveView(10, 10);
  ASSERT_EQ(Pass(window, 0x17), 0);
  // The changes wait so that the host takes all of a pass's at once.
  host.deferPixelChanges(true);
  const int64_t before = host.pixelChanges(window.window());
  ASSERT_EQ(Pass(window, 0x17), 0);
  EXPECT_EQ(host.pixelChanges(window.window()), before) << "a frame without a change";
  for (const auto& [from, to] : {std::pair{10, 11}, std::pair{11, 30}, std::pair{30, 200}}) {
    SCOPED_TRACE(testing::Message() << "moved from " << from << " to " << to);
    MoveView(to, 10);
    ASSERT_EQ(Pass(window, 0x17), 0);
    host.deferPixelChanges(false);
    host.deferPixelChanges(true);
    ExpectWindow(window, Covered(to, 10), kLitColour, kBackground);
    const std::optional<HostPixelChanges> taken = host.lastPixelChanges(window.window());
    ASSERT_TRUE(taken.has_value());
    // The tiles (column, row) of the pixels that differ between the two frames.
    std::set<std::pair<int32_t, int32_t>> changed, told;
    const PixelSet was = Covered(from, 10), now = Covered(to, 10);
    for (const PixelSet* one : {&was, &now}) {
      for (const auto& pixel : *one) {
        if (was.count(pixel) != now.count(pixel))
          changed.insert({pixel.first / TileWidth, pixel.second / TileRows});
      }
    }
    for (int i = 0; i < taken->count; ++i) {
      const RECTL& r = taken->rects[i];
      SCOPED_TRACE(testing::Message() << "rectangle " << r.xLeft << " " << r.yBottom << " "
                                      << r.xRight << " " << r.yTop);
      EXPECT_EQ(r.xLeft % TileWidth, 0);
      EXPECT_EQ(r.yBottom % TileRows, 0);
      EXPECT_LE(r.yTop - r.yBottom, ChangeBandTileRows * TileRows);
      for (int32_t x = r.xLeft; x < r.xRight; x += TileWidth) {
        const int32_t column = x / TileWidth;
        bool nearChange = false;
        for (int32_t y = r.yBottom; y < r.yTop; y += TileRows) {
          told.insert({column, y / TileRows});
          for (int32_t c = column - ChangeBridgedTiles; c <= column + ChangeBridgedTiles; ++c)
            nearChange = nearChange || changed.count({c, y / TileRows}) > 0;
        }
        EXPECT_TRUE(nearChange) << "column " << column << " lies far from every change";
      }
    }
    for (const auto& tile : changed) {
      EXPECT_TRUE(told.count(tile)) << "tile " << tile.first << ", " << tile.second
                                    << " changed and was not told";
    }
  }
  host.deferPixelChanges(false);
}

// Marked tiles become, band by band of ChangeBandTileRows tile rows from the area's lowest,
// the runs of columns marked in any of the band's rows, bridging up to ChangeBridgedTiles
// unmarked columns, clipped to the area.
TEST(MarkedTileRectangles, BandsOfRunsBridgingShortGapsClippedToTheArea) {
  static_assert(ChangeBandTileRows == 4 && ChangeBridgedTiles == 4,
                "the cases below are drawn for bands of 4 tile rows and gaps of 4 columns");
  struct Case {
    const char* name;
    std::vector<const char*> rows;  // the top row first
    LONG width, height;             // of the window, in pixels
    RECTL area;
    std::vector<std::vector<LONG>> expected;
  };
  const Case cases[] = {
      {"nothing marked", {"....", "...."}, 64, 16, {0, 0, 64, 16}, {}},
      // A run covers all of its band's rows.
      {"one tile", {"....", "..X."}, 64, 16, {0, 0, 64, 16}, {{32, 0, 48, 16}}},
      // Rows 0 to 3 are one band and row 4 starts the next; the band's runs of any row.
      {"two bands",
       {"X.........", "..........", "...X......", ".........X", "X.........", ".X........"},
       160, 48, {0, 0, 160, 48}, {{0, 0, 64, 32}, {144, 0, 160, 32}, {0, 32, 16, 48}}},
      {"a gap of four bridged, one of five not", {"X....X.....X"}, 192, 8, {0, 0, 192, 8},
       {{0, 0, 96, 8}, {176, 0, 192, 8}}},
      // The window's sides are not whole tiles; marks beyond the area tell nothing.
      {"clipped to a part", {"X..X", "X..X"}, 60, 16, {20, 4, 60, 16}, {{48, 4, 60, 16}}},
      {"clipped to the window", {"XXXX"}, 60, 5, {0, 0, 60, 5}, {{0, 0, 60, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t columns = static_cast<int32_t>(std::strlen(c.rows[0]));
    const int32_t tileRows = static_cast<int32_t>(c.rows.size());
    std::vector<uint8_t> marks(static_cast<size_t>(columns) * tileRows);
    for (int32_t row = 0; row < tileRows; ++row) {
      const char* text = c.rows[tileRows - 1 - row];
      for (int32_t column = 0; column < columns; ++column)
        marks[static_cast<size_t>(row) * columns + column] = text[column] == 'X';
    }
    const ::WindowPixels pixels{nullptr, c.width, c.height, marks.data(), columns};
    std::vector<RECTL> told;
    MarkedTileRectangles(pixels, c.area, &told);
    std::vector<std::vector<LONG>> actual;
    for (const RECTL& r : told) actual.push_back({r.xLeft, r.yBottom, r.xRight, r.yTop});
    EXPECT_EQ(actual, c.expected);
  }
}

TEST_F(RenderPassTest, KeptBufferOfAnObjectWithoutTableShowsItBlack) {
  HeadlessRenderWindow window(renderer_, 60, 50);
  AddObject();
  MoveView(10, 10);
  Pass(window, 0x17);
  // As after a rebuild that gave the object another id: the buffer still holds the old one.
  ShadeTable* table = ObjectShadeTables[40];
  ObjectShadeTables[40] = nullptr;
  EXPECT_EQ(Pass(window, 0x26), 0);
  ObjectShadeTables[40] = table;
  ExpectWindow(window, Covered(10, 10), 0x000000, kBackground);
}

TEST_F(RenderPassTest, RepaintAfterAnAbandonedResizeShowsTheLastPicture) {
  HeadlessRenderWindow window(renderer_, 300, 200);
  AddObject();
  MoveView(5, 5);
  Pass(window, 0x17);
  // The smaller buffers are set up, then the pass gives up: the bitmap keeps the old picture.
  window.Resize(20, 20);
  RedrawFlags.store(RF_REPAINT);
  EXPECT_EQ(Pass(window, 0x17), 1);
  RedrawFlags.store(0);
  window.Scribble(0x00FF00);
  PresentImage(renderer_, renderer_.surface.windowPS);
  ExpectWindow(window, Covered(5, 5), kLitColour, kBackground);
}

TEST_F(RenderPassTest, TallWindowShowsThePictureUpToItsTopRow) {
  AddObject();
  // The voxels' top splat rows end two rows below the window's top edge.
  for (const int32_t height : {1281, 1400, 2160, 8192}) {
    SCOPED_TRACE(testing::Message() << "window 60 x " << height);
    HeadlessRenderWindow window(renderer_, 60, height);
    window.Scribble(0x00FF00);
    MoveView(40, height - 9);
    ASSERT_EQ(Pass(window, 0x17), 0);
    ExpectWindow(window, Covered(40, height - 9), kLitColour, kBackground);
  }
}

TEST(BufferSize, RoundsEachSideUpToAMultipleOf32PlusMargin) {
  struct Case {
    LONG width, height;
    int32_t bufferWidth, bufferHeight;
  };
  const Case cases[] = {
      {0, 0, 32, 32},
      {30, 30, 32, 32},
      {31, 31, 64, 64},
      {640, 480, 672, 512},
      {1920, 1080, 1952, 1088},
      {100, 1246, 128, 1248},
      {100, 1247, 128, 1280},
      {100, 1279, 128, 1280},
      {100, 1280, 128, 1280},
      // Taller windows get their whole rounded height, up to that of the tallest surface.
      {100, 1281, 128, 1312},
      {3840, 2160, 3872, 2176},
      {100, 5000, 128, 5024},
      {100, 8191, 128, 8224},
      {100, 8192, 128, 8224},
      {100, 9000, 128, 8224},
      {100, INT_MAX, 128, 8224},
      {-100, -5, 32, 32},
      {INT_MIN, INT_MIN, 32, 32},
  };
  auto renderer = std::make_unique<Renderer>();
  const BufferSize& size = renderer->size;
  for (const Case& c : cases) {
    SizeDisplaySurface(*renderer, RECTL{0, 0, c.width, c.height});
    EXPECT_EQ(size.width, c.bufferWidth) << c.width << " x " << c.height;
    EXPECT_EQ(size.height, c.bufferHeight) << c.width << " x " << c.height;
    EXPECT_EQ(size.rowOffsets[size.height], size.height * size.width);
  }
  // Only the size counts, not where the rectangle lies.
  SizeDisplaySurface(*renderer, RECTL{-700, 300, -60, 780});
  EXPECT_EQ(size.width, 672);
  EXPECT_EQ(size.height, 512);
}

// Every pixel holds the clear value after a clear, whole (a buffer allocated afresh) or of the
// marked tiles only, in every way. The pixels written lie on a row's first and last pixel and
// on the tiles' edges.
TEST(FrameBufferClear, EveryWayLeavesEveryPixelClear) {
  for (VectorWay way : AllVectorWays) {
    if (!ForceVectorWay(way)) continue;  // a way the machine lacks
    for (bool whole : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << VectorWayName(way) << (whole ? ", whole" : ", tiles"));
      auto renderer = std::make_unique<Renderer>();
      UseFrameBuffer(*renderer, whole ? 40 : 100, 40);
      BufferSize& size = renderer->size;
      FrameBufferState& frame = renderer->frame;
      if (whole) {
        ASSERT_EQ(SetBufferSize(&size, 100, 40), 0);  // 128 x 64, its pixels unknown
        ASSERT_EQ(AllocateFrameBuffer(&frame, size), 0);
      }
      const int32_t right = size.width - 1, top = size.height - 1;
      const std::pair<int32_t, int32_t> written[] = {{0, 0},   {right, 0}, {15, 7},     {16, 8},
                                                     {47, 23}, {80, 40},   {right, top}};
      for (auto [x, y] : written) {
        frame.pixels[size.rowOffsets[y] + x] = FramePixel{5.0f, 0x01000002u};
        if (!whole) MarkTiles(frame.tiles, x, y, x + 1, y + 1);
      }
      ClearFrameBuffer(&frame, size);
      int32_t notClear = 0;
      for (int32_t y = 0; y < size.height; ++y) {
        for (int32_t x = 0; x < size.width; ++x) {
          const FramePixel pixel = frame.pixels[size.rowOffsets[y] + x];
          notClear += std::bit_cast<uint32_t>(pixel.depth) != ClearDepthBits ||
                      pixel.shadeRef != ClearShadeRef;
        }
      }
      EXPECT_EQ(notClear, 0);
    }
  }
  StopForcingVectorWay();
}

// The block is allocated afresh only for a size larger than any it was allocated for, and a
// block that is kept has the pointer and the aligned start of the first.
TEST(FrameBufferAllocation, KeepsItsBlockWhileTheSizeStaysWithinTheLargestSeen) {
  // kept: the block must stay where it is; a size beyond the largest seen may move it or grow
  // it in place, as realloc finds room.
  struct Step {
    LONG width, height;
    bool kept;
  };
  const Step steps[] = {{300, 200, false}, {100, 80, true},  {300, 200, true}, {200, 190, true},
                        {400, 300, false}, {300, 200, true}, {400, 300, true}, {30, 30, true}};
  auto renderer = std::make_unique<Renderer>();
  FrameBufferState& frame = renderer->frame;
  const FramePixel* last = nullptr;
  for (const Step& s : steps) {
    ASSERT_EQ(SetBufferSize(&renderer->size, s.width, s.height), 0);
    ASSERT_EQ(AllocateFrameBuffer(&frame, renderer->size), 0);
    if (s.kept) {
      EXPECT_EQ(frame.pixels, last) << s.width << " x " << s.height;
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(frame.pixels) % FrameBufferAlignment, 0u);
    // Every byte the size needs lies in the block.
    frame.pixels[renderer->size.rowOffsets[renderer->size.height] - 1] = ClearFramePixel();
    last = frame.pixels;
  }
}

// Drawn and marked at one size, the clear begun at another and given up, and the size back
// again: the tile marks were refitted to the other size, so only a whole clear reaches the
// pixels drawn first, although the block was kept all along.
TEST(FrameBufferAllocation, KeptBlockOfAnotherSizeIsClearedWhole) {
  auto renderer = std::make_unique<Renderer>();
  BufferSize& size = renderer->size;
  FrameBufferState& frame = renderer->frame;
  UseFrameBuffer(*renderer, 300, 200);
  const FramePixel drawn{5.0f, 0x01000002u};
  const std::pair<int32_t, int32_t> written[] = {
      {0, 0}, {70, 33}, {size.width - 1, size.height - 1}};
  for (auto [x, y] : written) {
    frame.pixels[size.rowOffsets[y] + x] = drawn;
    MarkTiles(frame.tiles, x, y, x + 1, y + 1);
  }
  const FramePixel* block = frame.pixels;
  ASSERT_EQ(SetBufferSize(&size, 100, 80), 0);
  ASSERT_EQ(AllocateFrameBuffer(&frame, size), 0);
  EXPECT_TRUE(BeginClear(&frame, size));
  ASSERT_EQ(SetBufferSize(&size, 300, 200), 0);
  ASSERT_EQ(AllocateFrameBuffer(&frame, size), 0);
  ASSERT_EQ(frame.pixels, block);
  ClearFrameBuffer(&frame, size);
  for (auto [x, y] : written) {
    const FramePixel pixel = frame.pixels[size.rowOffsets[y] + x];
    EXPECT_EQ(std::bit_cast<uint32_t>(pixel.depth), ClearDepthBits) << x << ", " << y;
    EXPECT_EQ(pixel.shadeRef, ClearShadeRef) << x << ", " << y;
  }
}

TEST(BufferSizeDeathTest, BuffersTooLargeToAddressEndTheProcessWithCodeOne) {
  auto renderer = std::make_unique<Renderer>();
  EXPECT_EXIT(SizeDisplaySurface(*renderer, RECTL{0, 0, INT32_MAX, 1000}),
              testing::ExitedWithCode(1), "");
}

}  // namespace
