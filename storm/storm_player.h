// Plays the storm's events through the headless host, as a person's input, and waits until
// the window thread has served each one; what the event settles (a dialog or question
// opened or closed, the frame's placement, the settings it changed) goes into the model and
// is checked there.
#pragma once

#include "storm/storm_context.h"
#include "storm/storm_events.h"

// Reads what the storm's events depend on after start-up: the frame, the render window, the
// screen and the settings in use.
void ObserveStart(StormContext& context);

// Plays one event that is not a still. False, with the context's failure set, when the
// window thread did not serve it in time or it did not do what it must.
bool PlayStormEvent(StormContext& context, const StormEvent& event);

// Waits until the window thread has served everything given to it so far.
bool ServeEvent(StormContext& context);
