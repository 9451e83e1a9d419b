// The tools' feedback on the render window: after each frame exactly the frame exclusive-ored
// with the tool's lines, circles and arc, and nothing of it left once the tool has ended and
// the next frame is shown.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/gpi/gpi.h"
#include "shell/redraw_requests.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/tool_stack.h"

namespace {

class FeedbackTest : public ToolSession {
 protected:
  void SetUp() override {
    ToolSession::SetUp();
    // The pivot between pixels, so that no arc point lies on a pixel boundary.
    UseStartupScene(200.5f, 150.5f);
    RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
    frame();
  }

  // The window shows the frame just drawn with the mask's feedback over it.
  void expectFeedback(const FeedbackMask& mask) {
    const Picture feedback = mask.picture();
    ASSERT_GT(CountLit(feedback), 100);
    EXPECT_EQ(CountDifferences(windowPixels(), Combine(lastFrame(), feedback)), 0);
  }

  // Ends the tool with a click and shows the next frame: the window holds the picture alone.
  void expectCleanAfterTheEnd() {
    click();
    ASSERT_EQ(TheToolStack.count, 0);
    EXPECT_NE(frame(), 0u);
    EXPECT_EQ(CountDifferences(windowPixels(), renderedPicture()), 0);
  }
};

TEST_F(FeedbackTest, RotateDrawsTwoLinesFromThePivotAndTheArcOfTheTurn) {
  pointerTo(340, 150);
  chooseTool(MenuRotate);
  ASSERT_EQ(statusText(), "screan Z rotation");
  // Before any movement, a paint's re-blit shows the two lines on top of each other.
  RequestRedraw(RF_REPAINT);
  EXPECT_EQ(frame(), RF_REPAINT);
  {
    FeedbackMask mask(Width, Height);
    mask.line(CLR_GREEN, {200, 150}, {340, 150});
    mask.line(CLR_CYAN, {200, 150}, {340, 150});
    expectFeedback(mask);
  }
  pointerTo(200, 290);
  EXPECT_EQ(frame(), RF_REPAINT | RF_RENDER | RF_RESHADE);
  // Ten points of the turn from the start's direction about the pivot's point, the last at
  // nine tenths of the angle to the pointer's.
  const double ux = 340 - 200.5, uy = 150 - 150.5;
  const double angle = std::atan2(290 - 150.5, 200 - 200.5) - std::atan2(uy, ux);
  std::vector<POINTL> arc;
  for (int i = 0; i < 10; ++i) {
    const double part = i * angle / 10;
    arc.push_back({LONG(200.5 + ux * std::cos(part) - uy * std::sin(part)),
                   LONG(150.5 + ux * std::sin(part) + uy * std::cos(part))});
  }
  FeedbackMask mask(Width, Height);
  mask.line(CLR_GREEN, {200, 150}, {200, 290});
  mask.line(CLR_CYAN, {200, 150}, {340, 150});
  mask.polyline(CLR_PALEGRAY, arc);
  expectFeedback(mask);
  expectCleanAfterTheEnd();
}

TEST_F(FeedbackTest, ZoomPanAndLightDrawTheirCirclesAndLines) {
  const struct {
    const char* what;
    ULONG menuId;
    POINTL start, pointer;
    std::function<void(FeedbackMask&)> draw;
  } cases[] = {
      {"zoom at twice the reference", MenuZoom, {250, 150}, {340, 150},
       [](FeedbackMask& mask) {
         mask.circle(CLR_GREEN, {200, 150}, 70);
         mask.circle(CLR_GREEN, {200, 150}, 140);
         mask.line(CLR_CYAN, {200, 150}, {340, 150});
       }},
      {"zoom on the centre", MenuZoom, {250, 150}, {200, 150},
       [](FeedbackMask& mask) {
         mask.circle(CLR_GREEN, {200, 150}, 70);
         mask.circle(CLR_GREEN, {200, 150}, 10);
         mask.line(CLR_CYAN, {200, 150}, {200, 150});
       }},
      {"pan", MenuPan, {120, 60}, {310, 250},
       [](FeedbackMask& mask) { mask.line(CLR_GREEN, {120, 60}, {310, 250}); }},
      {"light", MenuLight, {120, 60}, {30, 280},
       [](FeedbackMask& mask) { mask.line(CLR_GREEN, {200, 150}, {30, 280}); }},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    pointerTo(each.start.x, each.start.y);
    chooseTool(each.menuId);
    pointerTo(each.pointer.x, each.pointer.y);
    EXPECT_NE(frame(), 0u);
    FeedbackMask mask(Width, Height);
    each.draw(mask);
    expectFeedback(mask);
    expectCleanAfterTheEnd();
    // Back to the view of the start for the next case.
    UseStartupScene(200.5f, 150.5f);
    RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
    frame();
  }
}

}  // namespace
