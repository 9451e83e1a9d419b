// Dialogs and message boxes open over the window that owns them, on that window's screen.
#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "platform/host/qt/placement.h"
#include "platform/host/qt/qt_host_impl.h"

namespace {

TopDownRect FromQt(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

}  // namespace

QWidget* OwnerWidgetFor(QtHost& host, HWND owner, const QWidget* shown) {
  QWidget* widget = owner ? host.topLevelWidgetOf(owner) : nullptr;
  // A box of the desktop opens over the program's window that is active, else over a frame
  // of the program that is shown (while the activation passes from one window to another
  // there is no active window).
  if (!widget) widget = QApplication::activeWindow();
  if (!widget || widget == shown) {
    widget = nullptr;
    for (const auto& [handle, hosted] : host.hosted()) {
      QWidget* candidate = hosted->widget;
      if (hosted->description.kind == HostWindowKind::frame && candidate &&
          candidate->isWindow() && candidate->isVisible()) {
        widget = candidate;
        break;
      }
    }
  }
  return widget && widget != shown && widget->isVisible() ? widget : nullptr;
}

QRect GeometryOver(const QWidget& owner, const QWidget& shown) {
  const QScreen* screen = owner.screen();
  const QRect area = screen ? screen->availableGeometry() : owner.frameGeometry();
  // The window manager's frame counts too: the shown window's own once it has one, else
  // (before it is shown) one like its owner's.
  const QWidget& framed = shown.frameGeometry() != shown.geometry() ? shown : owner;
  const QRect frame = framed.frameGeometry();
  const QRect inside = framed.geometry();
  const int left = inside.x() - frame.x(), top = inside.y() - frame.y();
  const int across = frame.width() - inside.width(), down = frame.height() - inside.height();
  const TopDownRect placed = CentredOver(FromQt(owner.frameGeometry()),
                                         shown.width() + across, shown.height() + down,
                                         FromQt(area));
  return QRect(placed.x + left, placed.y + top, shown.width(), shown.height());
}

void QtHost::placeOverOwner(HostedWindow& hosted) {
  auto* widget = dynamic_cast<WindowWidget*>(hosted.widget.data());
  if (!widget) return;
  QWidget* owner = OwnerWidgetFor(*this, hosted.description.owner, widget);
  if (!owner) return;
  const QRect geometry = GeometryOver(*owner, *widget);
  if (geometry == widget->geometry()) return;
  widget->applying = true;
  widget->setGeometry(geometry);
  widget->applying = false;
  // The services learn the new place, so that what they describe next keeps it. Told once the
  // description being applied is done with.
  const RECTL rect = fromWidgetGeometry(hosted, geometry);
  hosted.description.rect = rect;
  const HWND window = hosted.description.window;
  QTimer::singleShot(0, this, [this, window, rect] {
    if (input_ && find(window)) input_->windowPlaced(window, rect, HostPlacement::normal);
  });
}
