// The mouse wheel over the picture: zooms the view about the pivot's window point, as the zoom
// tool does, by a factor of 1.25 a notch (parts of a notch in proportion).
#pragma once

#include <cstdint>

// Zoom factor of one notch of the wheel, and the turn that makes a notch.
constexpr double WheelNotchFactor = 1.25;
constexpr int32_t WheelNotch = 120;
// The zoom a view reaches by the wheel stays within these (a view beyond them keeps its zoom
// when turned on further that way).
constexpr double LeastWheelZoom = 0.001;
constexpr double MostWheelZoom = 1000.0;

// The factor for a turn (120 a notch away from the person, which enlarges).
double WheelZoomFactor(int32_t turn);

// Scales the requested view, and the view a running tool started from (so that the tool's next
// movement keeps the wheel's zoom), about each one's pivot point; then asks for a quarter-level
// frame, which a full-detail one follows, as a drag does. Window thread; takes the view lock.
void ZoomByWheel(int32_t turn);
