// Composing a view from three angles: the pivot lands at the centre of a window's client
// area at depth 0, the zoom of the current view is kept and any earlier pan is dropped.
#pragma once

#include "geom/matrix.h"
#include "platform/types.h"

// Degrees to radians: 3.1415926 / 180, not the exactly rounded pi / 180, so that the cosine
// of a right angle is about 2.7e-8 rather than 6e-17.
constexpr double DegToRad = 0.017453292222222222;

// The zoom factor of a view: the length of the upper three elements of column 0.
double ViewZoom(const Mat4& view);

// Writes TheViewState.requestedMatrix for the angles (x, y, z) in degrees, turned about x
// first, then y, then z, and fitted to a client rectangle. A current view of zoom 0 or of no
// finite zoom is composed at zoom 1. Takes the view lock.
void ComposeViewForRect(const RECTL& rect, const float angles[3]);
// The same at the given zoom instead of the current view's (0 keeps the current view's, and a
// negative or not finite one gives 1), turned last by turn degrees about the screen's
// vertical axis: how a model's fit is set when it opens, and how a turntable turns.
void ComposeViewAtZoom(const RECTL& rect, const float angles[3], float zoom, float turn = 0.0f);
