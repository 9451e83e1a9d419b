// Shade table entries for a range of normal indices, in the plain way, the AVX2 way and the
// AVX-512 way; all give the same entries.
#pragma once

#include <cstdint>

#include "geom/vector.h"
#include "render/shading/direction_columns.h"
#include "render/shading/shading.h"

// What one object's shade entries depend on.
struct ShadeInputs {
  ShadeRotation rotation;
  Vec3 light;
  float brightness;
  int32_t colour;
  bool highlight;
};

// Writes table[i] for first <= i < end (indices into the columns).
using ShadeRangeComputer = void (*)(const ShadeInputs& inputs, const DirectionColumns& directions,
                                    int32_t first, int32_t end, ShadeTable* table);

void ComputeShadeRangePlain(const ShadeInputs& inputs, const DirectionColumns& directions,
                            int32_t first, int32_t end, ShadeTable* table);
// Null where the build lacks AVX-512 or the pass does not take that way.
ShadeRangeComputer Avx512ShadeRangeComputer();
// Null where the build lacks AVX2 or the pass does not take that way.
ShadeRangeComputer Avx2ShadeRangeComputer();
// The one of the way the pass takes.
ShadeRangeComputer ChooseShadeRangeComputer();
