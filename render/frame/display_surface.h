// The display surface: the 24-bit picture, the off-screen bitmap it is copied into, and the
// copy of that bitmap to the render window's presentation space.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gpi/bitmaps.h"
#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"
#include "render/conversion/conversion.h"
#include "render/frame/buffer_size.h"

struct Renderer;

// The picture of a renderer and how it reaches the render window. Drawing thread only.
struct DisplaySurface {
  // The picture: height rows of 3 x width bytes of the renderer's BufferSize, bottom row first,
  // each pixel blue, green, red, with spare bytes after the last row.
  uint8_t* bits = nullptr;
  size_t bitsBytes = 0;     // that the size in use needs
  size_t bitsCapacity = 0;  // of the block allocated: the largest size's since it was
  PictureRecord picture;
  // The render window's presentation space (pels, micro, associated with the window's device
  // context), on which the picture is blitted and an empty scene is filled.
  HPS windowPS = nullptr;
  // The off-screen bitmap the picture is copied into, on a memory device context opened at
  // the first sizing.
  HDC memoryContext = nullptr;
  HPS memoryPS = nullptr;
  BITMAPINFOHEADER2 bitmapHeader{};
  BITMAPINFO2 bitmapInfo{};
  HBITMAP bitmap = nullptr;
  int32_t bitmapWidth = 0;
  int32_t bitmapHeight = 0;
  // Set by a direct presentation: the window and the picture are newer than the bitmap, which
  // then has the size of the buffer.
  bool bitmapLags = false;
  // The window surface that the whole picture was last copied to, and its count of size changes
  // then. A window made smaller and then as large again keeps its size but not its pixels: only
  // the count tells. Held weakly, so that a surface made later at the same address is never
  // taken for it.
  std::weak_ptr<PixelSurface> presentedSurface;
  uint64_t presentedResizeCount = 0;
  // The window size of the last pass's presentation: a window of another size holds pixels that
  // the picture has never covered.
  LONG presentedWidth = -1;
  LONG presentedHeight = -1;
};

// Sets the presentation space the renderer draws on; a new target has never been shown the
// picture.
void SetRenderWindowPS(Renderer& renderer, HPS ps);

// Sizes the buffers for the render window rectangle, allocates the picture afresh when its
// block is too small for the size (a kept block of another size counts as holding no picture)
// and, on the first call, opens the memory device context and its presentation space.
// An allocation failure ends the process through FailForMemory (exit code 1).
void SizeDisplaySurface(Renderer& renderer, const RECTL& rect);

// True when a bitmap exists with the size of the buffers.
bool BitmapMatchesBuffer(const Renderer& renderer);

// Copies the picture to the target with its lower-left corner at the target's lower-left
// corner. recreate: make a new bitmap of the buffers' size from the picture (needed when the
// size changed or no bitmap exists); otherwise the existing bitmap is shown again, refreshed
// from the picture when the sizes agree. Without a bitmap and without recreate nothing happens.
void PresentImage(Renderer& renderer, HPS target, int recreate);

// Copies the region of the picture into the existing bitmap and blits the region alone to the
// target (a part noted as overdrawn inside the region counts as shown again), or the whole bitmap
// when the target's size has changed since the whole picture was last copied to it (a window made
// smaller and then as large again has lost pixels outside the region). The bitmap must match the
// buffer (BitmapMatchesBuffer).
void PresentImageRegion(Renderer& renderer, HPS target, const RECTL& region);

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
bool BeginDirectPresentation(const Renderer& renderer, HPS target,
                             DirectPresentation* presentation);

// Releases the surface after the pixels of the region (the picture's changed part) were
// written into it, tells the host, and notes that the bitmap now lags behind the picture (it is
// brought up to date before it is shown or before the picture changes size).
void EndDirectPresentation(Renderer& renderer, DirectPresentation* presentation,
                           const RECTL& region);

// Puts the presentation space in RGB colour mode, so that colours given to it are 0x00RRGGBB.
void SetupColourMode(HPS ps);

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
