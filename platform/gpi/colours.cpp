/*
 * Keeps the colour state that drawing calls read from a presentation space. A colour is checked
 * and turned into 0x00RRGGBB once, when it is set, so GpiLine takes the stored colourRgb without
 * looking at the mode again; WinFillRect resolves its own colour argument through the same
 * ResolveColour. The setters check their arguments before they write, so a failed call leaves the
 * space as it was.
 */
#include "platform/gpi/colours.h"

#include "platform/gpi/gpi_records.h"

namespace {

// Index bit 0 is blue, bit 1 red, bit 2 green; bit 3 gives the darker shades, except that
// 8 (dark black) is dark grey and 15 (dark white) is pale grey.
constexpr uint32_t kStandardColours[STANDARD_COLOUR_COUNT] = {
    0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
};

// The colour is reset along with the mode because the old number need not be valid in the new one:
// 0x123456 is an RGB value but no table index.
void SetColourMode(PresentationSpaceRecord& space, ColourMode mode) {
  space.colourMode = mode;
  space.colour = 0;
  space.colourRgb = 0;
}

}  // namespace

LONG StandardColourRgb(LONG index) {
  if (index < 0 || index >= STANDARD_COLOUR_COUNT) return -1;
  return static_cast<LONG>(kStandardColours[index]);
}

// The same number means different colours in the two modes: 12 is 0x008000 by index but 0x00000C
// as RGB. On failure *rgb is left unwritten.
bool ResolveColour(const PresentationSpaceRecord& space, LONG colour, uint32_t* rgb) {
  if (space.colourMode == ColourMode::rgb) {
    if (colour < 0 || colour > 0x00FFFFFF) return false;
    *rgb = static_cast<uint32_t>(colour);
    return true;
  }
  if (colour < 0 || colour >= STANDARD_COLOUR_COUNT) return false;
  *rgb = kStandardColours[colour];
  return true;
}

BOOL GpiCreateLogColorTable(HPS ps, ULONG options, LONG format, LONG start, LONG count,
                            const LONG* table) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr) return 0;
  if (options == 0 && format == LCOLF_RGB) {
    SetColourMode(*space, ColourMode::rgb);
    return 1;
  }
  if (options == LCOL_RESET && format == 0 && start == 0 && count == 0 && table == nullptr) {
    SetColourMode(*space, ColourMode::index);
    return 1;
  }
  return 0;
}

BOOL GpiSetColor(HPS ps, LONG colour) {
  PresentationSpaceRecord* space = FindSpace(ps);
  uint32_t rgb = 0;
  if (space == nullptr || !ResolveColour(*space, colour, &rgb)) return 0;
  space->colour = colour;
  space->colourRgb = rgb;
  return 1;
}

BOOL GpiSetMix(HPS ps, LONG mix) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr || (mix != FM_OVERPAINT && mix != FM_XOR)) return 0;
  space->mix = mix;
  return 1;
}
