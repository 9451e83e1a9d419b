// The desktop manners in the whole program: Esc ends the active mouse tool as its ending click
// does, the wheel zooms about the pivot, and a resized render window keeps the picture where it
// was relative to its centre.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "app/drawing_thread.h"
#include "app/test_support/picture_readback.h"
#include "geom/matrix.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "mouse_tools/tool_stack.h"
#include "platform/win/win.h"
#include "tests/app/session_fixture.h"

namespace {

int32_t ActiveToolKind() {
  std::lock_guard<std::mutex> guard(ViewLock());
  return TheToolStack.activeHeader.kind;
}

SIZEL RenderSize(Session& session) {
  RECTL rect{0, 0, 0, 0};
  EXPECT_TRUE(WinQueryWindowRect(session.renderWindow(), &rect));
  return SIZEL{rect.xRight - rect.xLeft, rect.yTop - rect.yBottom};
}

TEST(MannersSession, EscEndsTheActiveToolAsItsEndingClickDoesMovedOrNot) {
  const struct {
    const char* tool;
    ULONG item;
    bool moved;
  } cases[] = {
      {"rotate", 3001, true}, {"pan", 3002, true},  {"zoom", 3003, true},
      {"light", 3004, true},  {"rotate", 3001, false}, {"zoom", 3003, false},
  };
  InChildProcess(TestDirectory(), [&] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const SIZEL size = RenderSize(session);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.tool) + (c.moved ? " after a move" : " before any move"));
      PointerTo(session, size.cx / 2 + 30, size.cy / 2 + 10);
      ChooseTool(session, c.item);
      ASSERT_NE(ActiveToolKind(), 0);
      if (c.moved) {
        const uint64_t passes = ReadDrawingRecord().passes;
        PointerTo(session, size.cx / 2 + 70, size.cy / 2 + 40);
        ASSERT_TRUE(session.waitForPassesAbove(passes));
        EXPECT_GT(CompareWindowWithPicture(DrawingRenderer(), session.renderWindow()).count, 20)
            << "no feedback shown";
      }
      const Mat4 before = RequestedView();
      session.host().pressKey(nullptr, VK_ESC);
      session.syncWindowThread();
      EXPECT_EQ(ActiveToolKind(), 0);
      ASSERT_TRUE(WaitFor(DrawingIsIdle));
      EXPECT_EQ(session.field(0), "") << "the tool's status text stays";
      EXPECT_EQ(CompareWindowWithPicture(DrawingRenderer(), session.renderWindow()).count, 0)
          << "feedback left behind";
      EXPECT_TRUE(MatEquals(RequestedView(), before)) << "Esc changed the view";
    }
    // With no tool active, Esc starts none (a left click would start the last one).
    session.host().pressKey(nullptr, VK_ESC);
    session.syncWindowThread();
    EXPECT_EQ(ActiveToolKind(), 0);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(MannersSession, TheWheelZoomsAboutThePivotByAQuarterANotchPreviewedThenRefined) {
  const struct {
    int turn;
    double factor;
  } turns[] = {
      {120, 1.25},                      // a notch away from the person enlarges
      {-240, 1 / (1.25 * 1.25)},        // two notches towards them
      {30, std::pow(1.25, 0.25)},       // a touchpad's quarter notch
  };
  InChildProcess(TestDirectory(), [&] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const SIZEL size = RenderSize(session);
    // Over the picture but away from the pivot: the zoom keeps the pivot's point, not the
    // pointer's.
    PointerTo(session, size.cx / 4, size.cy / 3);
    for (const auto& t : turns) {
      SCOPED_TRACE(t.turn);
      const Mat4 before = RequestedView();
      const Vec3 pivot = PivotOn(before);
      const uint64_t passes = ReadDrawingRecord().passes;
      session.host().turnWheel(t.turn);
      session.syncWindowThread();
      ASSERT_TRUE(session.waitForPassesAbove(passes + 1));
      const DrawingRecord drawn = ReadDrawingRecord();
      EXPECT_EQ(drawn.passes, passes + 2) << "a quarter-level preview and one refinement";
      EXPECT_FALSE(drawn.lastPassQuarter);
      const Mat4 after = RequestedView();
      EXPECT_NEAR(ViewZoom(after) / ViewZoom(before), t.factor, 1e-6);
      const Vec3 stays = PivotOn(after);
      EXPECT_NEAR(stays.x, pivot.x, 1e-3);
      EXPECT_NEAR(stays.y, pivot.y, 1e-3);
    }
    EXPECT_EQ(ActiveToolKind(), 0) << "the wheel started a tool";
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

// The window's pixels, row 0 at the bottom; read while the drawing side is idle.
PixelPicture WindowPicture(HWND window) {
  PixelPicture picture;
  std::shared_ptr<PixelSurface> surface = WinQueryWindowSurface(window);
  if (!surface) return picture;
  RECTL rect{0, 0, 0, 0};
  EXPECT_TRUE(WinQueryWindowRect(window, &rect));
  std::lock_guard<std::mutex> guard(surface->mutex());
  picture.width = std::min<int32_t>(rect.xRight, surface->width());
  picture.height = std::min<int32_t>(rect.yTop, surface->height());
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* row = surface->row(y);
    picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
  }
  return picture;
}

TEST(MannersSession, AResizedRenderWindowKeepsThePictureInPlaceAboutItsCentre) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const PixelPicture first = WindowPicture(session.renderWindow());
    ASSERT_GT(first.width, 300);

    // Moved at the same size: nothing changes.
    const Mat4 still = RequestedView();
    SWP placed{};
    ASSERT_TRUE(WinQueryWindowPos(session.frame(), &placed));
    session.host().placeWindow(session.frame(), RECTL{placed.x + 17, placed.y + 9,
                                                      placed.x + 17 + placed.cx,
                                                      placed.y + 9 + placed.cy});
    session.syncWindowThread();
    EXPECT_TRUE(MatEquals(RequestedView(), still));

    // A maximised frame is reported where the host put it: over the whole screen.
    const SIZEL screen = session.host().screenSize();
    const RECTL smaller{placed.x, placed.y, placed.x + placed.cx - 337, placed.y + placed.cy - 281};
    const struct {
      const char* what;
      RECTL rect;
      HostPlacement placement;
    } sizes[] = {
        {"smaller", smaller, HostPlacement::normal},
        {"maximised", {0, 0, screen.cx, screen.cy}, HostPlacement::maximized},
        {"restored", smaller, HostPlacement::normal},
        {"larger than the screen",
         {placed.x, placed.y, placed.x + placed.cx + 401, placed.y + placed.cy + 122},
         HostPlacement::normal},
    };
    for (const auto& s : sizes) {
      SCOPED_TRACE(s.what);
      const SIZEL was = RenderSize(session);
      const Vec3 from = PivotOn(RequestedView());
      const uint64_t passes = ReadDrawingRecord().passes;
      session.host().placeWindow(session.frame(), s.rect, s.placement);
      session.syncWindowThread();
      const SIZEL now = RenderSize(session);
      ASSERT_TRUE(session.waitForPassesAbove(passes));
      ASSERT_FALSE(now.cx == was.cx && now.cy == was.cy) << "the size did not change";
      // The pivot moved with the centre, each rounded down to whole pixels.
      const Vec3 to = PivotOn(RequestedView());
      EXPECT_NEAR(to.x - from.x, now.cx / 2 - was.cx / 2, 1e-3);
      EXPECT_NEAR(to.y - from.y, now.cy / 2 - was.cy / 2, 1e-3);
      EXPECT_FALSE(ReadDrawingRecord().lastPassQuarter);
      // And the picture with it: every pixel is the first frame's, moved by the centre's
      // shift since then (the clock is held, so its hands stand still).
      const PixelPicture picture = WindowPicture(session.renderWindow());
      const LONG dx = now.cx / 2 - first.width / 2;
      const LONG dy = now.cy / 2 - first.height / 2;
      int64_t differing = 0, compared = 0;
      for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
          const int32_t fx = x - dx, fy = y - dy;
          if (fx < 0 || fy < 0 || fx >= first.width || fy >= first.height) continue;
          ++compared;
          if (picture.at(x, y) != first.at(fx, fy)) ++differing;
        }
      }
      // A moved position may round to the neighbouring pixel in the projection here and
      // there; a picture put elsewhere would differ in thousands.
      EXPECT_GT(compared, 100000);
      EXPECT_LE(differing, compared / 10000);
    }
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

}  // namespace
