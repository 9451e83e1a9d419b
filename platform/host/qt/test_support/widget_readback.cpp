/*
 * Finds the Qt widget behind a window handle and either copies its state into plain structures or
 * sends it hand-built input events. Message boxes, the open popup and the help window come from
 * QtHost instead, and file dialogs from Qt's list of top-level widgets. Input goes out with
 * sendEvent, which runs the widget's handlers before it returns, so direct effects can be read
 * straight after; work that was queued or posted needs QtProcessEvents first. Results are copies
 * made at the moment of the call and do not follow the widget. A handle without a widget gives an
 * empty, false or zero result.
 */
#include "platform/host/qt/test_support/widget_readback.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QMimeData>
#include <QUrl>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <QWheelEvent>

#include "platform/host/qt/qt_host_impl.h"

namespace {

// Null when host is some other kind of Host, which the callers turn into their empty or false
// result.
QtHost* AsQtHost(Host& host) { return dynamic_cast<QtHost*>(&host); }

// Null in three cases: host is not the Qt host, it does not know the handle, or the hosted
// window's widget pointer is null. Callers need only the one check.
QWidget* WidgetOf(Host& host, HWND window) {
  QtHost* qt = AsQtHost(host);
  if (!qt) return nullptr;
  HostedWindow* hosted = qt->find(window);
  return hosted ? hosted->widget.data() : nullptr;
}

// QKeySequence reads the "&" marks itself: "E&xit" gives "Alt+X", while "&&" is a literal
// ampersand and counts as no mnemonic.
std::string Mnemonic(const QString& text) {
  return QKeySequence::mnemonic(text).toString().toStdString();
}

// Appends a submenu's own entry before its items, so the order is that of reading the menu from
// the top. With prefix "&File", an action "E&xit\tF3" gives text "E&xit", key "F3" and path
// "&File/E&xit". Separators leave no entry.
void Collect(const QList<QAction*>& actions, const std::string& prefix,
             std::vector<QtMenuEntry>* into) {
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    QtMenuEntry entry;
    // The accelerator's key follows a tab.
    const QStringList parts = action->text().split(QLatin1Char('\t'));
    entry.text = parts.front().toStdString();
    if (parts.size() > 1) entry.key = parts.back().toStdString();
    entry.path = prefix.empty() ? entry.text : prefix + "/" + entry.text;
    entry.mnemonic = Mnemonic(action->text());
    // A submenu's title keeps id 0, since only command items carry an id here.
    if (!action->menu()) entry.id = action->data().toUInt();
    // The entry is copied, not moved, because its path is still needed as the prefix for the
    // submenu's items.
    into->push_back(entry);
    if (action->menu()) Collect(action->menu()->actions(), entry.path, into);
  }
}

// Searches depth first and returns the first match. An action that opens a submenu is searched
// through but never returned itself, and separators are passed over: their empty data would read
// as 0 and match id 0.
QAction* FindAction(const QList<QAction*>& actions, ULONG id) {
  for (QAction* action : actions) {
    if (action->menu()) {
      if (QAction* found = FindAction(action->menu()->actions(), id)) return found;
    } else if (!action->isSeparator() && action->data().toUInt() == id) {
      return action;
    }
  }
  return nullptr;
}

// Both events are handled before this returns, so whatever the click sets off has run by then. If
// a handler opens a modal loop, the call lasts until that loop ends; QtLater can schedule what
// should happen inside it.
void SendClick(QWidget* widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  // A mouse event's held buttons are those down after it, hence the left button in the press and
  // none in the release.
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

}  // namespace

