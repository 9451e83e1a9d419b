#include "shell/redraw_requests.h"

#include <gtest/gtest.h>

#include "platform/dos/semaphores.h"

namespace {

TEST(RedrawRequests, BitsAccumulateUntilTakenAndEachRequestPostsTheEvent) {
  HEV event = nullptr;
  ASSERT_EQ(DosCreateEventSem(RedrawEventName, &event, 0, 0), NO_ERROR);
  RedrawFlags = 0;

  RequestRedraw(RF_REPAINT | RF_RENDER);
  EXPECT_EQ(DosWaitEventSem(event, 0), NO_ERROR) << "a request wakes the drawing thread";
  DosResetEventSem(event, nullptr);
  RequestRedraw(RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER);
  EXPECT_EQ(DosWaitEventSem(event, 0), NO_ERROR);

  // Two requests before the drawing thread wakes are served by one snapshot with both.
  EXPECT_EQ(RedrawFlags.exchange(0), 0x27u);
  EXPECT_EQ(RedrawFlags.load(), 0u);
  DosCloseEventSem(event);
}

}  // namespace
