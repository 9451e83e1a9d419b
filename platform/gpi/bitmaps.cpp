/*
 * Manages 24-bit bitmaps: their creation, selection into memory spaces, filling, resizing and
 * deletion. A handle points to its record, so it is looked up in the handle table before it is
 * dereferenced. The table's mutex guards the records and the selection links, while each surface
 * has its own mutex for its pixels. Selecting a bitmap shares its surface with the space, so
 * drawing there changes the bitmap itself.
 */
#include "platform/gpi/bitmaps.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/gpi/gpi_records.h"
#include "platform/gpi/gpi_results.h"

namespace {

// The area limit below binds as well: a bitmap 32768 wide may be at most 2064 rows high.
constexpr LONG kMaxSide = 32768;
// Enough for the buffer of the largest window: 8192 pixels a side, rounded up and 32 more.
constexpr int64_t kMaxPixels = int64_t{8224} * 8224;

// Planes, bits per pixel and compression of the one format, and a sane size.
bool IsSupportedLayout(const BITMAPINFOHEADER2& header) {
  // Checks the header of the caller's bits as well as that of the bitmap, so later code can rely
  // on positive sides and a stride that fits.
  return header.headerSize == sizeof(BITMAPINFOHEADER2) && header.planes == 1 &&
         header.bitCount == 24 && header.compression == BCA_UNCOMP && header.width >= 1 &&
         header.width <= kMaxSide && header.height >= 1 && header.height <= kMaxSide &&
         int64_t{header.width} * header.height <= kMaxPixels;
}

// Bytes from one row of bits to the next: three per pixel, padded to a multiple of four.
int64_t RowStride(LONG width) { return (int64_t{width} * 3 + 3) / 4 * 4; }

// Converts `rows` rows of blue-green-red bits into surface rows firstRow..; the caller holds
// the lock and has clipped rows and columns to the surface.
void StoreBgrRows(PixelSurface& surface, int32_t firstRow, int32_t rows, int32_t columns,
                  const BYTE* bits, int64_t stride) {
  if (surface.layout() == PixelSurface::Layout::packed) {
    for (int32_t r = 0; r < rows; ++r) {
      // A packed row has the byte order of the source. Only the pixel bytes are copied, not the
      // source row's padding.
      std::memcpy(surface.bytesRow(firstRow + r), bits + r * stride, 3 * static_cast<size_t>(columns));
    }
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const BYTE* source = bits + r * stride;
    uint32_t* target = surface.row(firstRow + r);
    for (int32_t x = 0; x < columns; ++x) {
      // Blue ends up in the lowest byte: the bytes 0x10, 0x20, 0x30 become 0x302010.
      target[x] = uint32_t{source[3 * x]} | uint32_t{source[3 * x + 1]} << 8 |
                  uint32_t{source[3 * x + 2]} << 16;
    }
  }
}

}  // namespace

