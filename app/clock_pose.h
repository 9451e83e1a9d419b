// The pose of the clock's moving parts: the hands turned to a time of day and the ring of
// tick marks spun about its vertical axis. The clock tick calls these on the window thread.
#pragma once

#include "scene/voxel_object.h"

// The angle of the minute hand in radians: (0.5 - minute / 30) pi, so 0 points along +x
// (three o'clock) and pi/2 along +y (twelve o'clock); clockwise as the minutes grow.
double MinuteHandAngle(int minute);
// The angle of the hour hand: (0.25 - (minute / 60 + hour) / 12) 2 pi.
double HourHandAngle(int hour, int minute);
// The tick ring's spin at a second of an odd minute: second / 60 pi.
double TickRingAngle(int second);

// model := MatIdentity x MatTranslate(-centre) x MatRotateZ(angle) x MatTranslate(centre):
// the object turned about the z axis through its centre. The angle is passed in single
// precision. The caller holds the view lock.
void TurnAboutCentreZ(SceneObject& object, double angle);
// The same about the vertical (y) axis through the centre.
void TurnAboutCentreY(SceneObject& object, double angle);

// Turns start-up objects 3 (minute hand) and 4 (hour hand) to the time, under the view lock.
void SetClockHands(int hour, int minute);
// Turns start-up object 2 (the tick ring) for the second, under the view lock.
void SpinTickRing(int second);