std::optional<QtShownWindow> QtShown(Host& host, HWND window) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget) return std::nullopt;
  QtShownWindow shown;
  shown.widgetClass = widget->metaObject()->className();
  shown.topLevel = widget->isWindow();
  shown.visible = widget->isVisible();
  shown.modal = widget->isWindow() && widget->windowModality() != Qt::NonModal;
  shown.title = widget->windowTitle().toStdString();
  // At most one of these three casts succeeds, as the classes do not derive from one another. For
  // other widgets the text stays empty.
  if (auto* label = qobject_cast<QLabel*>(widget)) shown.text = label->text().toStdString();
  if (auto* field = qobject_cast<QLineEdit*>(widget)) shown.text = field->text().toStdString();
  if (auto* button = qobject_cast<QPushButton*>(widget)) shown.text = button->text().toStdString();
  // For a top-level window geometry() leaves out the window manager's frame; frameGeometry() below
  // includes it.
  const QRect geometry = widget->geometry();
  shown.x = geometry.x();
  shown.y = geometry.y();
  shown.width = geometry.width();
  shown.height = geometry.height();
  shown.fontHeight = QFontMetrics(widget->font()).height();
  if (widget->isWindow()) {
    const QRect frame = widget->frameGeometry();
    shown.frameX = frame.x();
    shown.frameY = frame.y();
    shown.frameWidth = frame.width();
    shown.frameHeight = frame.height();
    // Only widths are kept, so a 16 by 16 and a 32 by 32 icon give 16 and 32. They are sorted here
    // so that the result does not depend on the order in which QIcon lists them.
    for (const QSize& size : widget->windowIcon().availableSizes()) shown.iconSizes.push_back(size.width());
    std::sort(shown.iconSizes.begin(), shown.iconSizes.end());
  }
  if (auto* field = qobject_cast<QLineEdit*>(widget)) shown.selectedText = field->selectedText().toStdString();
  // Asks for the focus widget within the window rather than hasFocus(), which would be false
  // whenever the window is not the active one.
  shown.focused = widget->window()->focusWidget() == widget;
  shown.takesFocus = widget->focusPolicy() != Qt::NoFocus;
  return shown;
}

std::vector<QtMenuEntry> QtMenuBarEntries(Host& host, HWND frame) {
  std::vector<QtMenuEntry> entries;
  QtHost* qt = AsQtHost(host);
  HostedWindow* hosted = qt ? qt->find(frame) : nullptr;
  if (hosted && hosted->menuBar) Collect(hosted->menuBar->actions(), "", &entries);
  return entries;
}

std::vector<QtMenuEntry> QtPopupEntries(Host& host) {
  std::vector<QtMenuEntry> entries;
  QtHost* qt = AsQtHost(host);
  // The popup must be visible as well as present, so one that exists but is hidden gives no
  // entries.
  if (qt && qt->openPopup() && qt->openPopup()->isVisible()) {
    Collect(qt->openPopup()->actions(), "", &entries);
  }
  return entries;
}

std::optional<std::pair<int, int>> QtPopupPosition(Host& host) {
  QtHost* qt = AsQtHost(host);
  if (!qt || !qt->openPopup() || !qt->openPopup()->isVisible()) return std::nullopt;
  return std::make_pair(qt->openPopup()->x(), qt->openPopup()->y());
}

// True tells that the item was found and triggered, not that the program did anything with it. The
// handlers connected to the action run inside trigger(), before this returns.
bool QtChooseMenuItem(Host& host, HWND frame, ULONG id) {
  QtHost* qt = AsQtHost(host);
  if (!qt) return false;
  QAction* action = nullptr;
  if (!frame) {
    if (!qt->openPopup()) return false;
    action = FindAction(qt->openPopup()->actions(), id);
  } else if (HostedWindow* hosted = qt->find(frame); hosted && hosted->menuBar) {
    action = FindAction(hosted->menuBar->actions(), id);
  }
  if (!action) return false;
  action->trigger();
  // trigger() does not take the menu down as a real choice does, so the popup is closed here.
  if (!frame) qt->openPopup()->close();
  return true;
}

