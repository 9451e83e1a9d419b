// The standard views of the View menu (commands 311..319) and Turn over (320).
#pragma once

#include <cstdint>

#include "platform/types.h"

struct StandardView {
  int32_t command;
  int32_t angles[3];  // x, y, z in whole degrees
};

constexpr int StandardViewFirst = 311;
constexpr int StandardViewTurnOver = 320;
constexpr int StandardViewCount = 9;

extern const StandardView StandardViews[StandardViewCount];

// The angles of the standard view chosen last, in degrees; (0, 0, 0) at start. Only the
// standard-view commands change them (window thread).
extern float StandardViewAngles[3];

// Updates StandardViewAngles for a command 311..320 and composes the view for the client
// rectangle. Returns 0, or 1 (and changes nothing) for any other command. The caller
// requests the redraw.
[[nodiscard]] int SetStandardViewForRect(const RECTL& rect, int command);
