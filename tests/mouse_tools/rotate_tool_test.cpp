// The rotate tool played through the render window: its two modes, the degenerate movements,
// the radius boundary and a resize during a drag.
#include <gtest/gtest.h>

#include <cmath>

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "shell/redraw_requests.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/rotate_tool.h"
#include "mouse_tools/tool_stack.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float HalfExtent = 50.0f;
// The pivot lands on the window point (200, 150) at depth 0.
const Vec3 Pivot{10, 20, 30};
const Vec3 PivotPoint{200, 150, 0};

class RotateToolTest : public ToolSession {
 protected:
  void SetUp() override {
    ToolSession::SetUp();
    UseView(Pivot, HalfExtent, MatTranslate(VecSub(PivotPoint, Pivot)));
  }

  // Starts a rotate tool at the window point.
  void startAt(LONG x, LONG y) {
    pointerTo(x, y);
    chooseTool(MenuRotate);
    ASSERT_EQ(TheToolStack.activeHeader.kind, RotateToolKind);
  }

  // Moves the pointer and expects the view asked for to turn about the pivot's window point.
  void expectTurn(LONG x, LONG y, const Mat4& rotation) {
    SCOPED_TRACE(testing::Message() << "pointer at (" << x << ", " << y << ")");
    pointerTo(x, y);
    EXPECT_EQ(RedrawFlags.exchange(0), RF_REPAINT | RF_RENDER | RF_RESHADE);
    ExpectTransformedAbout(TheViewState.requestedMatrix, TheViewState.toolStartMatrix, PivotPoint,
                           rotation);
  }

  static Mat4 Degrees(Mat4 (*rotation)(double), double degrees) {
    return rotation(degrees * Pi / 180.0);
  }
};

TEST_F(RotateToolTest, TrackballTurnsFortyFiveDegreesPerHalfExtentAboutTheInScreenAxis) {
  startAt(200, 150);
  EXPECT_EQ(statusText(), "screan X-Y rotation");
  EXPECT_EQ(RedrawFlags.load(), 0u);
  // A movement of halfExtent pixels turns the near side of the picture after the pointer,
  // about the in-screen axis perpendicular to the movement.
  const struct {
    LONG dx, dy;
    Mat4 rotation;
  } moves[] = {
      {50, 0, Degrees(MatRotateY, 45)},
      {-50, 0, Degrees(MatRotateY, -45)},
      {0, 50, Degrees(MatRotateX, -45)},
      {0, -50, Degrees(MatRotateX, 45)},
  };
  for (const auto& move : moves) expectTurn(200 + move.dx, 150 + move.dy, move.rotation);
}

TEST_F(RotateToolTest, ScreenAxisTurnsAboutTheNormalByTheAngleThePointerSweeps) {
  startAt(330, 150);
  EXPECT_EQ(statusText(), "screan Z rotation");
  // Around the pivot's window point at the start's distance; each turn runs from the start,
  // the shorter way round.
  for (double degrees : {30.0, 90.0, 150.0, 210.0, 300.0}) {
    const LONG x = 200 + std::lround(130 * std::cos(degrees * Pi / 180));
    const LONG y = 150 + std::lround(130 * std::sin(degrees * Pi / 180));
    const double swept = std::atan2(double(y - 150), double(x - 200));
    expectTurn(x, y, MatRotateZ(swept));
  }
}

TEST_F(RotateToolTest, DegenerateMovementsKeepTheViewOfTheMovementBefore) {
  const struct {
    const char* what;
    POINTL start, before, degenerate;
  } cases[] = {
      {"trackball, back on the start", {210, 160}, {230, 175}, {210, 160}},
      {"screen axis, back on the start", {320, 240}, {200, 280}, {320, 240}},
      {"screen axis, farther out on the start's line", {320, 240}, {200, 280}, {360, 270}},
      {"screen axis, across the pivot on the start's line", {320, 240}, {200, 280}, {40, 30}},
      {"screen axis, on the pivot's window point", {320, 240}, {200, 280}, {200, 150}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    startAt(each.start.x, each.start.y);
    pointerTo(each.before.x, each.before.y);
    const Mat4 turned = TheViewState.requestedMatrix;
    ASSERT_FALSE(MatEquals(turned, TheViewState.toolStartMatrix));
    RedrawFlags.store(0);
    pointerTo(each.degenerate.x, each.degenerate.y);
    EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, turned));
    EXPECT_EQ(RedrawFlags.load(), RF_REPAINT | RF_RENDER | RF_RESHADE);
    // Shown once and clicked off; the next case starts from the view as it was.
    frame();
    click();
    ASSERT_EQ(TheToolStack.count, 0);
    UseView(Pivot, HalfExtent, MatTranslate(VecSub(PivotPoint, Pivot)));
  }
}

TEST_F(RotateToolTest, AStartExactlyOnTheRadiusTurnsAboutTheScreenNormal) {
  // (240 + 160) x 0.175: a radius of 70 pixels about the pivot's point (120, 80).
  resize(240, 160);
  UseView(Pivot, HalfExtent, MatTranslate(VecSub(Vec3{120, 80, 0}, Pivot)));
  const struct {
    POINTL start;
    const char* status;
  } cases[] = {
      {{190, 80}, "screan Z rotation"},    // 70 away
      {{162, 136}, "screan Z rotation"},   // 70 away on the diagonal (42, 56)
      {{189, 80}, "screan X-Y rotation"},  // 69 away
      {{120, 80}, "screan X-Y rotation"},  // on the pivot's point
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.status);
    pointerTo(each.start.x, each.start.y);
    chooseTool(MenuRotate);
    EXPECT_EQ(statusText(), each.status);
    // A quarter turn about (120, 80): only the screen-axis mode keeps the depth axis.
    const LONG dx = each.start.x - 120;
    const LONG dy = each.start.y - 80;
    pointerTo(120 - dy, 80 + dx);
    const bool screenAxis = std::string(each.status) == "screan Z rotation";
    if (screenAxis) {
      ExpectTransformedAbout(TheViewState.requestedMatrix, TheViewState.toolStartMatrix,
                             Vec3{120, 80, 0}, MatRotateZ(Pi / 2));
    } else if (dx != 0) {
      EXPECT_GT(std::fabs(TheViewState.requestedMatrix.m[2][0]), 0.1);  // the depth axis tilts
    }
    frame();
    click();
    UseView(Pivot, HalfExtent, MatTranslate(VecSub(Vec3{120, 80, 0}, Pivot)));
  }
}

TEST_F(RotateToolTest, AResizeDuringTheDragKeepsTheRadiusAndAnchorOfTheStart) {
  // The same drag twice, once with the window made much smaller after the start: a radius
  // taken again would put the start outside it and change the mode.
  Mat4 views[2];
  for (int resized = 0; resized < 2; ++resized) {
    UseView(Pivot, HalfExtent, MatTranslate(VecSub(PivotPoint, Pivot)));
    resize(Width, Height);
    startAt(300, 150);
    EXPECT_EQ(statusText(), "screan X-Y rotation");
    if (resized) resize(290, 220);  // a radius of 89.25 now
    pointerTo(280, 210);
    views[resized] = TheViewState.requestedMatrix;
    const auto* tool = dynamic_cast<const RotateTool*>(ActiveTool(TheToolStack));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->radius, 122.5f);
    EXPECT_EQ(tool->anchor.x, 200);
    EXPECT_EQ(tool->anchor.y, 150);
    frame();
    click();
  }
  EXPECT_TRUE(MatEquals(views[0], views[1]));
}

}  // namespace
