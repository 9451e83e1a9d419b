// The display surface: the 24-bit picture, kept in the off-screen bitmap that is blitted to
// the render window's presentation space, and the conversion's way straight into the window.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gpi/bitmaps.h"
#include "platform/gpi/pixel_surface.h"
#include "platform/types.h"
#include "render/conversion/conversion.h"
#include "render/frame/buffer_size.h"

struct Renderer;

// The picture of a renderer and how it reaches the render window. Drawing thread only.
struct DisplaySurface {
  // True where the render window's surface is the only copy of the picture (the viewer): a pass
  // converts into the window alone whenever the window has a surface, the part of the window
  // under feedback and a repaint are converted again from the frame buffer, and the bitmap is
  // made only for a window without a surface. False: the picture is kept beside the window.
  bool windowOnly = false;
  // True while the frame buffer and the shade tables hold what the last pass presented: no
  // pass has begun since, and the buffers kept their size.
  bool frameShown = false;
  // The picture: height rows of 3 x width bytes of the renderer's BufferSize, bottom row first,
  // each pixel blue, green, red, with spare bytes after the last row. It is the memory of the
  // bitmap below, a packed one of the buffer's size (its rows padded to 4 bytes are exactly
  // 3 x width bytes, the width being a multiple of 32), so the conversion writes the bitmap
  // itself and nothing copies the picture into it.
  uint8_t* bits = nullptr;
  PictureRecord picture;
  // The render window's presentation space (pels, micro, associated with the window's device
  // context), on which the picture is blitted and an empty scene is filled.
  HPS windowPS = nullptr;
  // The memory device context opened at the first sizing, its presentation space and the
  // bitmap, selected into it for good, whose pixels the picture is.
  HDC memoryContext = nullptr;
  HPS memoryPS = nullptr;
  BITMAPINFOHEADER2 bitmapHeader{};
  HBITMAP bitmap = nullptr;
  std::shared_ptr<PixelSurface> bitmapPixels;
  int32_t bitmapWidth = 0;
  int32_t bitmapHeight = 0;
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
  // The window tile marks of a direct presentation that builds on the window's last picture
  // and the rectangles made of them, kept for the next one.
  std::vector<uint8_t> windowTileMarks;
  std::vector<RECTL> changedRectangles;
};

// Releases the bitmap, the memory presentation space and its device context.
void CloseDisplaySurface(DisplaySurface* surface);

// Sets the presentation space the renderer draws on; a new target has never been shown the
// picture.
void SetRenderWindowPS(Renderer& renderer, HPS ps);

// Sizes the buffers for the render window rectangle (a picture of another size counts as none)
// and, on the first call, opens the memory device context and its presentation space and makes
// the bitmap (unless windowOnly: then the bitmap waits until a conversion needs it). An allocation failure ends the process through FailForMemory (exit code 1).
void SizeDisplaySurface(Renderer& renderer, const RECTL& rect);

// Gives the bitmap the buffers' size before a conversion writes the picture into it; until
// then it keeps the last picture shown, which a pass given up after a size change leaves on the
// screen. The bitmap keeps its memory within the largest size seen. FailForMemory when the
// pixels cannot be had.
void SizeBitmapToBuffer(Renderer& renderer);

// True when a bitmap exists with the size of the buffers.
bool BitmapMatchesBuffer(const Renderer& renderer);

// Blits the whole picture to the target with its lower-left corner at the target's lower-left
// corner. Nothing happens before the first sizing.
void PresentImage(Renderer& renderer, HPS target);

// Blits the region of the picture alone to the target (a part noted as overdrawn inside the
// region counts as shown again), or the whole picture when the target's size has changed since
// the whole picture was last copied to it (a window made smaller and then as large again has lost
// pixels outside the region). The bitmap must match the buffer (BitmapMatchesBuffer).
void PresentImageRegion(Renderer& renderer, HPS target, const RECTL& region);

// A window surface held locked while a pass converts the picture's changed pixels straight
// into it, instead of into the bitmap and then by a blit into the window.
struct DirectPresentation {
  std::shared_ptr<PixelSurface> surface;
  std::unique_lock<std::mutex> lock;
  WindowPixels pixels;
  bool whole = false;  // the conversion writes every pixel of the picture
};

// Locks the target's surface and returns true when the whole picture was last copied to it and
// it has not changed size since, and the bitmap matches the buffer (or windowOnly); otherwise
// holds nothing and returns false. Drawing thread.
// The conversion then marks the window tiles whose pixels it changes (pixels.changedTiles), and
// the end of the presentation tells the host of those alone.
bool BeginDirectPresentation(Renderer& renderer, HPS target, DirectPresentation* presentation);

// Locks the target's surface for a conversion that writes every pixel of the picture, which
// then needs nothing the window held before: true when the target has a surface and the bitmap
// matches the buffer (or windowOnly); otherwise holds nothing and returns false. Drawing thread.
bool BeginWholeDirectPresentation(const Renderer& renderer, HPS target,
                                  DirectPresentation* presentation);

// Copies the picture over the part of the window noted as overdrawn (feedback drawn over the
// last picture; the part of it inside the picture and the window) unless the conversion wrote
// that part too (overdrawnConverted), releases the surface after the pixels of the region (the
// picture's changed part) were written into it as well, and tells the host of both; a part
// noted as overdrawn inside them counts as shown again. After a whole presentation the window
// counts as showing the whole picture, as after PresentImage.
void EndDirectPresentation(Renderer& renderer, DirectPresentation* presentation,
                           const RECTL& region, const RECTL& overdrawn, bool overdrawnConverted);

// The marked tiles of the window pixels (changedTiles) as rectangles in window coordinates,
// clipped to area, which together cover every marked tile's part of it: bands of
// ChangeBandTileRows tile rows (counted from the area's lowest), in each the runs of columns
// where any of the band's rows is marked, a run going on over up to ChangeBridgedTiles unmarked
// columns. The rectangles come band by band from the bottom, in a band from the left: each
// band's are of the same rows and apart. Few rectangles, each a little larger than its tiles,
// cost the host less to show than many exact ones. Appended to *rectangles; marks of tiles
// outside the area are not read.
inline constexpr int32_t ChangeBandTileRows = 4;
inline constexpr int32_t ChangeBridgedTiles = 4;
void MarkedTileRectangles(const WindowPixels& pixels, const RECTL& area,
                          std::vector<RECTL>* rectangles);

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
