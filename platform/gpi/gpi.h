// The graphics services: device contexts, presentation spaces, colours, bitmaps, blits, lines,
// arcs and rectangle fills, drawing in software into pixel surfaces. Include this header alone.
#pragma once

#include "platform/gpi/arcs.h"
#include "platform/gpi/bit_blt.h"
#include "platform/gpi/bitmaps.h"
#include "platform/gpi/colours.h"
#include "platform/gpi/device_context.h"
#include "platform/gpi/fill_rect.h"
#include "platform/gpi/gpi_results.h"
#include "platform/gpi/lines.h"
#include "platform/gpi/pixel_surface.h"
#include "platform/gpi/presentation_space.h"
