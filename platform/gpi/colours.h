// Colour modes and mixes of a presentation space. In index mode a colour is an index into the
// standard table of 16 colours; in RGB mode it is a 0x00RRGGBB value.
#pragma once

#include "platform/types.h"

// The standard colour table (index mode).
inline constexpr LONG CLR_BLACK = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_MAGENTA = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_WHITE = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKMAGENTA = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_DARKYELLOW = 14;
inline constexpr LONG CLR_PALEGRAY = 15;
inline constexpr LONG STANDARD_COLOUR_COUNT = 16;

// The 0x00RRGGBB value of a standard colour index, or -1 outside 0..15.
LONG StandardColourRgb(LONG index);

// Format of GpiCreateLogColorTable: colours become 0x00RRGGBB values.
inline constexpr LONG LCOLF_RGB = 3;
// Option of GpiCreateLogColorTable: back to index mode with the standard table.
inline constexpr ULONG LCOL_RESET = 0x0004;

// Mixes: how a drawn pixel combines with the pixel there.
inline constexpr LONG FM_OVERPAINT = 1;  // replaces it
inline constexpr LONG FM_XOR = 4;        // exclusive-or with the colour's RGB value

// With format LCOLF_RGB switches the space to RGB mode; with options LCOL_RESET (format 0)
// back to index mode. start, count and table are ignored for LCOLF_RGB and must be 0, 0 and null
// for a reset. Either switch sets the colour to 0 (black in both modes).
// 0 for an unknown handle or any other combination.
BOOL GpiCreateLogColorTable(HPS ps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG* table);

// Sets the colour of lines and arcs: 0..15 in index mode, 0..0xFFFFFF in RGB mode.
// 0 (colour unchanged) for a colour outside that range or an unknown handle.
BOOL GpiSetColor(HPS ps, LONG colour);

// Sets the mix of lines and arcs: FM_OVERPAINT or FM_XOR; 0 (unchanged) otherwise.
BOOL GpiSetMix(HPS ps, LONG mix);
