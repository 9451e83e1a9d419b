// Window points from floating-point positions: truncation toward zero, and a clear answer for
// positions no window coordinate can hold, so that a view far off the window starts and draws
// its tools like any other.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/rotate_tool.h"
#include "mouse_tools/tool_geometry.h"
#include "mouse_tools/tool_stack.h"

namespace {

TEST(TruncateToInt32, TruncatesTowardZeroAndSaturatesOutsideTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {200.99, 200},      {-200.99, -200},    {0.5, 0},          {-0.5, 0},
      {2147483646.9, 2147483646},             {-2147483648.9, INT32_MIN},
      {3e9, INT32_MAX},   {-3e9, INT32_MIN},  {1e300, INT32_MAX}, {inf, INT32_MAX},
      {-inf, INT32_MIN},  {nan, 0},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(TruncateToInt32(each.value), each.expected) << "for " << each.value;
  }
}

class FarViewTest : public ToolSession {};

TEST_F(FarViewTest, ToolsOnAViewThatPutsThePivotFarOffTheWindowStartDrawAndEnd) {
  for (ULONG menuId : {MenuRotate, MenuPan}) {
    SCOPED_TRACE(testing::Message() << "menu item " << menuId);
    UseView(Vec3{10, 20, 30}, 50.0f, MatTranslate(Vec3{4e12f, -4e12f, 0}));
    pointerTo(150, 120);
    chooseTool(menuId);
    pointerTo(170, 110);
    frame();
    if (menuId == MenuRotate) {
      const auto* tool = dynamic_cast<const RotateTool*>(ActiveTool(TheToolStack));
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(tool->anchor.x, INT32_MAX);
      EXPECT_EQ(tool->anchor.y, INT32_MIN);
    }
    EXPECT_EQ(ActiveTool(TheToolStack)->drawCount, 1);
    click();
    EXPECT_EQ(TheToolStack.count, 0);
  }
}

}  // namespace
