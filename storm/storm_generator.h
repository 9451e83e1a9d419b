// Draws the person's next event from the seed and what the storm knows of the program.
#pragma once

#include "storm/storm_events.h"
#include "storm/storm_model.h"
#include "storm/storm_random.h"

StormEvent NextStormEvent(StormRandom& random, const StormModel& model);

// The frame sizes the storm places: mostly a person's, sometimes none at all or the largest
// window the services keep. A sanitizer build stops at a smaller side: its shadow memory for a
// window of 8192 x 8192 and the still pictures compared against it runs past 10 GB.
#ifdef QUORB_STORM_LARGEST_SIDE
inline constexpr LONG LargestFrameSide = QUORB_STORM_LARGEST_SIDE;
#else
inline constexpr LONG LargestFrameSide = 8192;
#endif
