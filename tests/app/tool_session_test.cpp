// The mouse tools in the whole program: chosen from the render window's tool menu, dragged
// with the drawing thread showing every step, and ended by a click.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

#include "app/drawing_thread.h"
#include "app/test_support/picture_readback.h"
#include "geom/light.h"
#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "shell/config_record.h"
#include "shell/redraw_requests.h"
#include "tests/app/session_fixture.h"

namespace {

// The sync follows the posted click so that a wait for the idle state made next does not look at
// the program as it was before the click.
void Click(Session& session) {
  session.host().clickButton1();
  session.syncWindowThread();
}

// Render-window pixels that differ from the renderer's last picture; read while the drawing
// side is idle.
int64_t CountPixelsOffThePicture(HWND renderWindow) {
  return CompareWindowWithPicture(DrawingRenderer(), renderWindow).count;
}

TEST(ToolSession, ARotateDragTurnsAboutThePivotAndLeavesNoFeedbackOnceItEnds) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    const Mat4 before = RequestedView();
    const Vec3 pivot = PivotOn(before);
    // The pivot is cut to whole pixels for the pointer. The tool starts 5 pixels right of it and
    // the drag ends 45 right and 30 up, so the pointer's direction from the pivot changes and a
    // turn must follow.
    const LONG x = LONG(pivot.x);
    const LONG y = LONG(pivot.y);
    PointerTo(session, x + 5, y);
    ChooseTool(session, 3001);
    EXPECT_EQ(session.field(0), "screan X-Y rotation");

    // Read after the tool is chosen and before the pointer moves, so that only the drag's own
    // passes are counted.
    const uint64_t passes = ReadDrawingRecord().passes;
    PointerTo(session, x + 45, y + 30);
    // Waiting for more than passes + 1 means that two new passes are done. The exact check below
    // then fails if a third has already been made.
    ASSERT_TRUE(session.waitForPassesAbove(passes + 1));
    const DrawingRecord dragged = ReadDrawingRecord();
    EXPECT_EQ(dragged.passes, passes + 2) << "a preview and one refinement";
    EXPECT_FALSE(dragged.lastPassQuarter);
    const Mat4 turned = RequestedView();
    EXPECT_FALSE(MatEquals(turned, before));
    const Vec3 stays = PivotOn(turned);
    EXPECT_NEAR(stays.x, pivot.x, 1e-3);
    EXPECT_NEAR(stays.y, pivot.y, 1e-3);
    EXPECT_GT(CountPixelsOffThePicture(session.renderWindow()), 50) << "no feedback shown";

    Click(session);
    // The pixel comparison reads the renderer's picture, so the drawing side has to be idle first.
    ASSERT_TRUE(WaitFor(DrawingIsIdle));
    EXPECT_EQ(session.field(0), "");
    EXPECT_TRUE(MatEquals(RequestedView(), turned));
    EXPECT_EQ(CountPixelsOffThePicture(session.renderWindow()), 0) << "feedback left behind";
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(ToolSession, TheLightToolReshadesOnlyAndItsDirectionIsSavedAtTheEnd) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    RECTL rect;
    ASSERT_TRUE(WinQueryWindowRect(session.renderWindow(), &rect));
    const LONG cx = (rect.xLeft + rect.xRight) / 2;
    const LONG cy = (rect.yBottom + rect.yTop) / 2;
    PointerTo(session, cx - 20, cy - 20);
    ChooseTool(session, 3004);

    const uint64_t passes = ReadDrawingRecord().passes;
    // From 20 pixels off the centre on both axes the pointer goes to 100 right of it at its own
    // height. Only x and z are left in the expected direction, in equal parts: 1/√2, 0, 1/√2,
    // which has length 1.
    PointerTo(session, cx + 100, cy);
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    // The view stays as it was, so the adoption step adds full detail to the tool's request.
    EXPECT_EQ(ReadDrawingRecord().lastPassFlags,
              RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER | RF_FULL_DETAIL);
    const Vec3 light = CopyLightDirection();
    const float half = float(1 / std::sqrt(2.0));
    EXPECT_FLOAT_EQ(light.x, half);
    EXPECT_FLOAT_EQ(light.y, 0.0f);
    EXPECT_FLOAT_EQ(light.z, half);

    Click(session);
    ASSERT_TRUE(WaitFor(DrawingIsIdle));
    EXPECT_EQ(CountPixelsOffThePicture(session.renderWindow()), 0) << "feedback left behind";
    EXPECT_EQ(session.quitWithF3(), 0);
    // Read only after the program has quit, since the direction is saved at the end.
    std::ifstream file("quorb.CFG", std::ios::binary);
    ConfigRecord saved{};
    file.read(reinterpret_cast<char*>(&saved), sizeof saved);
    ASSERT_EQ(file.gcount(), 52);
    // A comparison of bytes, not of values: the file must hold exactly the floats copied during
    // the drag.
    EXPECT_EQ(std::memcmp(saved.lightDirection, &light, sizeof saved.lightDirection), 0);
  });
}

}  // namespace
