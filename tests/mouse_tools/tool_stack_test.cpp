// The tool store: objects constructed in place keep their class, their headers are filled in
// and linked, removal goes back to the one before, and the 4096-byte limit refuses a push.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "geom/matrix.h"
#include "tests/mouse_tools/tool_session_fixture.h"
#include "mouse_tools/mouse_dispatch.h"
#include "mouse_tools/tool_stack.h"

namespace {

// A tool that records the events it receives, with its name, and a payload making its size.
template <size_t PayloadBytes>
class RecordingTool : public MouseTool {
 public:
  RecordingTool(std::vector<int>* log, int name) : log_(log), name_(name) {}
  int32_t handleEvent(HWND, HPS, int32_t event, int32_t, int32_t, int32_t) override {
    log_->push_back(name_ * 1000 + event);
    return 0;
  }

 private:
  std::vector<int>* log_;
  int name_;
  std::byte payload_[PayloadBytes] = {};
};

using SmallTool = RecordingTool<8>;
// Sized so that one of them fills the store exactly, and one 8 bytes smaller.
using WholeStoreTool = RecordingTool<4096 - sizeof(SmallTool) + 8>;
using AlmostWholeStoreTool = RecordingTool<4096 - sizeof(SmallTool)>;
static_assert(sizeof(WholeStoreTool) == 4096);
static_assert(sizeof(AlmostWholeStoreTool) == 4088);

void Repaint(ToolStack& stack) {
  for (MouseTool* tool = FirstTool(stack); tool; tool = NextTool(stack, *tool)) {
    tool->handleEvent(nullptr, nullptr, ToolEventRepaint, 0, 0, 0);
  }
}

TEST(ToolStack, StoredToolsKeepTheirClassAndAreLinkedInOrder) {
  ToolStack stack;
  std::vector<int> log;
  EXPECT_EQ(PushTool<SmallTool>(stack, 11, &log, 1), 0);
  EXPECT_EQ(PushTool<SmallTool>(stack, 15, &log, 2), 0);
  const int32_t size = sizeof(SmallTool);
  EXPECT_EQ(stack.count, 2);
  EXPECT_EQ(stack.used, 2 * size);
  MouseTool* first = ToolAt(stack, 0);
  MouseTool* second = ToolAt(stack, size);
  EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(stack.storage));
  EXPECT_EQ(first->kind, 11);
  EXPECT_EQ(first->next, size);
  EXPECT_EQ(first->prev, -1);
  EXPECT_EQ(second->kind, 15);
  EXPECT_EQ(second->size, size);
  EXPECT_EQ(second->offset, size);
  EXPECT_EQ(second->next, -1);
  EXPECT_EQ(second->prev, 0);
  EXPECT_EQ(second->reserved, 0);
  EXPECT_EQ(second->drawCount, 0);
  EXPECT_EQ(stack.activeHeader.kind, 15);
  EXPECT_EQ(stack.activeHeader.offset, size);
  // The walk reaches each stored object's own class, in order; the active one is the last.
  Repaint(stack);
  ActiveTool(stack)->handleEvent(nullptr, nullptr, ToolEventClick, 0, 0, 0);
  EXPECT_EQ(log, (std::vector<int>{1256, 2256, 2002}));

  RemoveActiveTool(stack);
  EXPECT_EQ(stack.count, 1);
  EXPECT_EQ(stack.used, size);
  EXPECT_EQ(stack.activeHeader.kind, 11);
  EXPECT_EQ(stack.activeHeader.offset, 0);
  EXPECT_EQ(first->next, -1);
  RemoveActiveTool(stack);
  EXPECT_EQ(stack.count, 0);
  EXPECT_EQ(stack.used, 0);
  EXPECT_EQ(stack.activeHeader.kind, 0);
  EXPECT_EQ(FirstTool(stack), nullptr);
}

TEST(ToolStack, APushThatWouldReachTheLimitIsRefusedAndChangesNothing) {
  std::vector<int> log;
  {
    ToolStack stack;
    EXPECT_EQ(PushTool<WholeStoreTool>(stack, 11, &log, 1), ToolStackFull);
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.used, 0);
    EXPECT_EQ(stack.activeHeader.kind, 0);
  }
  ToolStack stack;
  EXPECT_EQ(PushTool<AlmostWholeStoreTool>(stack, 11, &log, 1), 0);
  EXPECT_EQ(stack.used, 4088);
  EXPECT_EQ(PushTool<SmallTool>(stack, 12, &log, 2), ToolStackFull);
  EXPECT_EQ(stack.count, 1);
  EXPECT_EQ(stack.used, 4088);
  EXPECT_EQ(stack.activeHeader.kind, 11);
  EXPECT_EQ(ToolAt(stack, 0)->next, -1);
}

class RefusedToolStart : public ToolSession {};

TEST_F(RefusedToolStart, ARefusedStartStillBecomesTheLastCommand) {
  UseView(Vec3{10, 20, 30}, 50.0f, MatIdentity());
  // A tool that ended on top of another leaves the one below stored but none active, and
  // the store too full for any tool.
  std::vector<int> log;
  ASSERT_EQ(PushTool<AlmostWholeStoreTool>(TheToolStack, 11, &log, 1), 0);
  TheToolStack.activeHeader.kind = 0;
  pointerTo(50, 60);
  chooseTool(MenuRotate);
  EXPECT_EQ(lastToolCommand, ToolCommandRotate);
  EXPECT_EQ(TheToolStack.activeHeader.kind, 0);
  EXPECT_EQ(TheToolStack.count, 1);
  EXPECT_EQ(TheToolStack.used, 4088);
  EXPECT_EQ(statusText(), "");  // nothing was constructed
}

}  // namespace
