// Whether the start moves the frame window to the placement the settings file holds.
#pragma once

#include "platform/types.h"
#include "shell/config_record.h"

// True when x is above 0 and below 2000 (the rule the program always had), the width and the
// height are positive and no larger than LargestWindowSide, and the rectangle meets the
// screen of screen.cx x screen.cy pixels (lower-left corner at 0, 0). Otherwise the frame
// keeps the placement the window services give a new one: a damaged file can neither make a
// window too large to keep, nor one that never appears, nor one beside every screen.
bool TakesSavedPlacement(const ConfigRecord& record, SIZEL screen);
