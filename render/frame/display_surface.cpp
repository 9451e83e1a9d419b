#include "render/frame/display_surface.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/dos/memory_failure.h"
#include "platform/gpi/bit_blt.h"
#include "platform/gpi/bitmaps.h"
#include "platform/gpi/gpi.h"
#include "render/conversion/conversion.h"
#include "render/frame/frame_tiles.h"
#include "render/frame/pixel_region.h"
#include "render/pass/renderer.h"

// Pixels of the picture are read as the low three bytes of a little-endian word.
static_assert(std::endian::native == std::endian::little);

namespace {

// What the render window shows: the last picture once a whole presentation happened, less
// what was noted as overdrawn since (all of it, or a region).
struct WindowState {
  std::mutex lock;
  bool picturePresented = false;
  bool overdrawnWhole = false;
  RECTL overdrawn = EmptyRegion;
};

WindowState& Window() {
  static auto* state = new WindowState;  // never destroyed: any thread may note
  return *state;
}

void NotePicturePresented() {
  std::lock_guard<std::mutex> guard(Window().lock);
  Window().picturePresented = true;
  Window().overdrawnWhole = false;
  Window().overdrawn = EmptyRegion;
}

// A presentation of the region repairs what was overdrawn inside it; what lies beyond the
// bitmap lies beyond the window too.
void NoteRegionPresented(const RECTL& region, const RECTL& bitmapArea) {
  std::lock_guard<std::mutex> guard(Window().lock);
  WindowState& window = Window();
  const RECTL visible = RegionIntersection(window.overdrawn, bitmapArea);
  if (RegionEquals(RegionUnion(region, visible), region) || RegionIsEmpty(visible)) {
    window.overdrawn = EmptyRegion;
  }
}
BITMAPINFOHEADER2 MakeHeader(LONG width, LONG height) {
  BITMAPINFOHEADER2 header{};
  header.headerSize = sizeof(BITMAPINFOHEADER2);
  header.width = width;
  header.height = height;
  header.planes = 1;
  header.bitCount = 24;
  header.compression = BCA_UNCOMP;
  header.resolutionX = 70;
  header.resolutionY = 70;
  header.coloursUsed = 0;
  header.colourEncoding = 0;
  header.identifier = 1;
  return header;
}

void OpenMemoryContext(DisplaySurface* surface) {
  DEVOPENSTRUC data{"Display", nullptr, nullptr, nullptr};
  surface->memoryContext = DevOpenDC(nullptr, OD_MEMORY, "*", 4, &data, nullptr);
  SIZEL size{0, 0};
  surface->memoryPS =
      GpiCreatePS(nullptr, surface->memoryContext, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  // The answer is not needed: the picture is always one plane of 24 bits.
  LONG formats[2] = {0, 0};
  GpiQueryDeviceBitmapFormats(surface->memoryPS, 2, formats);
  surface->bitmapHeader = MakeHeader(16, 16);
}

// Gives the bitmap the buffer's size, making it at the first call, and points the picture at
// its pixels. A bitmap of another size holds no picture of this one: its pixels are left for the
// conversion to write.
void SizeBitmap(DisplaySurface* surface, const BufferSize& size) {
  surface->bitmapHeader.width = size.width;
  surface->bitmapHeader.height = size.height;
  if (!surface->bitmap) {
    surface->bitmap =
        GpiCreateBitmap(surface->memoryPS, &surface->bitmapHeader, CBM_PACKED, nullptr, nullptr);
    if (!surface->bitmap || GpiSetBitmap(surface->memoryPS, surface->bitmap) != nullptr) {
      FailForMemory();
    }
    surface->bitmapPixels = GpiQuerySurface(surface->memoryPS);
  } else if (!GpiResizeBitmap(surface->bitmap, &surface->bitmapHeader, RBM_DISCARD)) {
    FailForMemory();
  }
  if (!surface->bitmapPixels) FailForMemory();
  std::lock_guard<std::mutex> guard(surface->bitmapPixels->mutex());
  // Rows of a width that is a multiple of 4 need no padding: the picture's rows are the
  // bitmap's.
  if (surface->bitmapPixels->stride() != 3 * static_cast<size_t>(size.width)) std::abort();
  surface->bits = surface->bitmapPixels->bytesRow(0);
  surface->bitmapWidth = size.width;
  surface->bitmapHeight = size.height;
}

void Blit(const DisplaySurface& surface, HPS target, const RECTL& region) {
  POINTL points[3] = {
      {region.xLeft, region.yBottom}, {region.xRight, region.yTop}, {region.xLeft, region.yBottom}};
  GpiBitBlt(target, surface.memoryPS, 3, points, ROP_SRCCOPY, BBO_IGNORE);
}

// The target's surface and its count of size changes now (null and 0 without a surface).
std::pair<std::shared_ptr<PixelSurface>, uint64_t> TargetSizeState(HPS target) {
  std::shared_ptr<PixelSurface> surface = GpiQuerySurface(target);
  if (!surface) return {nullptr, 0};
  std::lock_guard<std::mutex> guard(surface->mutex());
  const uint64_t count = surface->resizeCount();
  return {std::move(surface), count};
}

// Copies the whole bitmap to the target and remembers the target's size state, taken before
// the copy so that a resize during it counts as one after it.
void BlitWhole(DisplaySurface* display, HPS target) {
  const auto [surface, resizeCount] = TargetSizeState(target);
  Blit(*display, target, RECTL{0, 0, display->bitmapWidth, display->bitmapHeight});
  display->presentedSurface = surface;
  display->presentedResizeCount = resizeCount;
  NotePicturePresented();
}

}  // namespace

void SetRenderWindowPS(Renderer& renderer, HPS ps) {
  renderer.surface.windowPS = ps;
  // A new target has never been shown the picture.
  std::lock_guard<std::mutex> guard(Window().lock);
  Window().picturePresented = false;
}

void CloseDisplaySurface(DisplaySurface* surface) {
  if (surface->memoryPS) GpiSetBitmap(surface->memoryPS, nullptr);
  if (surface->bitmap) GpiDeleteBitmap(surface->bitmap);
  if (surface->memoryPS) GpiDestroyPS(surface->memoryPS);
  if (surface->memoryContext) DevCloseDC(surface->memoryContext);
  surface->bitmap = nullptr;
  surface->bitmapPixels.reset();
  surface->memoryPS = nullptr;
  surface->memoryContext = nullptr;
  surface->bits = nullptr;
}

void SizeDisplaySurface(Renderer& renderer, const RECTL& rect) {
  DisplaySurface& surface = renderer.surface;
  const int32_t width = renderer.size.width;
  const int32_t height = renderer.size.height;
  if (SetBufferSize(&renderer.size, static_cast<int64_t>(rect.xRight) - rect.xLeft,
                    static_cast<int64_t>(rect.yTop) - rect.yBottom) != 0) {
    FailForMemory();
  }
  // What the bitmap holds is no picture of the new size, even where that is the size of the
  // last one converted.
  if (renderer.size.width != width || renderer.size.height != height) {
    InvalidatePicture(&surface.picture);
  }
  if (renderer.size.width != width || renderer.size.height != height) surface.frameShown = false;
  if (!surface.memoryContext) OpenMemoryContext(&surface);
  if (!surface.bitmap && !surface.windowOnly) SizeBitmap(&surface, renderer.size);
}

void SizeBitmapToBuffer(Renderer& renderer) {
  if (!renderer.surface.memoryContext || BitmapMatchesBuffer(renderer)) return;
  // A window made smaller and then larger again within the largest size seen keeps its block:
  // a fresh one would cost a page fault on every page at its first conversion.
  SizeBitmap(&renderer.surface, renderer.size);
}

bool BitmapMatchesBuffer(const Renderer& renderer) {
  const DisplaySurface& surface = renderer.surface;
  return surface.bitmap && surface.bitmapWidth == renderer.size.width &&
         surface.bitmapHeight == renderer.size.height;
}

void PresentImage(Renderer& renderer, HPS target) {
  if (!renderer.surface.bitmap) return;
  BlitWhole(&renderer.surface, target);
}

void PresentImageRegion(Renderer& renderer, HPS target, const RECTL& region) {
  if (!BitmapMatchesBuffer(renderer)) return;
  DisplaySurface& display = renderer.surface;
  const auto [surface, resizeCount] = TargetSizeState(target);
  if (surface && surface == display.presentedSurface.lock() &&
      resizeCount == display.presentedResizeCount) {
    Blit(display, target, region);
    NoteRegionPresented(region, RECTL{0, 0, display.bitmapWidth, display.bitmapHeight});
  } else {
    BlitWhole(&display, target);
  }
}

bool BeginDirectPresentation(Renderer& renderer, HPS target, DirectPresentation* presentation) {
  if (!renderer.surface.windowOnly && !BitmapMatchesBuffer(renderer)) return false;
  std::shared_ptr<PixelSurface> surface = GpiQuerySurface(target);
  if (!surface || surface != renderer.surface.presentedSurface.lock()) return false;
  std::unique_lock<std::mutex> lock(surface->mutex());
  if (surface->resizeCount() != renderer.surface.presentedResizeCount) return false;
  // The window keeps what it showed: only the tiles whose pixels the conversion changes need
  // showing again.
  const int32_t columns = (surface->width() + TileWidth - 1) / TileWidth;
  const int32_t rows = (surface->height() + TileRows - 1) / TileRows;
  std::vector<uint8_t>& marks = renderer.surface.windowTileMarks;
  marks.assign(static_cast<size_t>(columns) * rows, 0);
  presentation->pixels = WindowPixels{surface->row(0), surface->width(), surface->height(),
                                      marks.data(), columns};
  presentation->lock = std::move(lock);
  presentation->surface = std::move(surface);
  return true;
}

bool BeginWholeDirectPresentation(const Renderer& renderer, HPS target,
                                  DirectPresentation* presentation) {
  if (!renderer.surface.windowOnly && !BitmapMatchesBuffer(renderer)) return false;
  std::shared_ptr<PixelSurface> surface = GpiQuerySurface(target);
  if (!surface) return false;
  std::unique_lock<std::mutex> lock(surface->mutex());
  presentation->pixels = WindowPixels{surface->row(0), surface->width(), surface->height()};
  presentation->whole = true;
  presentation->lock = std::move(lock);
  presentation->surface = std::move(surface);
  return true;
}

void EndDirectPresentation(Renderer& renderer, DirectPresentation* presentation,
                           const RECTL& region, const RECTL& overdrawn, bool overdrawnConverted) {
  const DisplaySurface& display = renderer.surface;
  const WindowPixels pixels = presentation->pixels;
  const RECTL shownArea{0, 0, std::min(renderer.size.width, pixels.width),
                        std::min(renderer.size.height, pixels.height)};
  if (presentation->whole) {
    // The size state is taken under the lock that the conversion held, so no resize came
    // between the pixels and the record.
    renderer.surface.presentedSurface = presentation->surface;
    renderer.surface.presentedResizeCount = presentation->surface->resizeCount();
    presentation->lock.unlock();
    NotePicturePresented();
    if (!RegionIsEmpty(shownArea)) presentation->surface->notifyChanged(shownArea);
    presentation->surface.reset();
    return;
  }
  const RECTL repaired = RegionIntersection(overdrawn, shownArea);
  if (!RegionIsEmpty(repaired) && !overdrawnConverted) {
    // The conversion wrote only what changed; the rest of the feedback's part comes from the
    // picture, which nobody but this thread writes.
    std::lock_guard<std::mutex> guard(display.bitmapPixels->mutex());
    CopySurfacePixels(*presentation->surface, repaired.xLeft, repaired.yBottom,
                      *display.bitmapPixels, repaired.xLeft, repaired.yBottom,
                      repaired.xRight - repaired.xLeft, repaired.yTop - repaired.yBottom);
  }
  presentation->lock.unlock();
  // The conversion writes nothing outside the region.
  const RECTL shown = RegionIntersection(region, shownArea);
  if (pixels.changedTiles) {
    std::vector<RECTL>& changed = renderer.surface.changedRectangles;
    changed.clear();
    MarkedTileRectangles(pixels, shown, &changed);
    // One notice, so that the host hears once of them all.
    presentation->surface->notifyChanged(changed.data(), changed.size());
  } else if (!RegionIsEmpty(shown)) {
    presentation->surface->notifyChanged(shown);
  }
  if (!RegionIsEmpty(repaired)) {
    presentation->surface->notifyChanged(repaired);
    NoteRegionPresented(RegionUnion(region, repaired), shownArea);
  }
  presentation->surface.reset();
}

void MarkedTileRectangles(const WindowPixels& pixels, const RECTL& area,
                          std::vector<RECTL>* rectangles) {
  if (!pixels.changedTiles || RegionIsEmpty(area)) return;
  // Only the tiles that reach into the area are looked at.
  const int32_t firstColumn = std::max<int32_t>(area.xLeft, 0) / TileWidth;
  const int32_t endColumn =
      std::min(pixels.tileColumns, (area.xRight + TileWidth - 1) / TileWidth);
  const int32_t firstRow = std::max<int32_t>(area.yBottom, 0) / TileRows;
  const int32_t endRow = (std::min(area.yTop, pixels.height) + TileRows - 1) / TileRows;
  if (endColumn <= firstColumn) return;
  // The marks of each column of a band, any of its tile rows.
  std::vector<uint8_t> band(static_cast<size_t>(endColumn - firstColumn));
  for (int32_t bandRow = firstRow; bandRow < endRow; bandRow += ChangeBandTileRows) {
    const int32_t bandEnd = std::min(bandRow + ChangeBandTileRows, endRow);
    std::memcpy(band.data(),
                pixels.changedTiles + static_cast<size_t>(bandRow) * pixels.tileColumns + firstColumn,
                band.size());
    for (int32_t row = bandRow + 1; row < bandEnd; ++row) {
      const uint8_t* marks =
          pixels.changedTiles + static_cast<size_t>(row) * pixels.tileColumns + firstColumn;
      for (size_t i = 0; i < band.size(); ++i) band[i] |= marks[i];
    }
    const int32_t columns = static_cast<int32_t>(band.size());
    for (int32_t column = 0; column < columns;) {
      if (!band[column]) {
        ++column;
        continue;
      }
      // A run ends at a marked column followed by more than ChangeBridgedTiles unmarked ones.
      int32_t last = column;
      for (int32_t next = column + 1; next < columns && next - last <= ChangeBridgedTiles + 1;
           ++next) {
        if (band[next]) last = next;
      }
      const RECTL run = RegionIntersection(
          RECTL{(firstColumn + column) * TileWidth, bandRow * TileRows,
                (firstColumn + last + 1) * TileWidth, bandEnd * TileRows},
          area);
      if (!RegionIsEmpty(run)) rectangles->push_back(run);
      column = last + 1;
    }
  }
}

void SetupColourMode(HPS ps) { GpiCreateLogColorTable(ps, 0, LCOLF_RGB, 0, 0, nullptr); }

void NoteWindowOverdrawn() {
  std::lock_guard<std::mutex> guard(Window().lock);
  Window().overdrawnWhole = true;
}

void NoteWindowOverdrawn(const RECTL& region) {
  if (RegionIsEmpty(region)) return;
  std::lock_guard<std::mutex> guard(Window().lock);
  Window().overdrawn = RegionUnion(Window().overdrawn, region);
}

bool WindowShowsPicture() {
  std::lock_guard<std::mutex> guard(Window().lock);
  const WindowState& window = Window();
  return window.picturePresented && !window.overdrawnWhole && RegionIsEmpty(window.overdrawn);
}

bool WindowOverdrawnOnlyIn(RECTL* region) {
  std::lock_guard<std::mutex> guard(Window().lock);
  const WindowState& window = Window();
  if (!window.picturePresented || window.overdrawnWhole || RegionIsEmpty(window.overdrawn)) {
    return false;
  }
  *region = window.overdrawn;
  return true;
}
