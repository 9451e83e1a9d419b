// Pixels put on an X window straight from a window surface, without Qt's backing store. A
// widget that paints this way keeps no second copy of its pixels in the top-level window's
// backing store: the window surface stays their only copy in the program. The rows go through
// a small shared-memory band, a few megabytes whatever the window's size.
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

class ScreenPainter {
 public:
  // The painter of the X display Qt shows on; null when Qt shows elsewhere (another platform,
  // a scaled screen) or the X server cannot share memory with the program.
  static std::unique_ptr<ScreenPainter> Open();
  ~ScreenPainter();

  ScreenPainter(const ScreenPainter&) = delete;
  ScreenPainter& operator=(const ScreenPainter&) = delete;

  // Whether the widget's native window takes this painter's pixels as they are: 0x00RRGGBB
  // words in a 24-bit true-colour visual, at one device pixel per pixel.
  bool suits(QWidget& widget);

  // Where a row's pixels come from: the first pixel of widget row y (counted from the top),
  // at the area's left edge.
  class RowSource {
   public:
    virtual const uint32_t* row(int y) const = 0;

   protected:
    ~RowSource() = default;
  };

  // Puts the area's rows (widget coordinates, inside the widget) on the widget's window;
  // false when the band cannot be had (out of memory), with nothing put.
  bool put(QWidget& widget, const QRect& area, const RowSource& rows);
  // Fills the area with one colour, 0x00RRGGBB.
  void fill(QWidget& widget, const QRect& area, uint32_t colour);

 private:
  explicit ScreenPainter(xcb_connection_t* connection);
  // Makes the band hold at least bytes; false when it cannot.
  bool reserve(size_t bytes);
  void releaseBand();
  // Waits until the server has read what was put from the band, which is then free.
  void awaitBand();
  // Sends the request whose answer tells that the server has read every put sent before it.
  void requestSync();
  uint32_t contextFor(QWidget& widget);

  xcb_connection_t* connection_;
  uint32_t segment_ = 0;  // the band's shared-memory segment on the server, 0 for none
  uint8_t* band_ = nullptr;
  size_t bandBytes_ = 0;
  size_t bandUsed_ = 0;     // bytes from the band's start that puts not waited for read
  unsigned int syncSequence_ = 0;  // the request sent after the puts, whose answer is awaited
  bool syncOutstanding_ = false;   // its answer not read yet
  bool putSinceSync_ = false;      // a put went out after it
  uint32_t context_ = 0;  // a graphics context for every window that suits
};
