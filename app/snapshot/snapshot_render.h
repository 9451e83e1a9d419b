// The viewer's fresh start, first frame and first clock tick, on the headless host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/snapshot/snapshot_options.h"

// Runs the viewer as a fresh start does, on the headless host with its clock and the local
// time held: built-in settings (no configuration file is read or written), a screen on which
// the frame's first placement gives a render window of the options' size, the start-up view at
// the options' angles. Once the first frame is shown and the drawing thread is idle, one clock
// tick at the options' time follows; the frame it brings (at the options' level) is what
// pixels receives, 0x00RRGGBB, top row first. With a model (options.model, read by the
// reader SetModelFileReader installed) the first frame shows it, fitted, and is drawn again
// at the options' level instead of the tick. With a turntable of N frames, pictures gets N
// pictures, the view turned by 360 i / N degrees about the vertical screen axis for picture i;
// else one. With a transparent background, pixels that no voxel covers are TransparentPixel.
// Then the program is closed as a person closes it. Returns 0, or 1 with a description in
// *error. Once per process.
[[nodiscard]] int RenderSnapshot(const SnapshotOptions& options,
                                 std::vector<std::vector<uint32_t>>* pictures, std::string* error);

// Stands for a background pixel of a transparent picture: no 0x00RRGGBB colour has it.
inline constexpr uint32_t TransparentPixel = 0xFF000000u;
