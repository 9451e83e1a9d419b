// The storm's parent process: runs the storm in a child of its own, in a fresh temporary
// directory, watches it, and reports in one line what held or what failed where.
#pragma once

#include "storm/storm_options.h"

// The exit code of quorb-storm: 0 only when the child ran every event and every check held.
int SuperviseStorm(const StormOptions& options);
