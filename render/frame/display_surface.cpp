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
  surface->bitmapInfo.header = surface->bitmapHeader;
}

void Blit(const DisplaySurface& surface, HPS target, const RECTL& region) {
  POINTL points[3] = {
      {region.xLeft, region.yBottom}, {region.xRight, region.yTop}, {region.xLeft, region.yBottom}};
  GpiBitBlt(target, surface.memoryPS, 3, points, ROP_SRCCOPY, BBO_IGNORE);
}

// Replaces the region of the selected bitmap's pixels by the region of the picture: what
// GpiSetBitmapBits does for whole rows, limited to the columns that changed.
void StoreRegionInBitmap(const Renderer& renderer, const RECTL& region) {
  std::shared_ptr<PixelSurface> pixels = GpiQuerySurface(renderer.surface.memoryPS);
  if (!pixels) return;
  {
    std::lock_guard<std::mutex> guard(pixels->mutex());
    if (pixels->width() < region.xRight || pixels->height() < region.yTop) return;
    for (int32_t y = region.yBottom; y < region.yTop; ++y) {
      const uint8_t* source =
          renderer.surface.bits + 3 * static_cast<size_t>(renderer.size.rowOffsets[y]);
      uint32_t* row = pixels->row(y);
      // Four bytes read per pixel: the picture has spare bytes after its last row.
      for (int32_t x = region.xLeft; x < region.xRight; ++x) {
        uint32_t colour;
        std::memcpy(&colour, source + 3 * x, 4);
        row[x] = colour & 0xFFFFFFu;
      }
    }
  }
  pixels->notifyChanged(region);
}

// Brings the bitmap up to the picture.
void CatchUpBitmap(DisplaySurface* surface) {
  if (!surface->bitmapLags) return;
  surface->bitmapLags = false;
  GpiSetBitmap(surface->memoryPS, surface->bitmap);
  GpiSetBitmapBits(surface->memoryPS, 0, surface->bitmapHeight, surface->bits,
                   &surface->bitmapInfo);
  GpiSetBitmap(surface->memoryPS, nullptr);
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

void SizeDisplaySurface(Renderer& renderer, const RECTL& rect) {
  DisplaySurface& surface = renderer.surface;
  const BufferSize& size = renderer.size;
  if (SetBufferSize(&renderer.size, static_cast<int64_t>(rect.xRight) - rect.xLeft,
                    static_cast<int64_t>(rect.yTop) - rect.yBottom) != 0) {
    FailForMemory();
  }
  // The picture is about to take another size and the bitmap must keep the last picture shown.
  if (surface.bitmapWidth != size.width || surface.bitmapHeight != size.height) {
    CatchUpBitmap(&surface);
  }
  const size_t needed = 3 * static_cast<size_t>(size.width) * (size.height + 2) + 4;
  if (!surface.bits || needed != surface.bitsBytes) {
    // The block holds no picture of the new size, even where that is the size of the last one
    // converted.
    InvalidatePicture(&surface.picture);
    surface.bitsBytes = needed;
    // A window made smaller and then larger again within the largest size seen keeps its
    // block: a fresh one would cost a page fault on every page at its first conversion.
    if (!surface.bits || needed > surface.bitsCapacity) {
      std::free(surface.bits);
      surface.bits = static_cast<uint8_t*>(std::malloc(needed));
      if (!surface.bits) FailForMemory();
      surface.bitsCapacity = needed;
    }
  }
  if (!surface.memoryContext) OpenMemoryContext(&surface);
}

bool BitmapMatchesBuffer(const Renderer& renderer) {
  const DisplaySurface& surface = renderer.surface;
  return surface.bitmap && surface.bitmapWidth == renderer.size.width &&
         surface.bitmapHeight == renderer.size.height;
}

void PresentImage(Renderer& renderer, HPS target, int recreate) {
  DisplaySurface& surface = renderer.surface;
  if (!surface.memoryPS || !surface.bits) return;
  if (recreate) {
    GpiSetBitmap(surface.memoryPS, nullptr);
    if (surface.bitmap) GpiDeleteBitmap(surface.bitmap);
    surface.bitmapHeader.width = renderer.size.width;
    surface.bitmapHeader.height = renderer.size.height;
    surface.bitmapInfo.header = surface.bitmapHeader;
    surface.bitmap = GpiCreateBitmap(surface.memoryPS, &surface.bitmapHeader, CBM_INIT,
                                     surface.bits, &surface.bitmapInfo);
    surface.bitmapLags = false;
    surface.bitmapWidth = surface.bitmap ? renderer.size.width : 0;
    surface.bitmapHeight = surface.bitmap ? renderer.size.height : 0;
    if (!surface.bitmap) return;
    GpiSetBitmap(surface.memoryPS, surface.bitmap);
  } else {
    if (!surface.bitmap) return;
    GpiSetBitmap(surface.memoryPS, surface.bitmap);
    // After a size change whose pass was abandoned the picture no longer fits the bitmap or
    // was never converted, and the bitmap still holds the last picture shown.
    if (BitmapMatchesBuffer(renderer) && PictureIsConverted(renderer)) {
      GpiSetBitmapBits(surface.memoryPS, 0, renderer.size.height, surface.bits,
                       &surface.bitmapInfo);
      surface.bitmapLags = false;
    }
  }
  BlitWhole(&surface, target);
  GpiSetBitmap(surface.memoryPS, nullptr);
}

void PresentImageRegion(Renderer& renderer, HPS target, const RECTL& region) {
  if (!BitmapMatchesBuffer(renderer)) return;
  DisplaySurface& display = renderer.surface;
  CatchUpBitmap(&display);
  GpiSetBitmap(display.memoryPS, display.bitmap);
  if (!RegionIsEmpty(region)) StoreRegionInBitmap(renderer, region);
  const auto [surface, resizeCount] = TargetSizeState(target);
  if (surface && surface == display.presentedSurface.lock() &&
      resizeCount == display.presentedResizeCount) {
    Blit(display, target, region);
    NoteRegionPresented(region, RECTL{0, 0, display.bitmapWidth, display.bitmapHeight});
  } else {
    BlitWhole(&display, target);
  }
  GpiSetBitmap(display.memoryPS, nullptr);
}

bool BeginDirectPresentation(const Renderer& renderer, HPS target,
                             DirectPresentation* presentation) {
  if (!BitmapMatchesBuffer(renderer)) return false;
  std::shared_ptr<PixelSurface> surface = GpiQuerySurface(target);
  if (!surface || surface != renderer.surface.presentedSurface.lock()) return false;
  std::unique_lock<std::mutex> lock(surface->mutex());
  if (surface->resizeCount() != renderer.surface.presentedResizeCount) return false;
  presentation->pixels = WindowPixels{surface->row(0), surface->width(), surface->height()};
  presentation->lock = std::move(lock);
  presentation->surface = std::move(surface);
  return true;
}

void EndDirectPresentation(Renderer& renderer, DirectPresentation* presentation,
                           const RECTL& region) {
  renderer.surface.bitmapLags = true;
  const WindowPixels pixels = presentation->pixels;
  presentation->lock.unlock();
  const RECTL shown{region.xLeft, region.yBottom, std::min(region.xRight, pixels.width),
                    std::min(region.yTop, pixels.height)};
  if (!RegionIsEmpty(shown)) presentation->surface->notifyChanged(shown);
  presentation->surface.reset();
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
