// Conversion of the frame buffer into the picture: every pixel's shadeRef is looked up in the
// shade table of its object and written as blue, green, red into DisplayBits.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Converts the pixels of the region (inside the buffer) through ObjectShadeTables. A pixel of
// an object whose table entry is empty (the object was rebuilt under another id since the
// buffer was drawn) shows black.
void ConvertRegion(const RECTL& region);

// Brings the picture up to date with the frame buffer and returns the region of it that
// changed (empty when none did). Where the picture was last converted with the same size and
// the same background colour, only the pixels covered then or now are converted: every other
// pixel is the background in both. background: entry 0 of table 255.
RECTL ConvertFrameBuffer(uint32_t background);

// Forgets what the picture holds, so that the next conversion converts every pixel. Called
// when DisplayBits is allocated afresh.
void InvalidatePicture();
// True when DisplayBits holds a picture converted at BufferWidth x BufferHeight since it was
// last allocated.
bool PictureIsConverted();
