#include "render/pass/pass_plan.h"

#include "shell/redraw_requests.h"

PassPlan PlanForBuffer(uint32_t flags, bool quarter, const BufferState& buffer) {
  PassPlan plan;
  plan.keepBuffer = (flags & RF_KEEP_BUFFER) && (!buffer.setUp || buffer.fitsWindow);
  plan.flags = plan.keepBuffer ? flags : flags & ~RF_KEEP_BUFFER;
  plan.quarter = quarter;
  plan.setUpBuffers = !buffer.setUp || !plan.keepBuffer;
  plan.refineOwed = quarter;
  return plan;
}

PassPlan PlanPass(const PassInputs& inputs) {
  uint32_t flags = inputs.requested;
  if (inputs.sizeChanged) flags |= RF_RENDER;
  // The shade tables and the buffer were made for the view before: a pan or a zoom keeps the
  // objects' turn only up to rounding, and a command may have turned the view since a tool
  // started.
  flags |= inputs.viewAdopted ? RF_RESHADE : RF_FULL_DETAIL;
  // A moved object and a new background come with RF_REPAINT.
  if (inputs.viewAdopted || (flags & RF_REPAINT) || !inputs.buffer.whole) {
    flags &= ~RF_KEEP_BUFFER;
  }
  bool refine = inputs.buffer.refineOwed;
  if (!(flags & RF_KEEP_BUFFER)) refine = !(flags & RF_FULL_DETAIL);
  PassPlan plan = PlanForBuffer(flags, refine || inputs.quarterHeld, inputs.buffer);
  plan.refineOwed = refine && !inputs.quarterHeld;
  return plan;
}
