// The view composed for a window: fitted to its client rectangle, or nothing changed when the
// window's rectangle cannot be read.
#include "app/window_views.h"

#include <gtest/gtest.h>

#include "geom/matrix.h"
#include "geom/standard_views.h"
#include "geom/view_state.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "tests/geom/view_fixture.h"

namespace {

class WindowViews : public ViewFixture {};

TEST_F(WindowViews, FitTheWindowsClientRectangle) {
  WinSetHost(&DefaultHeadlessHost());
  HAB hab = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(hab, 0);
  ASSERT_TRUE(WinRegisterClass(hab, "WindowViewsTest", WinDefWindowProc, 0, 0));
  HWND window = WinCreateWindow(HWND_DESKTOP, "WindowViewsTest", "", 0, 30, 40, 400, 300,
                                nullptr, HWND_TOP, 0, nullptr, nullptr);
  ASSERT_NE(window, nullptr);

  const float startup[3] = {15, -15, 0};
  EXPECT_EQ(ComposeView(window, startup), 0);
  // The client area is 400 by 300, so the origin lands on its middle, 200, 150. The window's own
  // place at 30, 40 must not enter into it.
  ExpectNear(Image({0, 0, 0}), {200, 150, 0});
  // Cleared so that the next check cannot pass on the matrix left by ComposeView.
  TheViewState.requestedMatrix = MatIdentity();
  EXPECT_EQ(SetStandardView(window, 313), 0);
  EXPECT_EQ(StandardViewAngles[0], -90);
  ExpectNear(Image({0, 0, 0}), {200, 150, 0});
  ExpectNear(Image({0, 1, 0}), {200, 150, -1});  // Front: y turns away from the viewer

  WinDestroyWindow(window);
  // Set to the identity before the three failing calls, so that the comparison after them shows
  // that none of them wrote a matrix.
  TheViewState.requestedMatrix = MatIdentity();
  EXPECT_EQ(ComposeView(window, startup), 1) << "a destroyed window";
  EXPECT_EQ(SetStandardView(window, StandardViewTurnOver), 1);
  EXPECT_EQ(ComposeView(nullptr, startup), 1);
  // The angles must survive too: the refused turn-over leaves the -90 set by the successful call.
  EXPECT_EQ(StandardViewAngles[0], -90);
  EXPECT_TRUE(MatEquals(TheViewState.requestedMatrix, MatIdentity()));
  WinDestroyMsgQueue(queue);
  WinTerminate(hab);
}

}  // namespace
