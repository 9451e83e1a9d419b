// The once-a-second clock of the render window: the time and date in the status line, the
// hands turned to the time of day, the ring of ticks spun in odd minutes and the light swept
// once around in even minutes.
#pragma once

#include <ctime>
#include <functional>

// Where the clock reads the local time: the C library's local time of the process's time zone
// unless a session gives another source (tests and quorb-snapshot hold the time still).
using LocalTimeSource = std::function<std::tm()>;
void SetLocalTimeSource(LocalTimeSource source);
std::tm ReadLocalTime();

// One tick, for every timer message of the render window. Window thread only.
void ClockTick();
