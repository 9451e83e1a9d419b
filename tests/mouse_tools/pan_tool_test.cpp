// The pan tool played through the render window: the picture follows the pointer pixel for
// pixel, and back on the start point the view is the start view again, exactly.
#include <gtest/gtest.h>

#include "geom/matrix.h"
#include "geom/view_composition.h"
#include "geom/view_state.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/pan_tool.h"
#include "mouse_tools/tool_stack.h"

namespace {

class PanToolTest : public ToolSession {};

TEST_F(PanToolTest, ThePictureFollowsThePointerAndComesBackExactlyOnTheStart) {
  // A turned and zoomed view, so that its elements are not round numbers.
  const Mat4 view = MatMultiply(
      MatMultiply(MatRotateX(0.3), MatRotateZ(-1.1)),
      MatMultiply(MatScale(Vec3{1.7f, 1.7f, 1.7f}), MatTranslate(Vec3{123.25f, 87.5f, -3.0f})));
  UseView(Vec3{10, 20, 30}, 50.0f, view);
  SetStatusText(nullptr, "12:00:00", 0);
  pointerTo(100, 100);
  chooseTool(MenuPan);
  ASSERT_EQ(TheToolStack.activeHeader.kind, PanToolKind);
  const Vec3 before = PivotImage(view);
  for (const POINTL pointer : {POINTL{130, 80}, POINTL{0, 299}, POINTL{399, 0}}) {
    SCOPED_TRACE(testing::Message() << "pointer at (" << pointer.x << ", " << pointer.y << ")");
    pointerTo(pointer.x, pointer.y);
    EXPECT_EQ(RedrawFlags.exchange(0), RF_REPAINT | RF_RENDER);
    const Vec3 after = PivotImage(TheViewState.requestedMatrix);
    EXPECT_NEAR(after.x - before.x, pointer.x - 100, 1e-4);
    EXPECT_NEAR(after.y - before.y, pointer.y - 100, 1e-4);
    EXPECT_EQ(after.z, before.z);
    EXPECT_DOUBLE_EQ(ViewZoom(TheViewState.requestedMatrix), ViewZoom(view));
  }
  pointerTo(100, 100);
  EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, view));
  EXPECT_EQ(statusText(), "12:00:00");  // the pan tool leaves the status line alone
}

}  // namespace
