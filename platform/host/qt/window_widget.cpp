// The widget of a frame, dialog or plain window: its pixels, the pointer over it and, at the
// top level, the person's changes to its place.
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/memory_failure.h"
#include "platform/host/qt/qt_host_impl.h"

namespace {

constexpr uint32_t Opaque = 0xFF000000u;
constexpr uint32_t Uncovered = Opaque;  // pixels no surface covers show black

int ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 3;
    default:
      return 0;
  }
}

ULONG ModifiersOf(Qt::KeyboardModifiers modifiers) {
  ULONG state = 0;
  if (modifiers & Qt::ShiftModifier) state |= HostShift;
  if (modifiers & Qt::ControlModifier) state |= HostControl;
  if (modifiers & Qt::AltModifier) state |= HostAlt;
  return state;
}

HostPlacement PlacementOf(const QWidget& widget) {
  if (widget.windowState() & Qt::WindowMinimized) return HostPlacement::minimized;
  if (widget.windowState() & Qt::WindowMaximized) return HostPlacement::maximized;
  return HostPlacement::normal;
}

}  // namespace

void MarkWidget(QWidget* widget, HWND window) {
  widget->setProperty("quorb.window",
                      QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(window)));
}

HWND WindowOfWidget(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    const QVariant value = widget->property("quorb.window");
    if (value.isValid()) return reinterpret_cast<HWND>(static_cast<uintptr_t>(value.toULongLong()));
    if (widget->isWindow()) break;
  }
  return nullptr;
}

WindowWidget::WindowWidget(QtHost& host, HWND window, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), host_(host), window_(window) {
  MarkWidget(this, window);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  // Files dropped on a child come up to its top-level window.
  if (isWindow()) setAcceptDrops(true);
}

void WindowWidget::setReportsPointer(bool reports) {
  reportsPointer_ = reports;
  setMouseTracking(reports);
}

void WindowWidget::setSurface(std::shared_ptr<PixelSurface> surface) {
  surface_ = std::move(surface);
  if (surface_ && !direct_ && !isWindow()) goDirect();
}

void WindowWidget::goDirect() {
  ScreenPainter* painter = host_.screenPainter();
  if (!painter) return;
  // Its own native window, without making its ancestors native too.
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setAttribute(Qt::WA_NativeWindow);
  if (!painter->suits(*this)) return;
  setAttribute(Qt::WA_PaintOnScreen);
  direct_ = true;
  update();
}

QPaintEngine* WindowWidget::paintEngine() const {
  return direct_ ? nullptr : QWidget::paintEngine();
}

void WindowWidget::paintEvent(QPaintEvent* event) {
  if (direct_) {
    const QRect area = event->rect();
    lastPainted_ = area;
    ++paints_;
    if (!outOfMemory_) {
      std::unique_lock<std::mutex> guard;
      if (surface_) guard = std::unique_lock<std::mutex>(surface_->mutex());
      bool painted = true;
      for (const QRect& part : event->region()) painted = painted && paintDirect(part);
      if (painted) {
        logPaint(area);
        return;
      }
    }
    host_.screenPainter()->fill(*this, area, Uncovered);
    if (!outOfMemory_) QMetaObject::invokeMethod(this, [] { FailForMemory(); }, Qt::QueuedConnection);
    outOfMemory_ = true;
    return;
  }
  QPainter painter(this);
  const QRect area = event->rect();
  lastPainted_ = area;
  ++paints_;
  if (!surface_) {
    painter.fillRect(area, palette().window());
    return;
  }
  if (!outOfMemory_) {
    std::lock_guard<std::mutex> guard(surface_->mutex());
    if (paintSurface(painter, area)) {
      logPaint(area);
      return;
    }
  }
  // The memory failure may show a box, whose loop would paint here again: it runs once this
  // paint is over, and later paints need no view of the pixels.
  painter.fillRect(area, QColor(QRgb(Uncovered)));
  if (!outOfMemory_) QMetaObject::invokeMethod(this, [] { FailForMemory(); }, Qt::QueuedConnection);
  outOfMemory_ = true;
}

bool WindowWidget::paintSurface(QPainter& painter, const QRect& area) {
  const int surfaceWidth = surface_->width();
  const int surfaceHeight = surface_->height();
  // The surface's lower-left pixel is the widget's; beyond the surface the widget is black.
  const QRect covered = area & QRect(0, height() - surfaceHeight, surfaceWidth, surfaceHeight);
  if (!covered.isEmpty()) {
    if (!viewSurface()) return false;
    if (!copyIntoImage(painter, covered)) {
      // The surface's rows run upwards and the widget's downwards: a row at a time, each
      // straight from the surface's memory into the backing store.
      for (int y = covered.top(); y <= covered.bottom(); ++y) {
        painter.drawImage(QPoint(covered.x(), y), surfaceView_,
                          QRect(covered.x(), height() - 1 - y, covered.width(), 1));
      }
    }
  }
  for (const QRect& strip : QRegion(area).subtracted(covered))
    painter.fillRect(strip, QColor(QRgb(Uncovered)));
  return true;
}

