// Shade table entries for a range of normal indices, in the plain way and in the AVX-512 way;
// both give the same entries.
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
// Null where the build or the machine lacks AVX-512.
ShadeRangeComputer Avx512ShadeRangeComputer();
// The faster of the two.
ShadeRangeComputer ChooseShadeRangeComputer();
