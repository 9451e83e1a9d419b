// The lamp brightness and background colour a person can set in the lighting dialog, and the
// dialog's rules that bring any other value into that range. The start applies the same rules
// to what a settings file holds, so that a damaged file cannot set what the dialog never
// could.
#pragma once

#include <cstdint>

constexpr float LeastLampBrightness = 0.001f;
constexpr float MostLampBrightness = 255.0f;
constexpr int32_t LeastBackgroundColour = 1;
constexpr int32_t MostBackgroundColour = 0xFFFFFF;
// What a colour beyond the most becomes.
constexpr int32_t ColourBeyondRange = 0x101010;

// A brightness not above the least (a NaN too) becomes the least, one above the most the most.
float LampBrightnessInRange(float brightness);
// The colour read as a signed 32-bit value: 1 or less becomes 1, above 0xFFFFFF 0x101010.
int32_t BackgroundColourInRange(int32_t colour);

// Start: brings the brightness and the colour of TheConfig into range in place.
void BringConfiguredLightingIntoRange();
