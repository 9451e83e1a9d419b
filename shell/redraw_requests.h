// Redraw requests: anything that changes what is visible ORs bits into RedrawFlags and posts
// the redraw event; the drawing thread takes the word with one atomic exchange.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint32_t RF_REPAINT = 0x01;      // show the last image again
constexpr uint32_t RF_RENDER = 0x02;       // render again
constexpr uint32_t RF_RESHADE = 0x04;      // recompute every object's shade table
constexpr uint32_t RF_FULL_DETAIL = 0x10;  // draw the full level at once, no preview
constexpr uint32_t RF_KEEP_BUFFER = 0x20;  // keep the frame buffer; only re-shade and convert

// The name of the redraw event semaphore.
inline constexpr const char* RedrawEventName = "\\sem32\\wrtevent";

// The one word the threads share; what a pass makes of it is its plan (render/pass/pass_plan.h).
extern std::atomic<uint32_t> RedrawFlags;

// ORs the bits into RedrawFlags and posts the redraw event. Returns 0.
int RequestRedraw(uint32_t bits);
