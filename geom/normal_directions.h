// The quantised sphere of unit directions. Every surface voxel stores the index of an entry
// instead of its normal, so shading is computed once per entry and object.
//
// Order of the entries (it defines the normal index): the equator band (4N entries), then
// the upper bands from elevation D up to the pole, then the lower bands from -D down to the
// pole, where D = pi / (2N). The table is built on the main thread before any other thread
// starts and is read-only afterwards, so readers need no lock.
#pragma once

#include "geom/vector.h"

constexpr int MaxDirectionBands = 127;

// Builds the table for N bands per hemisphere, replacing any earlier one. N outside
// 1..MaxDirectionBands is clamped into that range.
void BuildDirectionTable(int bands);
// The number of entries, 0 while no table exists.
int DirectionCount();
// Entry i, 0 <= i < DirectionCount(); any other i gives (0, 0, 0).
Vec3 DirectionAt(int index);
// The index of the entry nearest to the unit vector in elevation, then in azimuth. Returns 0
// when no table exists. Components slightly outside [-1, 1] are treated as +-1.
int DirectionIndex(Vec3 unit);
// The same quantisation written from its definition, through asin and atan2: the index it
// gives is DirectionIndex's for every input. DirectionIndex takes it only near the edges
// between entries and for input that is not a direction.
int DirectionIndexByAngles(Vec3 unit);
// The index DirectionIndex gives the unit vector along (x, y, z), of any length, when that
// direction lies clear of the edges between entries by far more than the rounding of a unit
// vector's components to single precision moves it (any such rounding of it then has this
// index too); -1 when it does not, or when the length is near 0 or huge. 0 without a table.
int DirectionIndexAlong(double x, double y, double z);
// Frees the table; DirectionCount() is 0 afterwards.
void ReleaseDirectionTable();

// Band layout, for tests and tools: the band count N (0 without a table), the number of
// entries of upper (and lower) band k = 1..N, and the index of its first entry.
int DirectionBandCount();
int DirectionBandSize(int band);
int DirectionUpperStart(int band);
int DirectionLowerStart(int band);