// grab() renders the widget afresh, children included, so the call runs its paintEvent: for a
// WindowWidget it raises QtPaintCount and replaces QtLastPaintedArea. Take those readings before
// grabbing.
std::vector<uint32_t> QtGrab(Host& host, HWND window, int* width, int* height) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget) return {};
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  *width = image.width();
  *height = image.height();
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    // Format_RGB32 has 0xFF in the top byte; the mask drops it, so 0xFF102030 becomes 0x102030 and
    // can be compared with plain colours.
    for (int x = 0; x < image.width(); ++x) pixels.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

std::vector<uint32_t> QtShownPixels(Host& host, HWND window, int* width, int* height) {
  *width = *height = 0;
  QWidget* widget = WidgetOf(host, window);
  // A top level has no window handle until its native window is made, and then there is no screen
  // to read from.
  if (!widget || !widget->window()->windowHandle()) return {};
  QWidget* top = widget->window();
  // The grab is taken from the top-level window, so the widget's corner has to be given in that
  // window's coordinates.
  const QPoint at = widget->mapTo(top, QPoint(0, 0));
  // The offscreen platform's screen reads a window's backing store back as it is.
  const QImage image = top->windowHandle()
                           ->screen()
                           ->grabWindow(top->winId(), at.x(), at.y(), widget->width(),
                                        widget->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  // A grab of another size does not match the widget pixel for pixel: on a screen scaled by 2, a
  // 100 by 50 widget would give 200 by 100. The result is then empty, with width and height left
  // at 0.
  if (image.width() != widget->width() || image.height() != widget->height()) return {};
  *width = image.width();
  *height = image.height();
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) pixels.push_back(row[x] & 0xFFFFFFu);
  }
  return pixels;
}

std::vector<QtShownBox> QtMessageBoxes(Host& host) {
  std::vector<QtShownBox> boxes;
  QtHost* qt = AsQtHost(host);
  if (!qt) return boxes;
  // Entries whose box pointer is null are passed over.
  for (const auto& [ticket, box] : qt->boxes()) {
    if (!box) continue;
    QtShownBox shown;
    shown.title = box->windowTitle().toStdString();
    shown.text = box->text().toStdString();
    const QRect geometry = box->geometry();
    shown.x = geometry.x();
    shown.y = geometry.y();
    shown.width = geometry.width();
    shown.height = geometry.height();
    for (QAbstractButton* button : box->buttons())
      shown.buttons.push_back(button->text().toStdString());
    if (box->defaultButton()) shown.defaultButton = box->defaultButton()->text().toStdString();
    // A box with no icon keeps the empty string.
    switch (box->icon()) {
      case QMessageBox::Question:
        shown.icon = "question";
        break;
      case QMessageBox::Information:
        shown.icon = "information";
        break;
      case QMessageBox::Warning:
        shown.icon = "warning";
        break;
      case QMessageBox::Critical:
        shown.icon = "critical";
        break;
      default:
        break;
    }
    shown.applicationModal = box->windowModality() == Qt::ApplicationModal;
    shown.windowModal = box->windowModality() == Qt::WindowModal;
    boxes.push_back(shown);
  }
  return boxes;
}

// The text must match in full, with any "&" Qt keeps in it, as QtMessageBoxes reports it. The
// first button that matches is clicked; no match gives false and sends nothing.
bool QtPressBoxButton(Host& host, size_t index, const std::string& text) {
  QtHost* qt = AsQtHost(host);
  if (!qt || index >= qt->boxes().size()) return false;
  auto at = qt->boxes().begin();
  // The check against size() above keeps this step within the container.
  std::advance(at, index);
  if (!at->second) return false;
  for (QAbstractButton* button : at->second->buttons()) {
    if (button->text().toStdString() != text) continue;
    SendClick(button, button->rect().center());
    return true;
  }
  return false;
}

// True tells that the event was sent, whether or not the widget took it. Only the vertical angle
// is set; a delta of 0 reaches a WindowWidget but is not reported on.
bool QtSendWheel(Host& host, HWND window, int x, int y, int delta) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget) return false;
  const QPointF at(x, y);
  QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
  return true;
}

