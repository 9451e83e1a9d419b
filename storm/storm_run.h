// The storm itself, in the child process: the program started in the current directory,
// the events played and checked, and the end by F3 answered Yes.
#pragma once

#include "storm/storm_options.h"
#include "storm/storm_record.h"

// Returns 0 once every event was played, every check held and the program has ended. On a
// failure it notes it in the record and ends the process at once with exit code 1.
int RunStormChild(const StormOptions& options, StormRecord& record);
