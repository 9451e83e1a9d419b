// The display surface: the size of the frame buffer and of the picture, the 24-bit picture
// itself (DisplayBits), the off-screen bitmap it is copied into, and the copy of that bitmap to
// the render window's presentation space.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"
#include "render/conversion/conversion.h"

// Size of the frame buffer and the picture: the window's size rounded to a multiple of 32
// plus 32 (RoundedBufferExtent), the height as BufferHeightFor gives it. Drawing thread only.
extern int32_t BufferWidth;
extern int32_t BufferHeight;
// A window of at most MaxBufferHeight rows gets a buffer of at most MaxBufferHeight rows, so
// that those of 1247 to 1280 rows keep the buffer of exactly 1280 rows they always had.
inline constexpr int32_t MaxBufferHeight = 1280;
// The tallest window surface the window services keep: rows above it are never shown.
inline constexpr int32_t MaxWindowHeight = 8192;

// ((extent + 1) / 32) x 32 + 32, with a zero or negative extent taken as 0 (at least 32).
constexpr int64_t RoundedBufferExtent(int64_t extent) {
  return (extent < 0 ? 0 : extent + 1) / 32 * 32 + 32;
}

// The buffer height for a window of windowHeight rows: its rounded height, cut to
// MaxBufferHeight for a window of at most MaxBufferHeight rows and to the rounded
// MaxWindowHeight for a taller one, so that every row the window can show is covered.
constexpr int64_t BufferHeightFor(int64_t windowHeight) {
  const int64_t rounded = RoundedBufferExtent(windowHeight);
  if (windowHeight <= MaxBufferHeight) return rounded < MaxBufferHeight ? rounded : MaxBufferHeight;
  const int64_t tallest = RoundedBufferExtent(MaxWindowHeight);
  return rounded < tallest ? rounded : tallest;
}
inline constexpr int32_t MaxTallBufferHeight =
    static_cast<int32_t>(BufferHeightFor(MaxWindowHeight));

// Entry y is y x BufferWidth, for y = 0..BufferHeight.
extern int32_t RowOffsets[MaxTallBufferHeight + 1];
// BufferHeight rows of 3 x BufferWidth bytes, bottom row first, each pixel blue, green, red.
extern uint8_t* DisplayBits;

// The render window's presentation space (pels, micro, associated with the window's device
// context), on which the picture is blitted and an empty scene is filled. Set by the window
// code when the render window is created.
extern HPS RenderWindowPS;
void SetRenderWindowPS(HPS ps);

// Sets BufferWidth, BufferHeight and RowOffsets for a window of width x height pixels, without
// touching any allocation. Returns 0, or 1 when the buffers would be too large to address.
[[nodiscard]] int SetBufferSize(int64_t width, int64_t height);

// Sizes the buffers for the render window rectangle, (re)allocates DisplayBits when its size
// changes and, on the first call, opens the memory device context and its presentation space.
// An allocation failure ends the process through FailForMemory (exit code 1).
// Returns 0.
int SizeDisplaySurface(LONG left, LONG bottom, LONG right, LONG top);

// True when a bitmap exists with the size BufferWidth x BufferHeight.
bool BitmapMatchesBuffer();

// Copies the picture to the target with its lower-left corner at the target's lower-left
// corner. recreate: make a new bitmap of BufferWidth x BufferHeight from DisplayBits (needed
// when the size changed or no bitmap exists); otherwise the existing bitmap is shown again,
// refreshed from DisplayBits when the sizes agree. Without a bitmap and without recreate
// nothing happens.
void PresentImage(HPS target, int recreate);

// Copies the region of DisplayBits into the existing bitmap and blits the region alone to the
// target (a part noted as overdrawn inside the region counts as shown again), or the whole bitmap
// when the target's size has changed since the whole picture was last copied to it (a window made
// smaller and then as large again has lost pixels outside the region). The bitmap must match the
// buffer (BitmapMatchesBuffer).
void PresentImageRegion(HPS target, const RECTL& region);

// A window surface held locked while a pass converts the picture's changed pixels straight
// into it, instead of into the bitmap and then by a blit into the window.
struct DirectPresentation {
  std::shared_ptr<PixelSurface> surface;
  std::unique_lock<std::mutex> lock;
  WindowPixels pixels;
};

// Locks the target's surface and returns true when the whole picture was last copied to it and
// it has not changed size since, and the bitmap matches the buffer; otherwise holds nothing
// and returns false. Drawing thread.
bool BeginDirectPresentation(HPS target, DirectPresentation* presentation);

// Releases the surface after the pixels of the region (the picture's changed part) were
// written into it, tells the host, and notes that the bitmap now lags behind DisplayBits (it is
// brought up to date before it is shown or before DisplayBits changes size).
void EndDirectPresentation(DirectPresentation* presentation, const RECTL& region);

// Puts RenderWindowPS in RGB colour mode, so that colours given to it are 0x00RRGGBB.
void SetupColourMode();

// Tells the renderer that the render window shows something other than its last picture
// (feedback drawn over it, a fill): the next pass then copies the whole picture again rather
// than only the part that changed. Any thread.
void NoteWindowOverdrawn();
// The same for a part of the window only (window coordinates, right and top exclusive): the
// next pass copies that part again with the part that changed.
void NoteWindowOverdrawn(const RECTL& region);
// True when the render window holds exactly the last picture presented (a whole presentation
// happened and nothing was noted since). Clears nothing.
bool WindowShowsPicture();
// True when the render window holds the last picture presented except inside *region, the
// union of the parts noted since; false when it is all of it or nothing. Clears nothing.
bool WindowOverdrawnOnlyIn(RECTL* region);