// Sends exactly one event per call, so a whole double click is press, release, doubleClick,
// release from the caller. A button number outside 1 to 3 becomes no button, and WindowWidget
// reports no press or release for it.
bool QtSendMouse(Host& host, HWND window, QtMouseAction action, int button, int x, int y,
                 bool shift) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget) return false;
  const Qt::MouseButton which = button == 1   ? Qt::LeftButton
                                : button == 2 ? Qt::RightButton
                                : button == 3 ? Qt::MiddleButton
                                              : Qt::NoButton;
  QEvent::Type type = QEvent::MouseMove;
  // Stays empty for a release, since the button is already up, and for a move, which is therefore
  // never a drag with a button down.
  Qt::MouseButtons held = Qt::NoButton;
  switch (action) {
    case QtMouseAction::move:
      break;
    case QtMouseAction::press:
      type = QEvent::MouseButtonPress;
      held = which;
      break;
    case QtMouseAction::doubleClick:
      type = QEvent::MouseButtonDblClick;
      held = which;
      break;
    case QtMouseAction::release:
      type = QEvent::MouseButtonRelease;
      break;
  }
  const QPoint at(x, y);
  // Qt's move events name no button as their cause, so the button argument is ignored for a move.
  QMouseEvent event(type, at, widget->mapToGlobal(at),
                    action == QtMouseAction::move ? Qt::NoButton : which, held,
                    shift ? Qt::ShiftModifier : Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  return true;
}

// The events carry a key code but no text, which suits keys such as "F3" or "Return"; QtTypeText
// is the way to enter characters.
bool QtSendKey(Host& host, HWND window, const std::string& name) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget) return false;
  const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(name));
  if (sequence.isEmpty()) return false;
  // Only the first chord of the sequence is played; "Ctrl+K, X" would send Ctrl+K alone.
  const int key = sequence[0].key();
  const Qt::KeyboardModifiers modifiers = sequence[0].keyboardModifiers();
  // Chosen once, before the press, so the release goes to the same widget even if the press moves
  // the focus.
  QWidget* target = widget->window()->focusWidget() ? widget->window()->focusWidget() : widget;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(target, &release);
  return true;
}

// Goes through key events rather than setText() so that the field treats the text as the person's
// edit and emits textEdited. What the field held before is replaced; an empty text just clears it.
bool QtTypeText(Host& host, HWND entry, const std::string& text) {
  auto* field = qobject_cast<QLineEdit*>(WidgetOf(host, entry));
  if (!field) return false;
  field->setFocus();
  // With everything selected, the one Backspace erases the whole content instead of a single
  // character.
  field->selectAll();
  QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(field, &erase);
  for (const QChar character : QString::fromStdString(text)) {
    // Key code 0 is enough because a line edit inserts the event's text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(field, &press);
  }
  return true;
}

// True tells that the handle is a push button and was sent the click.
bool QtClickButton(Host& host, HWND button) {
  auto* widget = qobject_cast<QPushButton*>(WidgetOf(host, button));
  if (!widget) return false;
  SendClick(widget, widget->rect().center());
  return true;
}

// The geometry is that of the window without its frame. Since applying is not set here,
// WindowWidget reports the change to the services as the person's own.
bool QtPlaceWindow(Host& host, HWND window, int x, int y, int width, int height) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget || !widget->isWindow()) return false;
  widget->setGeometry(x, y, width, height);
  // Delivers the move, resize and paint events still waiting, so that the caller sees the window
  // settled.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return true;
}

// True does not mean the window is gone: WindowWidget ignores the close event and passes on a
// closeRequested, leaving the decision to the program.
bool QtCloseWindow(Host& host, HWND window) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget || !widget->isWindow()) return false;
  widget->close();
  return true;
}

