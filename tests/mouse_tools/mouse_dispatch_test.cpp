// The dispatcher's rules played through the render window: which input starts a tool, which
// input a tool ignores, when a click ends it, and what each tool asks to be redrawn.
#include <gtest/gtest.h>

#include "geom/matrix.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/light_tool.h"
#include "mouse_tools/mouse_dispatch.h"
#include "mouse_tools/pan_tool.h"
#include "mouse_tools/rotate_tool.h"
#include "mouse_tools/tool_stack.h"
#include "mouse_tools/zoom_tool.h"

namespace {

class MouseDispatchTest : public ToolSession {
 protected:
  void SetUp() override {
    ToolSession::SetUp();
    // The translation takes the pivot (10, 20, 30) to (10 + 190, 20 + 130, 30 - 30) = (200, 150,
    // 0), the centre of the 400 x 300 window.
    UseView(Vec3{10, 20, 30}, 50.0f, MatTranslate(Vec3{190, 130, -30}));
  }

  // The double click's own message, without the click a person's double click brings first.
  void doubleClickMessageAlone() {
    // Both parameters can be zero because the window procedure asks the system for the pointer
    // instead of unpacking it from the message.
    WinPostMsg(window(), WM_BUTTON1DBLCLK, 0, 0);
    pump();
  }

  void at(LONG x, LONG y) {
    pointer_ = {x, y};
    pointerTo(x, y);
  }

  void expectNoTool() {
    EXPECT_EQ(TheToolStack.activeHeader.kind, 0);
    EXPECT_EQ(TheToolStack.count, 0);
    EXPECT_EQ(TheToolStack.used, 0);
  }

  // The start point of the active rotate tool.
  static POINTL RotateStart() {
    // With no active tool, or one of another type, the cast gives null and the result is (-1, -1),
    // so a test fails on its comparison instead of crashing.
    const auto* tool = dynamic_cast<const RotateTool*>(ActiveTool(TheToolStack));
    return tool ? tool->start : POINTL{-1, -1};
  }

