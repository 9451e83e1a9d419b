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
  // A box of the desktop opens over the program's window that was active.
  if (!widget) widget = QApplication::activeWindow();
  return widget && widget != shown && widget->isVisible() ? widget : nullptr;
}

QRect GeometryOver(const QWidget& owner, QSize size) {
  const QScreen* screen = owner.screen();
  const QRect area = screen ? screen->availableGeometry() : owner.frameGeometry();
  const TopDownRect placed =
      CentredOver(FromQt(owner.frameGeometry()), size.width(), size.height(), FromQt(area));
  return QRect(placed.x, placed.y, placed.width, placed.height);
}

void QtHost::placeOverOwner(HostedWindow& hosted) {
  auto* widget = dynamic_cast<WindowWidget*>(hosted.widget.data());
  if (!widget) return;
  QWidget* owner = OwnerWidgetFor(*this, hosted.description.owner, widget);
  if (!owner) return;
  const QRect geometry = GeometryOver(*owner, widget->size());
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