// The area is the bounding rectangle of the last paint event, which may be only part of the
// widget. Widgets that are not a WindowWidget, and those not painted yet, give nullopt.
std::optional<std::vector<int>> QtLastPaintedArea(Host& host, HWND window) {
  auto* widget = dynamic_cast<WindowWidget*>(WidgetOf(host, window));
  if (!widget || !widget->lastPainted().isValid()) return std::nullopt;
  const QRect area = widget->lastPainted();
  return std::vector<int>{area.x(), area.y(), area.width(), area.height()};
}

// The count only grows, so the paints an action causes are the difference between a reading before
// and one after it.
uint64_t QtPaintCount(Host& host, HWND window) {
  auto* widget = dynamic_cast<WindowWidget*>(WidgetOf(host, window));
  return widget ? widget->paints() : 0;
}

// The application object is the timer's context: the action runs in its thread, and is dropped if
// the application is destroyed first.
void QtLater(Host&, int milliseconds, std::function<void()> action) {
  QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(action));
}

void QtProcessEvents(Host& host) {
  // Comes first so that events posted while applying the pending reports are handled in the same
  // call.
  if (QtHost* qt = AsQtHost(host)) qt->applyPending();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::optional<std::pair<std::string, std::string>> QtHelpWindow(Host& host) {
  QtHost* qt = AsQtHost(host);
  if (!qt || !qt->helpWindow() || !qt->helpWindow()->isVisible()) return std::nullopt;
  return std::make_pair(qt->helpWindow()->windowTitle().toStdString(),
                        qt->helpWindow()->toPlainText().toStdString());
}

// Sends the enter and then the drop at the widget's centre. The data lives on the stack, which is
// long enough because both events are handled before the function returns.
bool QtDropFile(Host& host, HWND window, const std::string& path) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget) return false;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  const QPoint at(widget->width() / 2, widget->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // In a real drag too, a widget that refuses the enter gets no drop.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  return drop.isAccepted();
}

std::optional<std::string> QtFileDialogTitle(Host&) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog->windowTitle().toStdString();
    }
  }
  return std::nullopt;
}

// Answers the first visible dialog found and leaves any other alone. True tells that a dialog was
// given the answer, not that it has closed.
bool QtAnswerFileDialog(Host&, const std::optional<std::string>& path) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    if (!dialog || !dialog->isVisible()) continue;
    if (!path) {
      dialog->reject();
      return true;
    }
    // Typed into its file name field and taken with its Open button, as a person does.
    const QString name = QString::fromStdString(*path);
    dialog->selectFile(name);
    if (auto* field = dialog->findChild<QLineEdit*>()) field->setText(name);
    // QFileDialog declares accept() protected, so it is called by name through the meta-object;
    // the direct connection runs it before this returns.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    return true;
  }
  return false;
}

std::string QtDesktopFileName() { return QGuiApplication::desktopFileName().toStdString(); }

std::string QtDecimalPoint() { return QLocale().decimalPoint().toStdString(); }

// Compares top levels, so a child window counts as active when the frame around it is.
bool QtIsActiveWindow(Host& host, HWND window) {
  QWidget* widget = WidgetOf(host, window);
  return widget && QApplication::activeWindow() == widget->window();
}

std::vector<uint32_t> QtWindowIcon(Host& host, HWND window, int size) {
  QWidget* widget = WidgetOf(host, window);
  if (!widget || !widget->isWindow()) return {};
  const QIcon icon = widget->windowIcon();
  // Needed because QIcon::pixmap() would otherwise answer with a picture scaled down from a larger
  // one or simply smaller than asked. Asking for 24 from an icon with 16 and 32 gives an empty
  // result.
  if (!icon.availableSizes().contains(QSize(size, size))) return {};
  const QImage image =
      icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    // The pixels are copied unmasked, unlike in QtGrab, because the top byte holds the alpha here.
    pixels.insert(pixels.end(), row, row + image.width());
  }
  return pixels;
}
