#include "platform/host/qt/screen_painter.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The band's least size: rows of a 4K window 270 at a time.
constexpr size_t LeastBandBytes = size_t{4} << 20;

template <typename Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply<Reply>>;

xcb_window_t WindowOf(QWidget& widget) { return static_cast<xcb_window_t>(widget.winId()); }

}  // namespace

std::unique_ptr<ScreenPainter> ScreenPainter::Open() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || xcb_connection_has_error(connection) != 0) return nullptr;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
  if (!shm || !shm->present) return nullptr;
  // Memory handed over as a file descriptor came with version 1.2.
  ReplyPointer<xcb_shm_query_version_reply_t> version(
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  if (!version || (version->major_version == 1 && version->minor_version < 2) ||
      version->major_version < 1) {
    return nullptr;
  }
  return std::unique_ptr<ScreenPainter>(new ScreenPainter(connection));
}

ScreenPainter::ScreenPainter(xcb_connection_t* connection) : connection_(connection) {}

ScreenPainter::~ScreenPainter() {
  releaseBand();
  if (context_) xcb_free_gc(connection_, context_);
  xcb_flush(connection_);
}

bool ScreenPainter::suits(QWidget& widget) {
  if (widget.devicePixelRatioF() != 1.0) return false;
  ReplyPointer<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection_, xcb_get_window_attributes(connection_, WindowOf(widget)), nullptr));
  if (!attributes) return false;
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  bool wordsOf24 = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
       xcb_format_next(&formats)) {
    if (formats.data->depth == 24) wordsOf24 = formats.data->bits_per_pixel == 32;
  }
  if (!wordsOf24) return false;
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
         xcb_depth_next(&depths)) {
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
           xcb_visualtype_next(&visuals)) {
        const xcb_visualtype_t& visual = *visuals.data;
        if (visual.visual_id != attributes->visual) continue;
        return depths.data->depth == 24 && visual._class == XCB_VISUAL_CLASS_TRUE_COLOR &&
               visual.red_mask == 0xFF0000u && visual.green_mask == 0xFF00u &&
               visual.blue_mask == 0xFFu;
      }
    }
  }
  return false;
}

uint32_t ScreenPainter::contextFor(QWidget& widget) {
  // A context serves every drawable of the screen and depth it was made for: the windows
  // that suit all share the one visual.
  if (!context_) {
    context_ = xcb_generate_id(connection_);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection_, context_, WindowOf(widget), XCB_GC_GRAPHICS_EXPOSURES,
                  &noExposures);
  }
  return context_;
}

bool ScreenPainter::reserve(size_t bytes) {
  if (bytes <= bandBytes_) return true;
  releaseBand();
  const size_t size = std::max(bytes, LeastBandBytes);
  const int file = memfd_create("quorb-band", MFD_CLOEXEC);
  if (file < 0) return false;
  void* mapped = nullptr;
  if (ftruncate(file, static_cast<off_t>(size)) == 0) {
    mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  }
  if (!mapped || mapped == MAP_FAILED) {
    close(file);
    return false;
  }
  const uint32_t segment = xcb_generate_id(connection_);
  // The request takes the descriptor over and closes it once sent.
  xcb_generic_error_t* error =
      xcb_request_check(connection_, xcb_shm_attach_fd_checked(connection_, segment, file, 1));
  if (error) {
    std::free(error);
    munmap(mapped, size);
    return false;
  }
  band_ = static_cast<uint8_t*>(mapped);
  bandBytes_ = size;
  segment_ = segment;
  return true;
}

void ScreenPainter::releaseBand() {
  if (!band_) return;
  awaitBand();
  xcb_shm_detach(connection_, segment_);
  munmap(band_, bandBytes_);
  band_ = nullptr;
  bandBytes_ = 0;
  segment_ = 0;
}

void ScreenPainter::requestSync() {
  // One answer outstanding at a time: an answer asked for and never read would stay queued in
  // the connection for good.
  if (syncOutstanding_) xcb_discard_reply(connection_, syncSequence_);
  syncSequence_ = xcb_get_input_focus(connection_).sequence;
  syncOutstanding_ = true;
  putSinceSync_ = false;
}

void ScreenPainter::awaitBand() {
  bandUsed_ = 0;
  // Nothing was put since the last wait: the band is free.
  if (!syncOutstanding_ && !putSinceSync_) return;
  if (putSinceSync_) requestSync();
  // The server handles requests in order: once it answers the request sent after the puts, it
  // has read the band.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus_cookie_t{syncSequence_},
                                      nullptr));
  syncOutstanding_ = false;
}

bool ScreenPainter::put(QWidget& widget, const QRect& area, const RowSource& rows) {
  if (area.isEmpty()) return true;
  const size_t rowBytes = static_cast<size_t>(area.width()) * 4;
  if (!reserve(rowBytes)) return false;
  const xcb_window_t window = WindowOf(widget);
  const uint32_t context = contextFor(widget);
  for (int top = area.top(); top <= area.bottom();) {
    // The parts of a paint go one after another into the band, each put from its own place:
    // the server's reading is waited for only when the band is full, not once a part.
    int count = static_cast<int>(std::min<size_t>(
        {(bandBytes_ - bandUsed_) / rowBytes, size_t{0x7FFF},
         static_cast<size_t>(area.bottom() + 1 - top)}));
    if (count == 0) {
      awaitBand();
      continue;
    }
    uint8_t* into = band_ + bandUsed_;
    for (int i = 0; i < count; ++i) std::memcpy(into + i * rowBytes, rows.row(top + i), rowBytes);
    xcb_shm_put_image(connection_, window, context, static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(count), 0, 0, static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(count), static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_,
                      static_cast<uint32_t>(bandUsed_));
    putSinceSync_ = true;
    bandUsed_ += static_cast<size_t>(count) * rowBytes;
    top += count;
  }
  // One request to be answered after all the puts, so that the next paint seldom waits.
  requestSync();
  xcb_flush(connection_);
  return true;
}

void ScreenPainter::fill(QWidget& widget, const QRect& area, uint32_t colour) {
  if (area.isEmpty()) return;
  const uint32_t context = contextFor(widget);
  const uint32_t foreground = colour & 0xFFFFFFu;
  xcb_change_gc(connection_, context, XCB_GC_FOREGROUND, &foreground);
  const xcb_rectangle_t rectangle{static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                                  static_cast<uint16_t>(area.width()),
                                  static_cast<uint16_t>(area.height())};
  xcb_poly_fill_rectangle(connection_, WindowOf(widget), context, 1, &rectangle);
  xcb_flush(connection_);
}
