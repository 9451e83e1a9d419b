// Result values shared by the graphics services.
#pragma once

#include "platform/types.h"

// Calls returning LONG give GPI_OK when done and GPI_ERROR for a bad handle or argument.
// Calls returning a count or a colour give GPI_ALTERROR instead, since 0 is a valid answer.
// Calls returning BOOL give 1 when done and 0 otherwise; calls returning a handle give null.
inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG GPI_OK = 1;
inline constexpr LONG GPI_ALTERROR = -1;
