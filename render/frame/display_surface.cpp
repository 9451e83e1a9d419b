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

int32_t BufferWidth = 0;
int32_t BufferHeight = 0;
int32_t RowOffsets[MaxTallBufferHeight + 1] = {};
uint8_t* DisplayBits = nullptr;
HPS RenderWindowPS = nullptr;

// Pixels of the picture are read as the low three bytes of a little-endian word.
static_assert(std::endian::native == std::endian::little);

namespace {

size_t displayBitsBytes = 0;
HDC memoryContext = nullptr;
HPS memoryPS = nullptr;
BITMAPINFOHEADER2 bitmapHeader{};
BITMAPINFO2 bitmapInfo{};
HBITMAP bitmap = nullptr;
int32_t bitmapWidth = 0;
int32_t bitmapHeight = 0;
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
// Set by a direct presentation: the window and DisplayBits hold a newer picture than the
// bitmap, which then has the size of the buffer.
bool bitmapLags = false;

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

void OpenMemoryContext() {
  DEVOPENSTRUC data{"Display", nullptr, nullptr, nullptr};
  memoryContext = DevOpenDC(nullptr, OD_MEMORY, "*", 4, &data, nullptr);
  SIZEL size{0, 0};
  memoryPS = GpiCreatePS(nullptr, memoryContext, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  // The answer is not needed: the picture is always one plane of 24 bits.
  LONG formats[2] = {0, 0};
  GpiQueryDeviceBitmapFormats(memoryPS, 2, formats);
  bitmapHeader = MakeHeader(16, 16);
  bitmapInfo.header = bitmapHeader;
}

void Blit(HPS target, const RECTL& region) {
  POINTL points[3] = {
      {region.xLeft, region.yBottom}, {region.xRight, region.yTop}, {region.xLeft, region.yBottom}};
  GpiBitBlt(target, memoryPS, 3, points, ROP_SRCCOPY, BBO_IGNORE);
}

// Replaces the region of the selected bitmap's pixels by the region of DisplayBits: what
// GpiSetBitmapBits does for whole rows, limited to the columns that changed.
void StoreRegionInBitmap(const RECTL& region) {
  std::shared_ptr<PixelSurface> pixels = GpiQuerySurface(memoryPS);
  if (!pixels) return;
  {
    std::lock_guard<std::mutex> guard(pixels->mutex());
    if (pixels->width() < region.xRight || pixels->height() < region.yTop) return;
    for (int32_t y = region.yBottom; y < region.yTop; ++y) {
      const uint8_t* source = DisplayBits + 3 * static_cast<size_t>(RowOffsets[y]);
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

// Brings the bitmap up to the picture in DisplayBits.
void CatchUpBitmap() {
  if (!bitmapLags) return;
  bitmapLags = false;
  GpiSetBitmap(memoryPS, bitmap);
  GpiSetBitmapBits(memoryPS, 0, bitmapHeight, DisplayBits, &bitmapInfo);
  GpiSetBitmap(memoryPS, nullptr);
}

// The window surface that the whole picture was last copied to, and its count of size changes
// then. A window made smaller and then as large again keeps its size but not its pixels: only
// the count tells. Held weakly, so that a surface made later at the same address is never
// taken for it.
std::weak_ptr<PixelSurface> presentedSurface;
uint64_t presentedResizeCount = 0;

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
void BlitWhole(HPS target) {
  const auto [surface, resizeCount] = TargetSizeState(target);
  Blit(target, RECTL{0, 0, bitmapWidth, bitmapHeight});
  presentedSurface = surface;
  presentedResizeCount = resizeCount;
  NotePicturePresented();
}

}  // namespace

void SetRenderWindowPS(HPS ps) {
  RenderWindowPS = ps;
  // A new target has never been shown the picture.
  std::lock_guard<std::mutex> guard(Window().lock);
  Window().picturePresented = false;
}

int SetBufferSize(int64_t width, int64_t height) {
  const int64_t bufferWidth = RoundedBufferExtent(width);
  const int64_t bufferHeight = BufferHeightFor(height);
  // Pixel indices and RowOffsets are int32, and the picture's byte size with them.
  if (3 * bufferWidth * (bufferHeight + 2) + 4 > INT32_MAX) return 1;
  BufferWidth = static_cast<int32_t>(bufferWidth);
  BufferHeight = static_cast<int32_t>(bufferHeight);
  for (int32_t y = 0; y <= BufferHeight; ++y) RowOffsets[y] = y * BufferWidth;
  return 0;
}

int SizeDisplaySurface(LONG left, LONG bottom, LONG right, LONG top) {
  if (SetBufferSize(static_cast<int64_t>(right) - left, static_cast<int64_t>(top) - bottom) != 0) {
    FailForMemory();
  }
  // DisplayBits is about to take another size and the bitmap must keep the last picture shown.
  if (bitmapWidth != BufferWidth || bitmapHeight != BufferHeight) CatchUpBitmap();
  const size_t needed = 3 * static_cast<size_t>(BufferWidth) * (BufferHeight + 2) + 4;
  if (!DisplayBits || needed != displayBitsBytes) {
    std::free(DisplayBits);
    DisplayBits = static_cast<uint8_t*>(std::malloc(needed));
    if (!DisplayBits) FailForMemory();
    displayBitsBytes = needed;
    // The new block holds no picture, even where its size is that of the last one converted.
    InvalidatePicture();
  }
  if (!memoryContext) OpenMemoryContext();
  return 0;
}

bool BitmapMatchesBuffer() {
  return bitmap && bitmapWidth == BufferWidth && bitmapHeight == BufferHeight;
}

void PresentImage(HPS target, int recreate) {
  if (!memoryPS || !DisplayBits) return;
  if (recreate) {
    GpiSetBitmap(memoryPS, nullptr);
    if (bitmap) GpiDeleteBitmap(bitmap);
    bitmapHeader.width = BufferWidth;
    bitmapHeader.height = BufferHeight;
    bitmapInfo.header = bitmapHeader;
    bitmap = GpiCreateBitmap(memoryPS, &bitmapHeader, CBM_INIT, DisplayBits, &bitmapInfo);
    bitmapLags = false;
    bitmapWidth = bitmap ? BufferWidth : 0;
    bitmapHeight = bitmap ? BufferHeight : 0;
    if (!bitmap) return;
    GpiSetBitmap(memoryPS, bitmap);
  } else {
    if (!bitmap) return;
    GpiSetBitmap(memoryPS, bitmap);
    // After a size change whose pass was abandoned the picture no longer fits the bitmap or
    // was never converted, and the bitmap still holds the last picture shown.
    if (BitmapMatchesBuffer() && PictureIsConverted()) {
      GpiSetBitmapBits(memoryPS, 0, BufferHeight, DisplayBits, &bitmapInfo);
      bitmapLags = false;
    }
  }
  BlitWhole(target);
  GpiSetBitmap(memoryPS, nullptr);
}

void PresentImageRegion(HPS target, const RECTL& region) {
  if (!BitmapMatchesBuffer()) return;
  CatchUpBitmap();
  GpiSetBitmap(memoryPS, bitmap);
  if (!RegionIsEmpty(region)) StoreRegionInBitmap(region);
  const auto [surface, resizeCount] = TargetSizeState(target);
  if (surface && surface == presentedSurface.lock() && resizeCount == presentedResizeCount) {
    Blit(target, region);
    NoteRegionPresented(region, RECTL{0, 0, bitmapWidth, bitmapHeight});
  } else {
    BlitWhole(target);
  }
  GpiSetBitmap(memoryPS, nullptr);
}

bool BeginDirectPresentation(HPS target, DirectPresentation* presentation) {
  if (!BitmapMatchesBuffer()) return false;
  std::shared_ptr<PixelSurface> surface = GpiQuerySurface(target);
  if (!surface || surface != presentedSurface.lock()) return false;
  std::unique_lock<std::mutex> lock(surface->mutex());
  if (surface->resizeCount() != presentedResizeCount) return false;
  presentation->pixels = WindowPixels{surface->row(0), surface->width(), surface->height()};
  presentation->lock = std::move(lock);
  presentation->surface = std::move(surface);
  return true;
}

void EndDirectPresentation(DirectPresentation* presentation, const RECTL& region) {
  bitmapLags = true;
  const WindowPixels pixels = presentation->pixels;
  presentation->lock.unlock();
  const RECTL shown{region.xLeft, region.yBottom, std::min(region.xRight, pixels.width),
                    std::min(region.yTop, pixels.height)};
  if (!RegionIsEmpty(shown)) presentation->surface->notifyChanged(shown);
  presentation->surface.reset();
}

void SetupColourMode() { GpiCreateLogColorTable(RenderWindowPS, 0, LCOLF_RGB, 0, 0, nullptr); }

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
