// The tools' feedback primitives, drawn in exclusive-or mode, so that each one drawn over the
// frame changes exactly its own pixels by the colour's value.
#pragma once

#include "platform/types.h"

// A line from one point to the other, both ends included, in the standard colour.
void XorLine(HPS ps, LONG colour, POINTL from, POINTL to);
// Lines through the points in turn.
void XorPolyline(HPS ps, LONG colour, const POINTL* points, int count);

// The outline of a circle about the centre; the current position ends at the centre.
void XorCircle(HPS ps, LONG colour, POINTL centre, LONG radius);

// The part of the window (right and top exclusive) that the feedback drawn since the last
// BeginFeedbackBounds may cover. Drawing thread, under the view lock.
void BeginFeedbackBounds();
RECTL FeedbackBounds();
