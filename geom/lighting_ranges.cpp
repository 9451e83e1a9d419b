/*
 * Limits the configured brightness and background colour, the start-up pass loading, correcting
 * and storing each in turn.
 */
#include "geom/lighting_ranges.h"

#include "geom/light.h"

float LampBrightnessInRange(float brightness) {
  // "Not greater than" also takes a NaN to the least brightness.
  if (!(brightness > LeastLampBrightness)) return LeastLampBrightness;
  return brightness > MostLampBrightness ? MostLampBrightness : brightness;
}

int32_t BackgroundColourInRange(int32_t colour) {
  if (colour <= LeastBackgroundColour) return LeastBackgroundColour;
  // 0x1000000 becomes 0x101010, not the nearest limit.
  return colour > MostBackgroundColour ? ColourBeyondRange : colour;
}

void BringConfiguredLightingIntoRange() {
  StoreLampBrightness(LampBrightnessInRange(LoadLampBrightness()));
  // A colour such as 0xFF000000 turns negative in the cast and so becomes 1.
  StoreBackgroundColour(static_cast<uint32_t>(
      BackgroundColourInRange(static_cast<int32_t>(LoadBackgroundColour()))));
}