namespace {

// The rows of a surface, bottom row first, as a widget of the given height shows them.
class SurfaceRows final : public ScreenPainter::RowSource {
 public:
  SurfaceRows(const PixelSurface& surface, int widgetHeight, int left)
      : surface_(surface), bottomRow_(widgetHeight - 1), left_(left) {}
  const uint32_t* row(int y) const override { return surface_.row(bottomRow_ - y) + left_; }

 private:
  const PixelSurface& surface_;
  int bottomRow_;
  int left_;
};

}  // namespace

bool WindowWidget::paintDirect(const QRect& area) {
  ScreenPainter& painter = *host_.screenPainter();
  if (!surface_) {
    painter.fill(*this, area, palette().window().color().rgb());
    return true;
  }
  const QRect covered =
      area & QRect(0, height() - surface_->height(), surface_->width(), surface_->height());
  if (!covered.isEmpty() &&
      !painter.put(*this, covered, SurfaceRows(*surface_, height(), covered.x()))) {
    return false;
  }
  for (const QRect& strip : QRegion(area).subtracted(covered)) painter.fill(*this, strip, Uncovered);
  return true;
}

bool WindowWidget::copyIntoImage(QPainter& painter, const QRect& covered) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return false;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return false;
  auto* image = static_cast<QImage*>(device);
  // drawImage copies an RGB32 image into an RGB32 one byte for byte; any other format, a
  // scaled screen or a painter that clips or transforms more than the widget's place does
  // goes through drawImage.
  if (image->format() != QImage::Format_RGB32 || image->devicePixelRatio() != 1.0 ||
      painter.hasClipping()) {
    return false;
  }
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate) return false;
  const int dx = static_cast<int>(transform.dx());
  const int dy = static_cast<int>(transform.dy());
  if (dx != transform.dx() || dy != transform.dy()) return false;
  // The part of the device this paint may touch, which leaves out the widgets over this one;
  // a paint without one (nothing set it) is left to drawImage.
  const QRegion allowed = engine->systemClip();
  if (allowed.isEmpty()) return false;
  const QRegion target =
      allowed & QRegion(covered.translated(dx, dy)) & QRect(QPoint(0, 0), image->size());
  // The memory the painter draws into: bits() would detach an image shared meanwhile from it.
  auto* into = const_cast<uchar*>(image->constBits());
  const qsizetype intoStride = image->bytesPerLine();
  const uchar* from = surfaceView_.constBits();
  const qsizetype fromStride = surfaceView_.bytesPerLine();
  const int bottomRow = height() - 1;
  for (const QRect& part : target) {
    const size_t bytes = static_cast<size_t>(part.width()) * 4;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      // The widget's row y - dy is the surface's row bottomRow - (y - dy).
      std::memcpy(into + y * intoStride + qsizetype{part.x()} * 4,
                  from + (bottomRow - (y - dy)) * fromStride + qsizetype{part.x() - dx} * 4,
                  bytes);
    }
  }
  return true;
}

bool WindowWidget::viewSurface() {
  const int surfaceWidth = surface_->width();
  const int surfaceHeight = surface_->height();
  const auto* bits = reinterpret_cast<const uchar*>(surface_->row(0));
  // The distance between rows as the surface keeps them, which need not be the width.
  const qsizetype stride = surfaceHeight > 1
                               ? reinterpret_cast<const uchar*>(surface_->row(1)) - bits
                               : qsizetype{surfaceWidth} * 4;
  // The same memory laid out the same way: the view made for it still holds, whatever
  // happened to the surface in between.
  if (!surfaceView_.isNull() && surfaceView_.constBits() == bits &&
      surfaceView_.width() == surfaceWidth && surfaceView_.height() == surfaceHeight &&
      surfaceView_.bytesPerLine() == stride) {
    return true;
  }
  // A pixel's top byte is 0, not the 0xFF of Qt's RGB32: Qt takes such an image as opaque and
  // copies it as it is, so the byte lands in the backing store, where an opaque window's
  // visual ignores it.
  surfaceView_ = QImage(bits, surfaceWidth, surfaceHeight, stride, QImage::Format_RGB32);
  return !surfaceView_.isNull();
}

