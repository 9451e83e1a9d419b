// The light tool played through the render window: the light's direction from the pointer's
// offset from the window centre, re-shading only, and a click that always ends it.
#include <gtest/gtest.h>

#include <cmath>

#include "geom/light.h"
#include "geom/matrix.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/light_tool.h"
#include "mouse_tools/tool_stack.h"

namespace {

class LightToolTest : public ToolSession {
 protected:
  void SetUp() override {
    ToolSession::SetUp();
    UseView(Vec3{10, 20, 30}, 50.0f, MatIdentity());
  }

  void expectLight(Vec3 expected) {
    const Vec3 light = CopyLightDirection();
    EXPECT_NEAR(light.x, expected.x, 1e-7);
    EXPECT_NEAR(light.y, expected.y, 1e-7);
    EXPECT_NEAR(light.z, expected.z, 1e-7);
  }
};

TEST_F(LightToolTest, TheLightPointsAlongThePointersOffsetFromTheCentreAtAHeightOf100) {
  SetStatusText(nullptr, "12:00:00", 0);
  pointerTo(10, 10);
  chooseTool(MenuLight);
  ASSERT_EQ(TheToolStack.activeHeader.kind, LightToolKind);
  const double half = 1.0 / std::sqrt(2.0);
  const struct {
    POINTL pointer;
    Vec3 light;
  } moves[] = {
      {{200, 150}, {0, 0, 1}},                      // on the centre: straight from the viewer
      {{300, 150}, {float(half), 0, float(half)}},  // 100 pixels right
      {{200, 50}, {0, float(-half), float(half)}},  // 100 pixels down
      {{0, 0},
       {float(-200 / std::sqrt(72500.0)), float(-150 / std::sqrt(72500.0)),
        float(100 / std::sqrt(72500.0))}},  // a corner: still from the viewer's side
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(testing::Message()
                 << "pointer at (" << move.pointer.x << ", " << move.pointer.y << ")");
    pointerTo(move.pointer.x, move.pointer.y);
    expectLight(move.light);
    EXPECT_EQ(RedrawFlags.exchange(0), RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER);
  }
  EXPECT_EQ(statusText(), "12:00:00");  // the light tool leaves the status line alone
}

TEST_F(LightToolTest, AnyClickEndsItAndTheLastDirectionStays) {
  pointerTo(10, 10);
  chooseTool(MenuLight);
  pointerTo(300, 150);
  // No frame has shown its feedback yet.
  RedrawFlags.store(0);
  click();
  EXPECT_EQ(TheToolStack.activeHeader.kind, 0);
  EXPECT_EQ(TheToolStack.count, 0);
  EXPECT_EQ(RedrawFlags.load(), RF_REPAINT | RF_RENDER);
  const double half = 1.0 / std::sqrt(2.0);
  expectLight(Vec3{float(half), 0, float(half)});
}

TEST_F(LightToolTest, AResizeDuringTheDragKeepsTheCentreOfTheStart) {
  pointerTo(10, 10);
  chooseTool(MenuLight);
  resize(260, 180);  // a centre of (130, 90) now
  pointerTo(250, 150);
  const double length = std::sqrt(50.0 * 50.0 + 100.0 * 100.0);
  expectLight(Vec3{float(50 / length), 0, float(100 / length)});
}

}  // namespace
