// Requests that meet in one cycle, or a pass cut short: once the drawing side is idle, the
// render window shows the picture that a fresh pass over the same view and light draws.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "app/test_support/picture_readback.h"
#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "render/projection/projection.h"
#include "shell/redraw_requests.h"
#include "tests/app/session_fixture.h"

namespace {

PixelPicture RenderedPicture(HWND window) {
  RECTL rect;
  EXPECT_TRUE(WinQueryWindowRect(window, &rect));
  return ReadRenderedPicture(DrawingRenderer(), rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
}

// What a mouse tool does for a movement: a new requested view, made from the given one.
void RequestView(const Mat4& from, Vec3 shift, uint32_t bits) {
  std::lock_guard<std::mutex> guard(ViewLock());
  TheViewState.requestedMatrix = MatMultiply(from, MatTranslate(shift));
  RequestRedraw(bits);
}

Mat4 View() {
  std::lock_guard<std::mutex> guard(ViewLock());
  return TheViewState.viewMatrix;
}

void ExpectAFreshPassDrawsTheSame(Session& session) {
  ASSERT_TRUE(WaitFor(DrawingIsIdle));
  const PixelPicture still = RenderedPicture(session.renderWindow());
  EXPECT_EQ(CompareWindowWithPicture(DrawingRenderer(), session.renderWindow()).count, 0)
      << "the window shows other than the picture";
  EXPECT_FALSE(ReadDrawingRecord().lastPassQuarter) << "the preview was left standing";
  const uint64_t passes = ReadDrawingRecord().passes;
  RequestRedraw(RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
  ASSERT_TRUE(session.waitForPassesAbove(passes));
  const PictureDifference difference = ComparePictureWith(DrawingRenderer(), still);
  EXPECT_EQ(difference.count, 0) << "the first at (" << difference.x << ", " << difference.y
                                 << "): " << std::hex << difference.actual << " after, "
                                 << difference.expected << " before";
}

struct Meeting {
  const char* name;
  void (*act)(Session& session);
};

// The drawing thread cannot take its requests while the view lock is held at its adoption.
const Meeting Meetings[] = {
    {"AViewChangeAndALightChangeInOneCycle",
     [](Session&) {
       std::lock_guard<std::mutex> guard(ViewLock());
       TheViewState.requestedMatrix =
           MatMultiply(TheViewState.viewMatrix, MatTranslate(Vec3{40.0f, -25.0f, 0.0f}));
       RequestRedraw(RF_REPAINT | RF_RENDER);
       SetLightDirection(0.6f, 0.0f, 0.8f);
       RequestRedraw(RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER);
     }},
    {"ANewBackgroundAndALightChangeInOneCycle",
     [](Session&) {
       std::lock_guard<std::mutex> guard(ViewLock());
       StoreBackgroundColour(0x2040A0);
       RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE);
       SetLightDirection(0.0f, 0.6f, 0.8f);
       RequestRedraw(RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER);
     }},
    {"ALightChangeRightAfterAPreview",
     [](Session&) {
       const uint64_t passes = ReadDrawingRecord().passes;
       RequestView(View(), Vec3{30.0f, 10.0f, 0.0f}, RF_REPAINT | RF_RENDER);
       ASSERT_TRUE(WaitFor([&] { return ReadDrawingRecord().passes > passes; }));
       SetLightDirection(-0.6f, 0.0f, 0.8f);
       RequestRedraw(RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER);
     }},
    {"APanFromAViewThatACommandTurnedSince",
     [](Session& session) {
       // The pan tool started on this view; the menu's Iso turns it; the next movement pans
       // from the tool's start again.
       const Mat4 start = View();
       WinPostMsg(TheProgram.mainClient, WM_COMMAND, 317, CMDSRC_MENU);
       session.syncWindowThread();
       ASSERT_TRUE(WaitFor(DrawingIsIdle));
       RequestView(start, Vec3{15.0f, 0.0f, 0.0f}, RF_REPAINT | RF_RENDER);
     }},
};

void PrintTo(const Meeting& meeting, std::ostream* out) { *out << meeting.name; }

class FreshPass : public testing::TestWithParam<Meeting> {};

TEST_P(FreshPass, DrawsWhatTheIdleWindowShows) {
  const Meeting meeting = GetParam();
  InChildProcess(TestDirectory(), [meeting] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    meeting.act(session);
    ExpectAFreshPassDrawsTheSame(session);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Requests, FreshPass, testing::ValuesIn(Meetings),
                         [](const testing::TestParamInfo<Meeting>& info) {
                           return std::string(info.param.name);
                         });

std::atomic<bool> PaintMidPass{false};

// A bare paint request arriving at plane 20 of an object, once.
void PaintAtPlaneTwenty(const VoxelObject&, int32_t plane) {
  if (plane == 20 && PaintMidPass.exchange(false)) RequestRedraw(RF_REPAINT);
}

TEST(FreshPassAfterACut, APassCutShortByABarePaintIsDrawnAgain) {
  InChildProcess(TestDirectory(), [] {
    // Set before the drawing thread exists; armed later.
    SetDrawingRequestProbe(PaintAtPlaneTwenty);
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    PaintMidPass.store(true);
    RequestView(View(), Vec3{-35.0f, 20.0f, 0.0f},
                RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
    ASSERT_TRUE(WaitFor([] { return !PaintMidPass.load(); })) << "the pass did not reach plane 20";
    ExpectAFreshPassDrawsTheSame(session);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(IdleDrawingSide, ASizeChangeWithoutAPaintIsDrawnBeforeTheSideCountsAsIdle) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    // Frames too low for any row of the render window: its width changes, nothing is painted.
    for (LONG width : {400, 904}) {
      session.host().placeWindow(session.frame(), RECTL{100, 100, 100 + width, 117});
      session.syncWindowThread();
      ASSERT_TRUE(WaitFor(DrawingIsIdle));
      RECTL rect;
      ASSERT_TRUE(WinQueryWindowRect(session.renderWindow(), &rect));
      EXPECT_EQ(rect.yTop - rect.yBottom, 0);
      const RECTL drawn = LastDrawnWindowRect();
      EXPECT_EQ(drawn.xRight - drawn.xLeft, rect.xRight - rect.xLeft);
    }
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

}  // namespace