  POINTL pointer_{0, 0};
};

// The flags are written as numbers, so this also pins their values: 0x03 is repaint and render,
// 0x07 adds re-shading, and the light tool's 0x26 is render, re-shade and keep the buffer, without
// the repaint.
TEST_F(MouseDispatchTest, EachToolAsksForItsRedrawsAndLeavesTheStoreEmptyWhenItEnds) {
  const struct {
    ULONG menuId;
    int32_t kind;
    int32_t size;
    uint32_t moveRedraw;
    uint32_t endRedraw;
  } tools[] = {
      {MenuRotate, RotateToolKind, sizeof(RotateTool), 0x07, 0x07},
      {MenuPan, PanToolKind, sizeof(PanTool), 0x03, 0x03},
      {MenuZoom, ZoomToolKind, sizeof(ZoomTool), 0x03, 0x03},
      {MenuLight, LightToolKind, sizeof(LightTool), 0x26, 0x03},
  };
  for (const auto& tool : tools) {
    SCOPED_TRACE(testing::Message() << "tool kind " << tool.kind);
    at(150, 120);
    chooseTool(tool.menuId);
    EXPECT_EQ(TheToolStack.activeHeader.kind, tool.kind);
    EXPECT_EQ(TheToolStack.count, 1);
    EXPECT_EQ(TheToolStack.used, tool.size);
    EXPECT_EQ(lastToolCommand, 0x8000 + tool.kind);
    EXPECT_EQ(RedrawFlags.load(), 0u);  // a new tool waits for the pointer to move
    at(170, 110);
    EXPECT_EQ(RedrawFlags.load(), tool.moveRedraw);
    // The frame has to come before the click: until its feedback has been drawn once, a tool other
    // than the light tool ignores the click that should end it.
    frame();
    EXPECT_EQ(ActiveTool(TheToolStack)->drawCount, 1);
    // Cleared so that the flags read after the click are those of the ending alone.
    RedrawFlags.store(0);
    click();
    EXPECT_EQ(RedrawFlags.exchange(0), tool.endRedraw);
    expectNoTool();
    frame();
  }
}

// SetUp leaves lastToolCommand at 0, so the click has no earlier kind to start again.
TEST_F(MouseDispatchTest, WithoutAToolEverChosenClicksAndDoubleClicksDoNothing) {
  at(150, 120);
  click();
  doubleClick();
  expectNoTool();
  EXPECT_EQ(lastToolCommand, 0);
  EXPECT_EQ(RedrawFlags.load(), 0u);
}

TEST_F(MouseDispatchTest, TheCommandWithoutAToolStartsNoneAndIsNotRemembered) {
  at(150, 120);
  chooseTool(MenuNoTool);
  expectNoTool();
  // Had the empty command been remembered, this click would try to repeat it.
  click();
  expectNoTool();
  chooseTool(MenuPan);
  chooseTool(MenuNoTool);  // ignored by the active pan tool
  EXPECT_EQ(lastToolCommand, ToolCommandPan);
  EXPECT_EQ(TheToolStack.activeHeader.kind, PanToolKind);
}

TEST_F(MouseDispatchTest, AClickBeforeTheFirstFeedbackIsIgnoredExceptByTheLightTool) {
  for (ULONG menuId : {MenuRotate, MenuPan, MenuZoom}) {
    SCOPED_TRACE(testing::Message() << "menu item " << menuId);
    at(150, 120);
    chooseTool(menuId);
    at(180, 140);
    click();
    const int32_t kind = TheToolStack.activeHeader.kind;
    EXPECT_NE(kind, 0);
    frame();
    click();
    expectNoTool();
    EXPECT_EQ(statusText(), "");
    frame();
  }
  // The light tool ends here with neither a pointer move nor a frame since its start.
  at(150, 120);
  chooseTool(MenuLight);
  click();
  expectNoTool();
}

// The second start also shows that the mode is chosen afresh. The radius is (400 + 300) x 0.175 =
// 122.5 pixels about (200, 150): the first start is about 58 away and inside it, the second is 130
// away and outside, hence the Z rotation text.
TEST_F(MouseDispatchTest, AClickWithNoToolStartsOneOfTheLastKindAtTheClick) {
  at(150, 120);
  chooseTool(MenuRotate);
  at(180, 140);
  frame();
  click();
  expectNoTool();
  SetStatusText(nullptr, "12:00:00", 0);
  at(330, 150);
  RedrawFlags.store(0);
  click();
  EXPECT_EQ(TheToolStack.activeHeader.kind, RotateToolKind);
  EXPECT_EQ(RotateStart().x, 330);
  EXPECT_EQ(RotateStart().y, 150);
  EXPECT_EQ(statusText(), "screan Z rotation");
  EXPECT_EQ(RedrawFlags.load(), 0u);
}

TEST_F(MouseDispatchTest, ToolCommandsAndDoubleClicksLeaveAnActiveToolAsItIs) {
  at(150, 120);
  chooseTool(MenuRotate);
  for (bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "after a frame" : "before any frame");
    if (drawn) frame();
    const int32_t drawCount = ActiveTool(TheToolStack)->drawCount;
    for (ULONG menuId : {MenuPan, MenuZoom, MenuLight, MenuRotate, MenuNoTool}) {
      // Away from the start at (150, 120), so a tool wrongly started again would show in its start
      // point.
      at(200, 200);
      chooseTool(menuId);
      // The message is sent alone because the click of a full double click would end the tool in
      // the round after a frame.
      doubleClickMessageAlone();
    }
    EXPECT_EQ(TheToolStack.activeHeader.kind, RotateToolKind);
    EXPECT_EQ(TheToolStack.count, 1);
    EXPECT_EQ(RotateStart().x, 150);
    EXPECT_EQ(RotateStart().y, 120);
    EXPECT_EQ(lastToolCommand, ToolCommandRotate);
    EXPECT_EQ(ActiveTool(TheToolStack)->drawCount, drawCount);
  }
}

// The first double click arrives as a click, which ends the drawn tool, and a double-click
// message, which finds no tool and starts none.
TEST_F(MouseDispatchTest, APersonsDoubleClickEndsADrawnToolByItsClickAndStartsNoOther) {
  at(150, 120);
  chooseTool(MenuPan);
  at(180, 140);
  frame();
  doubleClick();
  expectNoTool();
  // With no tool active, the same double click starts one and the new tool ignores the rest.
  doubleClick();
  EXPECT_EQ(TheToolStack.activeHeader.kind, PanToolKind);
  EXPECT_EQ(TheToolStack.count, 1);
}

}  // namespace
