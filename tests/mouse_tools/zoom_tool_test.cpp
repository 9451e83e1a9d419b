// The zoom tool played through the render window: the factor at the reference distance, at
// twice it and on the centre, a window too small to zoom, and a resize during a drag.
#include <gtest/gtest.h>

#include <string>

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/tool_stack.h"
#include "mouse_tools/zoom_tool.h"

namespace {

// The window centre is (200, 150) and the reference distance (200 + 150) / 5 = 70; the pivot
// lies off the centre, on the window point (150, 100).
const Vec3 Pivot{10, 20, 30};
const Vec3 PivotPoint{150, 100, 0};

class ZoomToolTest : public ToolSession {
 protected:
  void SetUp() override {
    ToolSession::SetUp();
    UseView(Pivot, 50.0f, MatTranslate(VecSub(PivotPoint, Pivot)));
  }

  void startAt(LONG x, LONG y) {
    pointerTo(x, y);
    chooseTool(MenuZoom);
    ASSERT_EQ(TheToolStack.activeHeader.kind, ZoomToolKind);
  }
};

TEST_F(ZoomToolTest, ThePointersDistanceFromTheCentreOverTheReferenceIsTheFactor) {
  startAt(230, 150);
  const struct {
    POINTL pointer;
    const char* status;
    float factor;
  } moves[] = {
      {{270, 150}, "Zoom 1.00", 1.0f},  // on the reference circle
      {{200, 220}, "Zoom 1.00", 1.0f},  // on it in another direction
      {{340, 150}, "Zoom 2.00", 2.0f},  // twice the reference distance
      {{235, 150}, "Zoom 0.50", 0.5f},
      {{200, 150}, "Zoom 0.00", 0.0f},  // on the centre: the picture collapses onto the pivot
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.status);
    pointerTo(move.pointer.x, move.pointer.y);
    EXPECT_EQ(statusText(), move.status);
    EXPECT_EQ(RedrawFlags.exchange(0), RF_REPAINT | RF_RENDER);
    // Scaled in all three window axes about the pivot's window point, which stays put.
    ExpectTransformedAbout(TheViewState.requestedMatrix, TheViewState.toolStartMatrix, PivotPoint,
                           MatScale(Vec3{move.factor, move.factor, move.factor}));
  }
}

TEST_F(ZoomToolTest, AWindowWithAReferenceDistanceOfOnePixelOrLessNeverZooms) {
  // (2 + 2) / 5 = 0 in a 4 x 4 window, (4 + 2) / 5 = 1 in an 8 x 4 one.
  for (const SIZEL size : {SIZEL{4, 4}, SIZEL{8, 4}}) {
    SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
    resize(size.cx, size.cy);
    SetStatusText(nullptr, "12:00:00", 0);  // the clock's time
    startAt(3, 3);
    pointerTo(0, 1);
    EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, TheViewState.toolStartMatrix));
    EXPECT_EQ(statusText(), "12:00:00");
    EXPECT_EQ(RedrawFlags.load(), RF_REPAINT | RF_RENDER);
    frame();
    click();
    EXPECT_EQ(TheToolStack.count, 0);
  }
}

TEST_F(ZoomToolTest, AResizeDuringTheDragKeepsTheCentreAndReferenceOfTheStart) {
  startAt(260, 150);
  resize(300, 200);  // a centre of (150, 100) and a reference distance of 50 now
  pointerTo(270, 150);
  EXPECT_EQ(statusText(), "Zoom 1.00");
  pointerTo(200, 10);
  EXPECT_EQ(statusText(), "Zoom 2.00");
}

TEST_F(ZoomToolTest, TheEndingClickClearsTheStatusAndKeepsTheZoomedView) {
  startAt(230, 150);
  pointerTo(340, 150);
  const Mat4 zoomed = TheViewState.requestedMatrix;
  frame();
  RedrawFlags.store(0);
  click();
  EXPECT_EQ(statusText(), "");
  EXPECT_EQ(TheToolStack.count, 0);
  EXPECT_EQ(RedrawFlags.load(), RF_REPAINT | RF_RENDER);
  EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, zoomed));
}

}  // namespace
