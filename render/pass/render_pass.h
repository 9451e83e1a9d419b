// One render pass: the scene into the frame buffer, the frame buffer into the picture, the
// picture onto the render window, and the time it took into the status line.
#pragma once

#include "geom/view_state.h"
#include "platform/types.h"
#include "render/pass/pass_plan.h"
#include "render/pass/renderer.h"

// Renders the view's scene for the render window rectangle as the plan says (made for this
// renderer and rectangle: PlanPass or PlanForBuffer with BufferStateFor). Returns 0 when a
// picture (complete or partial) was shown or the scene is empty (the rectangle is then filled
// with the background colour), 1 when a pending request abandoned the first object early and
// the window keeps its previous picture. Everything is drawn on the renderer's window
// presentation space. Drawing thread only.
int RenderPass(Renderer& renderer, const PassPlan& plan, ViewState& view, const RECTL& rect);
