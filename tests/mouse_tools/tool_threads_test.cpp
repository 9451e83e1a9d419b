// A drag with the drawing thread rendering at the same time, as in the program: the dispatch
// on this thread, the render cycles with the tools' feedback on another, the view lock
// between them. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "geom/matrix.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/tool_stack.h"

namespace {

class ToolThreadsTest : public ToolSession {
 protected:
  void startDrawingThread() {
    drawing_ = std::thread([this] {
      HAB hab = WinInitialize(0);
      HMQ queue = WinCreateMsgQueue(hab, 0);
      while (!stop_.load()) {
        if (frame() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frames_.fetch_add(1);
      }
      WinDestroyMsgQueue(queue);
      WinTerminate(hab);
    });
  }

  void stopDrawingThread() {
    stop_.store(true);
    drawing_.join();
  }

  // Waits until the drawing thread has shown the active tool's feedback; a frame on a loaded
  // machine under a sanitizer can take seconds.
  void waitForFeedback() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> guard(ViewLock());
        if (TheToolStack.count > 0 && ActiveTool(TheToolStack)->drawCount > 0) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the feedback was never drawn";
  }

  std::thread drawing_;
  std::atomic<bool> stop_{false};
  std::atomic<int> frames_{0};
};

TEST_F(ToolThreadsTest, ADragWhileTheDrawingThreadRendersEndsOnTheLastViewWithNoFeedback) {
  UseStartupScene(200.5f, 150.5f);
  RequestRedraw(RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL);
  startDrawingThread();
  for (ULONG menuId : {MenuRotate, MenuZoom, MenuPan, MenuLight}) {
    SCOPED_TRACE(testing::Message() << "menu item " << menuId);
    pointerTo(330, 150);
    chooseTool(menuId);
    for (int step = 0; step < 40; ++step) {
      const double angle = step * 0.15;
      pointerTo(200 + LONG(120 * std::cos(angle)), 150 + LONG(120 * std::sin(angle)));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    waitForFeedback();
    click();
    std::lock_guard<std::mutex> guard(ViewLock());
    EXPECT_EQ(TheToolStack.count, 0);
  }
  stopDrawingThread();
  EXPECT_GT(frames_.load(), 0);
  // The cycles still due run here: the refinement, or the frame of the last request.
  while (frame() != 0 || refineOwed()) {
  }
  EXPECT_TRUE(MatEquals(TheViewState.viewMatrix, TheViewState.requestedMatrix));
  EXPECT_EQ(CountDifferences(windowPixels(), renderedPicture()), 0);
}

}  // namespace
