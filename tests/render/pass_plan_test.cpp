/*
 * Checks the planning of a render pass as plain values in and out, with no window or renderer.
 * PlanPass turns a request, the view and size changes, the held level and the buffer's state into
 * flags and four decisions, and a table of named rows fixes its answer for each situation.
 * PlanForBuffer, tested on its own below, settles only whether the existing buffer can be kept and
 * whether buffers must be set up. The tests share the request and buffer constants but no mutable
 * state, so their order is free.
 */
#include "render/pass/pass_plan.h"

#include <gtest/gtest.h>

#include "shell/redraw_requests.h"

namespace {

constexpr uint32_t Repaint = RF_REPAINT;
constexpr uint32_t Render = RF_RENDER;
constexpr uint32_t Reshade = RF_RESHADE;
constexpr uint32_t Full = RF_FULL_DETAIL;
constexpr uint32_t Keep = RF_KEEP_BUFFER;

// What the requesters send.
constexpr uint32_t ViewRequest = Repaint | Render | Reshade | Full;  // commands, clock hands
// Keep asks for the existing projection to be reused and only shaded again. It is a wish, not a
// guarantee: the rows below drop it for a repaint, a new view, a cut-short projection or a buffer
// of the wrong size.
constexpr uint32_t LightRequest = Render | Reshade | Keep;           // light and lamp
// Neither move carries Full, which is what lets a newly adopted view be drawn as a quarter-level
// preview; without a new view the plan adds Full instead.
constexpr uint32_t RotateMove = Repaint | Render | Reshade;
constexpr uint32_t PanMove = Repaint | Render;

// The flags are positional: set up, projection whole, fits the window, drawn as a preview. All are
// bools, so a swapped pair would still compile.
constexpr BufferState Fresh{false, false, false, false};
constexpr BufferState Whole{true, true, true, false};
constexpr BufferState WholePreview{true, true, true, true};
// Set up and of the right size, but its projection is incomplete, so shading it again is not
// enough.
constexpr BufferState CutShort{true, false, true, false};
constexpr BufferState OtherSize{true, true, false, false};
constexpr BufferState OtherSizePreview{true, true, false, true};

// The name appears only in the failure trace, so it should say which rule the row fixes.
struct PlanCase {
  const char* name;
  PassInputs inputs;
  PassPlan expected;
};

// One row per case of the redraw protocol and per mend made to it: the inputs (request, view
// adopted, size changed, quarter level held, buffer) and the plan (flags, quarter level, keep
// the buffer, set the buffers up, refinement owed after).
const PlanCase kCases[] = {
    {"first pass at start-up",
     {ViewRequest, true, true, false, Fresh},
     {ViewRequest, false, false, true, false}},
    {"a light request before any pass sets the buffers up",
     {LightRequest, false, false, false, Fresh},
     {Render | Reshade | Full, false, false, true, false}},
    {"a rotate move previews its new view at the quarter level and owes the refinement",
     {RotateMove, true, false, false, Whole},
     {RotateMove, true, false, true, true}},
    {"a pan move is shaded afresh too: its view keeps the turn only up to rounding",
     {PanMove, true, false, false, Whole},
     {PanMove | Reshade, true, false, true, true}},
    {"the refinement a preview owes is drawn at the full level with nothing requested",
     {0, false, false, false, WholePreview},
     {Full, false, false, true, false}},
    {"a preview given up (cut short) is refined over a fresh buffer",
     {Render, false, false, false, {true, false, true, true}},
     {Render | Full, false, false, true, false}},
    {"a command's new view at full detail owes nothing",
     {ViewRequest, true, false, false, Whole},
     {ViewRequest, false, false, true, false}},
    {"the end of a zoom adopts its view at full detail and shades it",
     {Render | Full, true, false, false, WholePreview},
     {Render | Reshade | Full, false, false, true, false}},
    {"a clock tick over the same view draws the full level",
     {ViewRequest, false, false, false, Whole},
     {ViewRequest, false, false, true, false}},
    {"a dialog's change without a new view draws the full level",
     {RotateMove, false, false, false, WholePreview},
     {RotateMove | Full, false, false, true, false}},
    {"a resize alone renders the full level afresh",
     {0, false, true, false, Whole},
     {Render | Full, false, false, true, false}},
    {"a light request on its own over a whole projection keeps the buffer",
     {LightRequest, false, false, false, Whole},
     {LightRequest | Full, false, true, false, false}},
    {"a kept buffer keeps the level and the refinement a preview owes",
     {LightRequest, false, false, false, WholePreview},
     {LightRequest | Full, true, true, false, true}},
    {"a light request with a repaint (a moved object, a new background) projects afresh",
     {LightRequest | Repaint, false, false, false, Whole},
     {Repaint | Render | Reshade | Full, false, false, true, false}},
    {"a light request merged with a new view projects the view afresh as a preview",
     {LightRequest, true, false, false, Whole},
     {Render | Reshade, true, false, true, true}},
    {"a light request over a projection a request cut short projects afresh",
     {LightRequest, false, false, false, CutShort},
     {Render | Reshade | Full, false, false, true, false}},
    {"a kept buffer of another size than the window needs is rebuilt",
     {LightRequest, false, true, false, OtherSize},
     {Render | Reshade | Full, false, false, true, false}},
    {"a rebuilt kept buffer keeps the level its request was planned at",
     {LightRequest, false, true, false, OtherSizePreview},
     {Render | Reshade | Full, true, false, true, true}},
    {"a held quarter level draws the quarter level and owes nothing",
     {ViewRequest, false, false, true, Whole},
     {ViewRequest, true, false, true, false}},
    {"a held quarter level during a move owes no refinement either",
     {RotateMove, true, false, true, Whole},
     {RotateMove, true, false, true, false}},
    {"a held quarter level over a kept buffer draws the quarter level and owes nothing",
     {LightRequest, false, false, true, WholePreview},
     {LightRequest | Full, true, true, false, false}},
};

// Full among the planned flags does not by itself mean the full level: a light request over a
// whole preview gets Full yet stays at quarter. The refinement is owed in just those rows that
// draw or keep the quarter level without it being held.
TEST(PassPlan, EveryCaseOfTheRedrawProtocolPlansItsPass) {
  for (const PlanCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const PassPlan plan = PlanPass(c.inputs);
    // Compared as a whole, so an extra bit fails as surely as a missing one; PanMove with a new
    // view must come back as PanMove with Reshade added.
    EXPECT_EQ(plan.flags, c.expected.flags);
    EXPECT_EQ(plan.quarter, c.expected.quarter);
    EXPECT_EQ(plan.keepBuffer, c.expected.keepBuffer);
    EXPECT_EQ(plan.setUpBuffers, c.expected.setUpBuffers);
    EXPECT_EQ(plan.refineOwed, c.expected.refineOwed);
  }
}

// A buffer never set up has no size to mismatch, so it passes as kept but still needs setting up.
// One set up at another size is refused and rebuilt.
TEST(PassPlan, KeepsTheBufferOnlyAtTheWindowsSizeAndSetsUpOneNeverSetUp) {
  struct Case {
    BufferState buffer;
    bool keep;
    bool setUp;
  };
  // Whole and CutShort expect the same answer, because completeness is not judged at this step;
  // PlanPass accounts for it, as its cut-short row shows.
  for (Case c : {Case{Fresh, true, true}, Case{Whole, true, false}, Case{CutShort, true, false},
                 Case{OtherSize, false, true}, Case{{true, false, false, false}, false, true},
                 Case{{false, true, false, false}, true, true}}) {
    SCOPED_TRACE(testing::Message() << "set up " << c.buffer.setUp << ", fits "
                                    << c.buffer.fitsWindow);
    const PassPlan kept = PlanForBuffer(LightRequest, true, c.buffer);
    EXPECT_EQ(kept.keepBuffer, c.keep);
    EXPECT_EQ(kept.setUpBuffers, c.setUp);
    // Refusing the buffer strips Keep and leaves Render and Reshade. Full is not added here,
    // unlike in the plans PlanPass returns for light requests.
    EXPECT_EQ(kept.flags, c.keep ? LightRequest : Render | Reshade);
    // The level passed in comes back unchanged whether the buffer is kept or rebuilt.
    EXPECT_TRUE(kept.quarter);
    // Without the request to keep it, no buffer is kept.
    const PassPlan fresh = PlanForBuffer(ViewRequest, false, c.buffer);
    EXPECT_FALSE(fresh.keepBuffer);
    EXPECT_TRUE(fresh.setUpBuffers);
    // ViewRequest holds no Keep bit, so there is nothing to strip and the flags pass through.
    EXPECT_EQ(fresh.flags, ViewRequest);
  }
}

}  // namespace
