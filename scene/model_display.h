// Which scene the view shows: the clock's objects, or the pieces of a person's model. Both
// fill the same scene list; the render pass and the tools do not know which one is shown.
#pragma once

#include "scene/model_scene.h"

// True while a model is shown (the clock's animations then stop). Any thread.
bool ModelSceneShown();

// Puts the model's pieces in the scene list in place of what it holds, registers its colours'
// tables and makes its centre the pivot. The clock's entries are kept, the first time, for
// ShowClockScene. Only while no render pass runs; scene must stay where it is while shown.
void ShowModelScene(ModelScene& scene);

// Puts the clock's entries back as they were before the first model was shown, with their
// tables and pivot; nothing happens when no model is shown. Only while no render pass runs.
void ShowClockScene();
