// The viewer's fresh start, first frame and first clock tick, rendered on the headless host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/snapshot/snapshot_options.h"

// Sets the viewer up as a fresh start does (built-in configuration, normalised light, the
// 32-band direction table, the start-up scene, the view composed on a render window of the
// options' size at zoom 1), draws the first frame, applies the first clock tick at the options'
// time and draws the frame that follows it at the options' level. pixels receives the render
// window, 0x00RRGGBB, top row first. Returns 0, or 1 with a description in *error.
int RenderSnapshot(const SnapshotOptions& options, std::vector<uint32_t>* pixels,
                   std::string* error);
