// Draws the person's next event from the seed and what the storm knows of the program.
#pragma once

#include "app/storm/storm_events.h"
#include "app/storm/storm_model.h"
#include "app/storm/storm_random.h"

StormEvent NextStormEvent(StormRandom& random, const StormModel& model);

// The frame sizes the storm places: mostly a person's, sometimes none at all or the largest
// window the services keep.
inline constexpr LONG LargestFrameSide = 8192;
