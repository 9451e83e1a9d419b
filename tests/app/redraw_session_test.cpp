// The redraw protocol as the drawing thread serves it for the program's windows.
#include <gtest/gtest.h>

#include <mutex>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "tests/app/session_fixture.h"

namespace {

void MoveFrame(Session& session, LONG dx, LONG dy, LONG dcx, LONG dcy) {
  SWP now;
  ASSERT_TRUE(WinQueryWindowPos(session.frame(), &now));
  session.host().placeWindow(session.frame(),
                             RECTL{now.x + dx, now.y + dy, now.x + dx + now.cx + dcx,
                                   now.y + dy + now.cy + dcy});
  session.syncWindowThread();
}

TEST(RedrawSession, TheFirstFrameIsFollowedByAFullRedrawWithNewShadeTables) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const DrawingRecord record = ReadDrawingRecord();
    ASSERT_GE(record.passes, 2u);
    EXPECT_EQ(record.lastPassFlags, RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
    EXPECT_FALSE(record.lastPassQuarter);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(RedrawSession, PaintAloneReblitsWithoutAPassAndKeepsTheRenderTime) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    WinSetDlgItemText(StatusLineWindow, 603, "marker");
    const DrawingRecord before = ReadDrawingRecord();
    WinInvalidateRegion(session.renderWindow(), nullptr, 0);
    session.syncWindowThread();
    ASSERT_TRUE(WaitFor([&] { return ReadDrawingRecord().reblits > before.reblits; }));
    ASSERT_TRUE(WaitFor(DrawingIsIdle));
    EXPECT_EQ(ReadDrawingRecord().passes, before.passes);
    EXPECT_EQ(session.field(2), "marker");
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(RedrawSession, MovingRendersNothingAndResizingRendersAFullPass) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const uint64_t passes = ReadDrawingRecord().passes;
    MoveFrame(session, 30, -20, 0, 0);
    ASSERT_TRUE(WaitFor(DrawingIsIdle));
    EXPECT_EQ(ReadDrawingRecord().passes, passes);

    MoveFrame(session, 0, 0, 50, 40);
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    const DrawingRecord record = ReadDrawingRecord();
    EXPECT_TRUE(record.lastPassFlags & RF_RENDER);
    EXPECT_FALSE(record.lastPassQuarter);
    RECTL rect;
    ASSERT_TRUE(WinQueryWindowRect(session.renderWindow(), &rect));
    const RECTL drawn = LastDrawnWindowRect();
    EXPECT_EQ(rect.xRight - rect.xLeft, drawn.xRight - drawn.xLeft);
    EXPECT_EQ(rect.yTop - rect.yBottom, drawn.yTop - drawn.yBottom);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(RedrawSession, AViewChangeDrawsTheQuarterLevelThenOneFullDetailPass) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const DrawingRecord before = ReadDrawingRecord();
    const uint64_t passes = before.passes;
    // What a mouse tool does for a movement: a new requested view and 0x07.
    {
      std::lock_guard<std::mutex> guard(ViewLock());
      TheViewState.requestedMatrix =
          MatMultiply(TheViewState.viewMatrix, MatTranslate(Vec3{5.0f, 0.0f, 0.0f}));
    }
    RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE);
    // Counted, not looked at between the passes: on a loaded machine the refinement may
    // come before this thread looks.
    ASSERT_TRUE(session.waitForPassesAbove(passes + 1));
    const DrawingRecord refined = ReadDrawingRecord();
    EXPECT_EQ(refined.passes, passes + 2) << "exactly one refinement follows";
    EXPECT_EQ(refined.quarterPasses, before.quarterPasses + 1)
        << "the first pass of a change is a preview";
    EXPECT_FALSE(refined.lastPassQuarter);
    // The view is adopted already, so the adoption step marks the pass as full detail; no
    // other bit is set, and no shade table is computed again.
    EXPECT_EQ(refined.lastPassFlags, RF_FULL_DETAIL);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(RedrawSession, TwoRequestsBeforeTheThreadWakesAreServedByOneCycle) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const uint64_t passes = ReadDrawingRecord().passes;
    // The drawing thread cannot start a cycle while the view lock is held at its adoption.
    {
      std::lock_guard<std::mutex> guard(ViewLock());
      RedrawFlags.fetch_or(RF_RENDER);
      RequestRedraw(RF_RESHADE | RF_FULL_DETAIL);
    }
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    const DrawingRecord record = ReadDrawingRecord();
    EXPECT_EQ(record.passes, passes + 1);
    EXPECT_EQ(record.lastPassFlags, RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

}  // namespace
