// The normal direction table as three columns of floats, as the vector shading reads it.
#pragma once

#include <cstdint>

struct DirectionColumns {
  const float* x;
  const float* y;
  const float* z;
  int32_t count;
};

// The columns of the table as it stands, copied again whenever its size changed since the last
// call (the table is only ever rebuilt whole). Drawing thread only; the columns may then be
// read by any thread until the next call.
DirectionColumns TakeDirectionColumns();