void WindowWidget::logPaint(const QRect& area) {
  if (!host_.logging()) return;
  HostedWindow* hosted = host_.find(window_);
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  char line[256];
  std::snprintf(line, sizeof line, "paint %s window %d %d %d %d rect %d %d %d %d",
                hosted ? hosted->description.className.c_str() : "?", origin.x(), origin.y(),
                width(), height(), area.x(), area.y(), area.width(), area.height());
  host_.log(line);
}

void WindowWidget::reportPointer(QMouseEvent* event, HostPointerAction action) {
  if (!reportsPointer_ || !host_.input()) return;
  HostPointerEvent reported;
  reported.action = action;
  reported.button = action == HostPointerAction::move ? 0 : ButtonOf(event->button());
  if (action != HostPointerAction::move && reported.button == 0) return;
  reported.window = window_;
  const QPoint at = event->position().toPoint();
  reported.position = FromTopDown(TopDownPoint{at.x(), at.y()}, height());
  reported.modifiers = ModifiersOf(event->modifiers());
  reported.time = static_cast<int64_t>(event->timestamp());
  if (host_.logging()) {
    static const char* const names[] = {"move", "press", "release"};
    host_.log(std::string("pointer ") + names[static_cast<int>(action)]);
  }
  host_.input()->pointerEvent(reported);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
  reportPointer(event, HostPointerAction::move);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
  reportPointer(event, HostPointerAction::press);
}

// Qt tells the second press of a double click apart itself; the services do that on their own.
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  reportPointer(event, HostPointerAction::press);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
  reportPointer(event, HostPointerAction::release);
}

// Qt's angle delta is in eighths of a degree, 120 for a notch of a common wheel, as the
// services count it; finer wheels and touchpads give smaller steps in proportion.
void WindowWidget::wheelEvent(QWheelEvent* event) {
  if (!reportsPointer_ || !host_.input()) {
    event->ignore();
    return;
  }
  const int turn = event->angleDelta().y();
  if (turn == 0) return;
  HostPointerEvent reported;
  reported.action = HostPointerAction::wheel;
  reported.window = window_;
  const QPoint at = event->position().toPoint();
  reported.position = FromTopDown(TopDownPoint{at.x(), at.y()}, height());
  reported.modifiers = ModifiersOf(event->modifiers());
  reported.time = static_cast<int64_t>(event->timestamp());
  reported.wheelDelta = turn;
  if (host_.logging()) host_.log("pointer wheel " + std::to_string(turn));
  host_.input()->pointerEvent(reported);
}

void WindowWidget::layOutFrameControls() {
  HostedWindow* hosted = host_.find(window_);
  if (!hosted) return;
  const HostMetrics& metrics = host_.hostMetrics();
  int top = 0;
  if (hosted->menuBar) {
    top = metrics.menuBarHeight;
    hosted->menuBar->setGeometry(0, 0, width(), top);
  }
  const int bar = metrics.scrollBarWidth;
  const int right = hosted->verticalScrollBar ? bar : 0;
  const int bottom = hosted->horizontalScrollBar ? bar : 0;
  if (hosted->horizontalScrollBar) {
    hosted->horizontalScrollBar->setGeometry(0, height() - bar, std::max(0, width() - right), bar);
  }
  if (hosted->verticalScrollBar) {
    hosted->verticalScrollBar->setGeometry(width() - bar, top, bar,
                                           std::max(0, height() - top - bottom));
  }
}

void WindowWidget::reportPlacement() {
  if (applying || !isWindow() || !host_.input()) return;
  HostedWindow* hosted = host_.find(window_);
  if (!hosted) return;
  const RECTL rect = host_.fromWidgetGeometry(*hosted, geometry());
  const HostPlacement placement = PlacementOf(*this);
  HostWindow& known = hosted->description;
  const bool same = known.rect.xLeft == rect.xLeft && known.rect.yBottom == rect.yBottom &&
                    known.rect.xRight == rect.xRight && known.rect.yTop == rect.yTop &&
                    known.minimized == (placement == HostPlacement::minimized) &&
                    (known.minimized || known.maximized == (placement == HostPlacement::maximized));
  if (same) return;
  // The services do not describe the host's own change back: the host keeps it itself.
  known.rect = rect;
  known.minimized = placement == HostPlacement::minimized;
  if (placement != HostPlacement::minimized)
    known.maximized = placement == HostPlacement::maximized;
  host_.input()->windowPlaced(window_, rect, placement);
}

void WindowWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  reportPlacement();
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layOutFrameControls();
  reportPlacement();
}

void WindowWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) reportPlacement();
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  // The program decides whether the window closes.
  event->ignore();
  if (host_.input()) host_.input()->closeRequested(window_);
}
