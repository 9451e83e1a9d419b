// Off-screen bitmaps of 24 bits per pixel. A bitmap's pixels live in a pixel surface: selected
// into a memory presentation space, the space draws into it and blits from it read it.
#pragma once

#include "platform/types.h"

// Describes a bitmap, or the layout of a block of bits. Bits are bottom row first, each pixel
// blue, green, red, each row padded to a multiple of 4 bytes.
struct BITMAPINFOHEADER2 {
  ULONG headerSize;      // sizeof(BITMAPINFOHEADER2), 64
  LONG width;            // pixels, 1..32768
  LONG height;           // pixels, 1..32768; width x height at most 8224 x 8224
  USHORT planes;         // 1
  USHORT bitCount;       // 24
  ULONG compression;     // BCA_UNCOMP
  ULONG resolutionX;     // recorded, not used
  ULONG resolutionY;     // recorded, not used
  ULONG coloursUsed;     // 0: no colour table
  ULONG colourEncoding;  // 0
  ULONG identifier;      // the caller's own
  ULONG reserved[6];     // 0
};
static_assert(sizeof(BITMAPINFOHEADER2) == 64);

// The layout of the bits passed to GpiCreateBitmap and GpiSetBitmapBits. With 24 bits per pixel
// there is no colour table, so it is the header alone.
struct BITMAPINFO2 {
  BITMAPINFOHEADER2 header;
};

inline constexpr ULONG BCA_UNCOMP = 0;

// Options of GpiCreateBitmap. CBM_INIT: initialise the pixels from the bits. CBM_PACKED: keep
// the pixels in the bits' own layout (PixelSurface::Layout::packed, three bytes a pixel rather
// than a word), so that the owner can write rows of bits straight into the bitmap's surface;
// a space with such a bitmap selected draws through a copy in words.
inline constexpr ULONG CBM_INIT = 0x0001;
inline constexpr ULONG CBM_PACKED = 0x0200;

// The failure result of GpiSetBitmap, distinct from every bitmap and from null.
inline const HBITMAP HBM_ERROR = reinterpret_cast<HBITMAP>(static_cast<intptr_t>(-1));

// Creates a bitmap of the header's size (planes 1, 24 bits, uncompressed, header size 64).
// options is 0 (pixels black) or CBM_INIT: the bits, laid out as `info` says, fill the
// overlapping lower-left part and the rest is black; either may be combined with CBM_PACKED.
// ps is any presentation space.
// Null on a bad argument, an unknown space or when the pixels cannot be allocated.
HBITMAP GpiCreateBitmap(HPS ps, const BITMAPINFOHEADER2* header, ULONG options,
                        const BYTE* bits, const BITMAPINFO2* info);

// Selects the bitmap into a memory presentation space, which then draws into it, and returns
// the bitmap selected before (null if none). A null bitmap deselects. A bitmap is selected into
// one space at a time. HBM_ERROR (nothing changes) for a space that is not a memory space,
// an unknown handle, or a bitmap selected into another space.
HBITMAP GpiSetBitmap(HPS memoryPs, HBITMAP bitmap);

// Replaces scan lines firstScan.. of the bitmap selected into the space with `scans` rows of
// bits laid out as `info` says (its width gives the row length; columns beyond the bitmap are
// skipped). Lines beyond the bitmap's top are not set. Returns the number of lines set, or
// GPI_ALTERROR for a negative first line or count, null bits or info, a bad layout, no bitmap
// selected or an unknown space.
LONG GpiSetBitmapBits(HPS ps, LONG firstScan, LONG scans, const BYTE* bits,
                      const BITMAPINFO2* info);

// Option of GpiResizeBitmap: the caller is about to set every pixel, so the pixels are left as
// they lie in the bitmap's memory rather than kept in place.
inline constexpr ULONG RBM_DISCARD = 0x0001;

// Gives the bitmap the header's width and height (the rest of the header as GpiCreateBitmap
// wants it), whether or not it is selected. options 0: the overlapping lower-left part keeps
// its pixels, new pixels are black; RBM_DISCARD: every pixel is undefined. The bitmap keeps its
// memory while the new size fits in the largest it has had. 0 (nothing changes) for an unknown
// bitmap, a bad header, an unknown option or when the pixels cannot be allocated.
BOOL GpiResizeBitmap(HBITMAP bitmap, const BITMAPINFOHEADER2* header, ULONG options);

// Deletes a bitmap. 0 for an unknown one and for one still selected into a space.
BOOL GpiDeleteBitmap(HBITMAP bitmap);

// Writes the bitmap formats as pairs of (planes, bits per pixel): the one format is (1, 24);
// values after the first pair are 0. 0 for an unknown space, a negative count or null formats.
BOOL GpiQueryDeviceBitmapFormats(HPS ps, LONG count, LONG* formats);