HBITMAP GpiCreateBitmap(HPS ps, const BITMAPINFOHEADER2* header, ULONG options,
                        const BYTE* bits, const BITMAPINFO2* info) {
  if (FindSpace(ps) == nullptr || header == nullptr || !IsSupportedLayout(*header)) {
    return nullptr;
  }
  // An unknown option bit fails the call rather than being ignored.
  if ((options & ~(CBM_INIT | CBM_PACKED)) != 0) return nullptr;
  const bool initialise = (options & CBM_INIT) != 0;
  const PixelSurface::Layout layout =
      (options & CBM_PACKED) != 0 ? PixelSurface::Layout::packed : PixelSurface::Layout::words;
  if (initialise && (bits == nullptr || info == nullptr || !IsSupportedLayout(info->header))) {
    return nullptr;
  }
  auto record = std::make_unique<BitmapRecord>();
  try {
    record->pixels = std::make_shared<PixelSurface>(header->width, header->height, layout);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (initialise) {
    PixelSurface& pixels = *record->pixels;
    // StoreBgrRows expects the lock to be held, though no handle leads to this surface yet.
    std::lock_guard<std::mutex> guard(pixels.mutex());
    // The bits may describe another size than the bitmap; only the common part is stored, while
    // the stride still follows the width of the bits.
    StoreBgrRows(pixels, 0, std::min(info->header.height, header->height),
                 std::min(info->header.width, header->width), bits,
                 RowStride(info->header.width));
  }
  // The record enters the table last, so an earlier failure leaves no handle behind.
  GpiHandleTable& handles = GpiHandles();
  std::lock_guard<std::mutex> guard(handles.mutex);
  return AddHandleLocked(handles.bitmaps, std::move(record));
}

HBITMAP GpiSetBitmap(HPS memoryPs, HBITMAP bitmap) {
  GpiHandleTable& handles = GpiHandles();
  std::lock_guard<std::mutex> guard(handles.mutex);
  // The table lookup must precede the read of memoryPs->memory, as an unknown handle may not point
  // to a record.
  if (memoryPs == nullptr || handles.spaces.count(memoryPs) == 0 || !memoryPs->memory) {
    return HBM_ERROR;
  }
  if (bitmap != nullptr) {
    if (handles.bitmaps.count(bitmap) == 0) return HBM_ERROR;
    // A bitmap is selected in at most one space at a time; selecting it again where it already is
    // succeeds.
    if (bitmap->selectedIn != nullptr && bitmap->selectedIn != memoryPs) return HBM_ERROR;
  }
  HBITMAP previous = memoryPs->bitmap;
  // The old link is cleared before the new one is set. In the other order, reselecting the same
  // bitmap would leave it marked as unselected.
  if (previous != nullptr) previous->selectedIn = nullptr;
  memoryPs->bitmap = bitmap;
  // Selecting null leaves the space without a surface, and GpiFullArc and GpiBitBlt then return
  // GPI_ERROR.
  memoryPs->surface = bitmap != nullptr ? bitmap->pixels : nullptr;
  if (bitmap != nullptr) bitmap->selectedIn = memoryPs;
  return previous;
}

LONG GpiSetBitmapBits(HPS ps, LONG firstScan, LONG scans, const BYTE* bits,
                      const BITMAPINFO2* info) {
  PresentationSpaceRecord* space = FindSpace(ps);
  if (space == nullptr || space->bitmap == nullptr || !space->surface) return GPI_ALTERROR;
  if (firstScan < 0 || scans < 0 || bits == nullptr || info == nullptr) return GPI_ALTERROR;
  if (!IsSupportedLayout(info->header)) return GPI_ALTERROR;
  // For example, 5 pixels take 15 bytes, padded to a stride of 16.
  const int64_t stride = RowStride(info->header.width);
  PixelSurface& surface = *space->surface;
  LONG lines = 0;
  int32_t columns = 0;
  {
    std::lock_guard<std::mutex> guard(surface.mutex());
    // With height 100, firstScan 90 and 20 scans, 10 rows are available and 10 is returned. A
    // start at or above the top stores nothing and returns 0.
    const LONG available = firstScan < surface.height() ? surface.height() - firstScan : 0;
    lines = std::min(scans, available);
    columns = std::min(info->header.width, surface.width());
    StoreBgrRows(surface, firstScan, lines, columns, bits, stride);
  }
  if (lines > 0 && columns > 0) surface.notifyChanged(RECTL{0, firstScan, columns, firstScan + lines});
  return lines;
}

BOOL GpiResizeBitmap(HBITMAP bitmap, const BITMAPINFOHEADER2* header, ULONG options) {
  if (header == nullptr || !IsSupportedLayout(*header) || (options & ~RBM_DISCARD) != 0) return 0;
  std::shared_ptr<PixelSurface> pixels;
  {
    GpiHandleTable& handles = GpiHandles();
    std::lock_guard<std::mutex> guard(handles.mutex);
    auto found = bitmap != nullptr ? handles.bitmaps.find(bitmap) : handles.bitmaps.end();
    if (found == handles.bitmaps.end()) return 0;
    // This shared reference keeps the surface alive once the table lock is dropped, even if
    // another thread then deletes the bitmap.
    pixels = found->second->pixels;
  }
  std::lock_guard<std::mutex> guard(pixels->mutex());
  try {
    // Either way the same surface object is resized in place, so a space that has the bitmap
    // selected sees the new size without selecting it again.
    if (options & RBM_DISCARD) {
      pixels->resizeDiscarding(header->width, header->height);
    } else {
      pixels->resize(header->width, header->height);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

BOOL GpiDeleteBitmap(HBITMAP bitmap) {
  std::unique_ptr<BitmapRecord> deleted;
  {
    GpiHandleTable& handles = GpiHandles();
    std::lock_guard<std::mutex> guard(handles.mutex);
    auto found = bitmap != nullptr ? handles.bitmaps.find(bitmap) : handles.bitmaps.end();
    // A selected bitmap is refused, since its space still holds a pointer to the record.
    if (found == handles.bitmaps.end() || bitmap->selectedIn != nullptr) return 0;
    deleted = std::move(found->second);
    handles.bitmaps.erase(found);
  }
  return 1;  // the pixels are released outside the lock
}

BOOL GpiQueryDeviceBitmapFormats(HPS ps, LONG count, LONG* formats) {
  if (FindSpace(ps) == nullptr || count < 0 || (count > 0 && formats == nullptr)) return 0;
  const LONG supported[] = {1, 24};
  // The pair is one plane and 24 bits, the format IsSupportedLayout accepts. A count of 1 gets
  // only the 1; entries past the second become 0.
  for (LONG i = 0; i < count; ++i) formats[i] = i < 2 ? supported[i] : 0;
  return 1;
}
