// The Qt host's side of the host interface: the GUI thread's waits, what other threads report,
// and the windows' widgets made, changed and destroyed as the services describe them.
#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/qt/qt_host_impl.h"

namespace {

// The event that has the GUI thread apply what other threads reported.
const QEvent::Type ApplyPendingEvent = static_cast<QEvent::Type>(QEvent::User + 1);

Qt::WindowFlags TopLevelFlags(const HostWindow& window) {
  if (window.kind == HostWindowKind::dialog) {
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  }
  if (window.kind != HostWindowKind::frame) return Qt::Window;
  const HostFrameControls& controls = window.frameControls;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if (controls.titleBar) flags |= Qt::WindowTitleHint;
  if (controls.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (controls.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  if (controls.maximizeButton) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

}  // namespace

QtHost::QtHost(std::unique_ptr<QApplication> application)
    : application_(std::move(application)),
      guiThread_(std::this_thread::get_id()),
      dispatcher_(QAbstractEventDispatcher::instance()),
      start_(std::chrono::steady_clock::now()) {
  // The diagnostic log: what the host showed and when, in milliseconds since it opened.
  if (const char* path = std::getenv("QUORB_QT_LOG"); path && *path) log_ = std::fopen(path, "w");
  if (log_) {
    const auto epoch = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    log("opened at " + std::to_string(epoch.count()));
  }
  const QRect area = desktop();
  screenWidth_ = area.width();
  screenHeight_ = area.height();
  QObject::connect(QGuiApplication::primaryScreen(), &QScreen::virtualGeometryChanged, this,
                   [this](const QRect& geometry) {
                     screenWidth_ = geometry.width();
                     screenHeight_ = geometry.height();
                   });
  // The window manager draws title bars and borders outside a top-level window; what the
  // services lay out inside a frame is the menu bar and the scroll bars.
  QMenuBar probe;
  probe.addMenu(QStringLiteral("&View"));
  metrics_.menuBarHeight = probe.sizeHint().height();
  metrics_.thinBorder = 1;
  metrics_.scrollBarWidth = application_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QStyleHints* hints = QGuiApplication::styleHints();
  metrics_.doubleClickTime = hints->mouseDoubleClickInterval();
  metrics_.doubleClickDistance = hints->mouseDoubleClickDistance();
  metrics_.dragDistance = hints->startDragDistance();
  for (const char* font : {"", "8.Helv"}) fontMetrics(font);
  application_->installEventFilter(this);
  application_->setQuitOnLastWindowClosed(false);
}

QtHost::~QtHost() {
  application_->removeEventFilter(this);
  // A box's destruction takes it out of boxes_ itself.
  std::map<uint64_t, QPointer<QMessageBox>> boxes;
  boxes.swap(boxes_);
  for (auto& [ticket, box] : boxes) delete box.data();
  delete popup_.data();
  delete help_.data();
  // Children go with their parents; QPointer forgets them.
  for (auto& [window, hosted] : windows_) delete hosted->widget.data();
  windows_.clear();
  if (log_) std::fclose(log_);
}

void QtHost::attach(HostInput* input) { input_ = input; }

// --- Threads -------------------------------------------------------------------------------

void QtHost::later(std::function<void()> work) {
  if (onGuiThread()) {
    work();
    return;
  }
  std::lock_guard<std::mutex> guard(pendingMutex_);
  pending_.push_back(Pending{nullptr, false, {}, std::move(work)});
  postPendingLocked();
}

void QtHost::postPendingLocked() {
  if (pendingPosted_) return;
  pendingPosted_ = true;
  QCoreApplication::postEvent(this, new QEvent(ApplyPendingEvent));
}

void QtHost::applyPending() {
  std::vector<Pending> pending;
  {
    std::lock_guard<std::mutex> guard(pendingMutex_);
    pending.swap(pending_);
    latest_.clear();
    pixelsPending_.clear();
    pendingPosted_ = false;
  }
  for (Pending& each : pending) {
    if (each.isDescription) {
      change(each.description);
    } else {
      each.work();
    }
  }
}

bool QtHost::event(QEvent* event) {
  if (event->type() == ApplyPendingEvent) {
    applyPending();
    return true;
  }
  return QObject::event(event);
}

void QtHost::waitForInput(int64_t deadline) {
  if (wakePending_.exchange(false)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  QTimer timer;
  if (deadline >= 0) {
    const int64_t left = deadline - currentTime();
    if (left <= 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return;
    }
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(static_cast<int>(std::min<int64_t>(left, 1 << 30)));
  }
  // Returns once something was processed: input, a posted event, the timer or a wake-up. A
  // wake that comes meanwhile stays pending and ends the next wait at once.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtHost::wake() {
  wakePending_ = true;
  if (dispatcher_) dispatcher_->wakeUp();
}

int64_t QtHost::currentTime() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

SIZEL QtHost::screenSize() { return SIZEL{screenWidth_.load(), screenHeight_.load()}; }

HostMetrics QtHost::metrics() { return metrics_; }

HostFontMetrics QtHost::fontMetrics(const std::string& font) {
  {
    std::lock_guard<std::mutex> guard(fontMutex_);
    auto found = fontMetrics_.find(font);
    if (found != fontMetrics_.end()) return found->second;
    // Fonts are measured on the GUI thread only; another thread gets the default's.
    if (!onGuiThread()) return fontMetrics_[""];
  }
  const QFontMetrics measured(fontFor(font));
  const HostFontMetrics metrics{measured.averageCharWidth(), measured.height()};
  std::lock_guard<std::mutex> guard(fontMutex_);
  fontMetrics_[font] = metrics;
  return metrics;
}

QFont QtHost::fontFor(const std::string& name) const {
  // "<points>.<face>", as the dialog templates name their fonts; "Helv" is a small sans-serif.
  const size_t dot = name.find('.');
  if (name.empty() || dot == std::string::npos) return QApplication::font();
  const int points = std::atoi(name.substr(0, dot).c_str());
  const std::string face = name.substr(dot + 1);
  QFont font(QString::fromStdString(face == "Helv" ? "Helvetica" : face));
  font.setStyleHint(QFont::SansSerif);
  if (points > 0) font.setPointSize(points);
  return font;
}

void QtHost::log(const std::string& line) {
  if (!log_) return;
  std::lock_guard<std::mutex> guard(logMutex_);
  std::fprintf(log_, "%lld %s\n", static_cast<long long>(currentTime()), line.c_str());
  std::fflush(log_);
}

// --- Geometry ------------------------------------------------------------------------------

QRect QtHost::desktop() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->virtualGeometry() : QRect(0, 0, 0, 0);
}

QRect QtHost::toWidgetGeometry(const HostedWindow& window, const RECTL& rect) const {
  const HostedWindow* parent = nullptr;
  if (window.description.parent) {
    auto found = windows_.find(window.description.parent);
    if (found != windows_.end()) parent = found->second.get();
  }
  if (!parent) {
    const QRect area = desktop();
    const TopDownRect placed = ToTopDown(rect, area.height());
    return QRect(area.x() + placed.x, area.y() + placed.y, placed.width, placed.height);
  }
  const RECTL& outer = parent->description.rect;
  const TopDownRect placed = ToTopDown(rect, outer.yTop - outer.yBottom);
  return QRect(placed.x, placed.y, placed.width, placed.height);
}

RECTL QtHost::fromWidgetGeometry(const HostedWindow& window, const QRect& geometry) const {
  if (!window.description.parent) {
    const QRect area = desktop();
    return FromTopDown(TopDownRect{geometry.x() - area.x(), geometry.y() - area.y(),
                                   geometry.width(), geometry.height()},
                       area.height());
  }
  auto found = windows_.find(window.description.parent);
  const RECTL outer = found != windows_.end() ? found->second->description.rect : RECTL{};
  return FromTopDown(TopDownRect{geometry.x(), geometry.y(), geometry.width(), geometry.height()},
                     outer.yTop - outer.yBottom);
}

ScreenPainter* QtHost::screenPainter() {
  if (!screenPainterOpened_) {
    screenPainterOpened_ = true;
    // QUORB_BACKING_STORE=1 keeps every widget painting through Qt's backing store.
    const char* backingStore = std::getenv("QUORB_BACKING_STORE");
    if (!backingStore || std::strcmp(backingStore, "1") != 0) screenPainter_ = ScreenPainter::Open();
  }
  return screenPainter_.get();
}

HostedWindow* QtHost::find(HWND window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.get();
}

QWidget* QtHost::topLevelWidgetOf(HWND window) {
  for (HostedWindow* at = find(window); at; at = find(at->description.parent)) {
    if (at->widget) return at->widget->window();
  }
  return nullptr;
}

// --- Windows -------------------------------------------------------------------------------

void QtHost::windowCreated(const HostWindow& window) {
  if (onGuiThread()) {
    create(window);
    return;
  }
  std::lock_guard<std::mutex> guard(pendingMutex_);
  latest_[window.window] = pending_.size();
  pending_.push_back(Pending{window.window, false, {}, [this, window] { create(window); }});
  postPendingLocked();
}

void QtHost::windowChanged(const HostWindow& window) {
  if (onGuiThread()) {
    change(window);
    return;
  }
  std::lock_guard<std::mutex> guard(pendingMutex_);
  // The newest description stands for older ones still waiting, unless something else of
  // the window (its destruction, say) came between them.
  auto latest = latest_.find(window.window);
  if (latest != latest_.end() && pending_[latest->second].isDescription) {
    if (pending_[latest->second].description.serial < window.serial) {
      pending_[latest->second].description = window;
    }
    return;
  }
  latest_[window.window] = pending_.size();
  pending_.push_back(Pending{window.window, true, window, {}});
  postPendingLocked();
}

void QtHost::windowDestroyed(HWND window) {
  if (onGuiThread()) {
    destroy(window);
    return;
  }
  std::lock_guard<std::mutex> guard(pendingMutex_);
  latest_[window] = pending_.size();
  pending_.push_back(Pending{window, false, {}, [this, window] { destroy(window); }});
  postPendingLocked();
}

void QtHost::pixelsChanged(HWND window) {
  if (onGuiThread()) {
    takePixels(window);
    return;
  }
  std::lock_guard<std::mutex> guard(pendingMutex_);
  if (!pixelsPending_.insert(window).second) return;
  pending_.push_back(Pending{window, false, {}, [this, window] { takePixels(window); }});
  postPendingLocked();
}

void QtHost::takePixels(HWND window) {
  HostPixelChanges changed;
  if (!input_ || !input_->takePixelChanges(window, &changed)) return;
  HostedWindow* hosted = find(window);
  if (!hosted || !hosted->widget) return;
  // Surface rows count from the bottom of the widget.
  const int widgetHeight = hosted->widget->height();
  // QRegion appends a rectangle below its last band, or beside its last rectangle, at no cost
  // beyond the copy, and merges any other with its whole list. Changes come from the bottom of
  // the surface upwards, a run of the same rows from the left: the runs go in from the last,
  // each run's rectangles in their order, so that they append.
  QRegion region;
  for (int end = changed.count; end > 0;) {
    const RECTL& last = changed.rects[end - 1];
    int start = end - 1;
    while (start > 0 && changed.rects[start - 1].yBottom == last.yBottom &&
           changed.rects[start - 1].yTop == last.yTop) {
      --start;
    }
    for (int i = start; i < end; ++i) {
      const TopDownRect part = ToTopDown(changed.rects[i], widgetHeight);
      region += QRect(part.x, part.y, part.width, part.height);
    }
    end = start;
  }
  if (logging()) {
    const TopDownRect area = ToTopDown(changed.bounds(), widgetHeight);
    log("pixels " + hosted->description.className + " rect " + std::to_string(area.x) + " " +
        std::to_string(area.y) + " " + std::to_string(area.width) + " " +
        std::to_string(area.height));
  }
  hosted->widget->update(region);
}

void QtHost::create(const HostWindow& description) {
  if (find(description.window)) destroy(description.window);
  auto hosted = std::make_unique<HostedWindow>();
  hosted->description = description;
  HostedWindow* parent = find(description.parent);
  QWidget* parentWidget = parent ? parent->widget.data() : nullptr;
  const HostWindow& d = description;
  switch (d.kind) {
    case HostWindowKind::menu:
      // A frame's menu bar lives in the frame's widget; a loaded menu shows only as a popup.
      if (parent && parent->widget) {
        delete parent->menuBar.data();
        parent->menuBar = MakeMenuBar(*this, d.window, d.items, parent->widget);
        if (auto* frame = dynamic_cast<WindowWidget*>(parent->widget.data())) {
          frame->layOutFrameControls();
        }
      }
      break;
    case HostWindowKind::frame:
    case HostWindowKind::dialog:
    case HostWindowKind::plain: {
      QWidget* owner = nullptr;
      if (!parentWidget && d.owner) owner = topLevelWidgetOf(d.owner);
      auto* widget = new WindowWidget(*this, d.window, parentWidget ? parentWidget : owner,
                                      parentWidget ? Qt::Widget : TopLevelFlags(d));
      hosted->widget = widget;
      if (d.kind == HostWindowKind::plain) widget->setReportsPointer(true);
      // A dialog inside another window (the status line) shows texts only: a click on it
      // leaves the keys where they were, so that Esc does not cancel it away.
      if (d.kind == HostWindowKind::dialog && parentWidget) widget->setFocusPolicy(Qt::NoFocus);
      // Scroll bars are shown and have no effect.
      if (d.kind == HostWindowKind::frame && d.frameControls.horizontalScrollBar) {
        hosted->horizontalScrollBar = new QScrollBar(Qt::Horizontal, widget);
        hosted->horizontalScrollBar->setFocusPolicy(Qt::NoFocus);
      }
      if (d.kind == HostWindowKind::frame && d.frameControls.verticalScrollBar) {
        hosted->verticalScrollBar = new QScrollBar(Qt::Vertical, widget);
        hosted->verticalScrollBar->setFocusPolicy(Qt::NoFocus);
      }
      break;
    }
    default:
      if (parentWidget) hosted->widget = MakeControlWidget(*this, d, parentWidget);
      break;
  }
  HostedWindow& made = *hosted;
  windows_[d.window] = std::move(hosted);
  made.description.serial = 0;  // so that apply takes the whole description
  apply(made, description);
}

void QtHost::change(const HostWindow& description) {
  HostedWindow* hosted = find(description.window);
  // Only the newest description counts; one from another thread may come late.
  if (!hosted || description.serial <= hosted->description.serial) return;
  apply(*hosted, description);
}

void QtHost::destroy(HWND window) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  std::unique_ptr<HostedWindow> gone = std::move(found->second);
  windows_.erase(found);
  if (gone->description.kind == HostWindowKind::menu) {
    if (HostedWindow* frame = find(gone->description.parent)) delete frame->menuBar.data();
  }
  if (popup_ &&
      popup_->property("quorb.menu").toULongLong() == reinterpret_cast<uintptr_t>(window)) {
    popup_->close();
  }
  delete gone->widget.data();
}

void QtHost::apply(HostedWindow& hosted, const HostWindow& description) {
  const std::vector<HostMenuItem> itemsBefore = hosted.description.items;
  hosted.description = description;
  QWidget* widget = hosted.widget;
  if (description.kind == HostWindowKind::menu) {
    // A frame's menu bar is made again when the program changed its items.
    HostedWindow* frame = find(description.parent);
    if (frame && frame->widget && itemsBefore != description.items) {
      delete frame->menuBar.data();
      frame->menuBar = MakeMenuBar(*this, description.window, description.items, frame->widget);
      if (auto* framed = dynamic_cast<WindowWidget*>(frame->widget.data())) {
        framed->layOutFrameControls();
      }
    }
    return;
  }
  if (!widget) return;
  auto* window = dynamic_cast<WindowWidget*>(widget);
  if (!window) {
    ApplyControl(*this, widget, description);
    place(hosted);
    return;
  }
  window->setSurface(description.surface);
  if (widget->isWindow()) {
    const QString title = QString::fromStdString(description.text);
    if (widget->windowTitle() != title) widget->setWindowTitle(title);
    if (description.iconPixels && description.iconPixels != hosted.shownIcon) {
      hosted.shownIcon = description.iconPixels;
      const QIcon icon = WindowIcon(description);
      widget->setWindowIcon(icon);
      // Every other window of the program (dialogs, boxes, help) shows the frame's icon too.
      QApplication::setWindowIcon(icon);
    }
    const Qt::WindowModality modality = description.modal ? Qt::WindowModal : Qt::NonModal;
    if (widget->windowModality() != modality) {
      // Modality takes effect when a window is shown.
      const bool shown = widget->isVisible();
      if (shown) widget->hide();
      widget->setWindowModality(modality);
      if (shown) widget->show();
    }
  } else if (description.kind == HostWindowKind::dialog && description.frameControls.thinBorder) {
    // A thin line around a dialog inside another window.
    widget->setStyleSheet(QStringLiteral("WindowWidget { border: 1px solid palette(dark); }"));
  }
  place(hosted);
  if (!widget->isWindow()) {
    widget->setVisible(description.visible);
    return;
  }
  if (description.kind == HostWindowKind::dialog && description.visible && !widget->isVisible()) {
    placeOverOwner(hosted);
    // The entry field that takes the focus as the dialog opens has its text selected.
    widget->setProperty("quorb.selectOnFocus", true);
  }
  window->applying = true;
  if (!description.visible) {
    const bool wasShown = widget->isVisible();
    widget->hide();
    // As a dialog closes, its owner's window becomes the active one again.
    if (wasShown && description.kind == HostWindowKind::dialog) {
      if (QWidget* owner = topLevelWidgetOf(description.owner)) owner->activateWindow();
    }
  } else if (description.minimized) {
    if (!(widget->windowState() & Qt::WindowMinimized)) widget->showMinimized();
  } else if (description.maximized) {
    if (!(widget->windowState() & Qt::WindowMaximized) || !widget->isVisible()) {
      widget->showMaximized();
    }
  } else if (!widget->isVisible() ||
             (widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
    widget->showNormal();
    widget->raise();
    widget->activateWindow();
  }
  window->applying = false;
}

void QtHost::place(HostedWindow& hosted) {
  QWidget* widget = hosted.widget;
  if (!widget) return;
  const HostWindow& d = hosted.description;
  auto* window = dynamic_cast<WindowWidget*>(widget);
  if (window) window->applying = true;
  QRect geometry = toWidgetGeometry(hosted, d.rect);
  // Entry fields draw their margin around the place the services gave them.
  if (d.kind == HostWindowKind::entryField && (d.style & 0x0100)) geometry.adjust(-3, -3, 3, 3);
  const bool minimizedOrMaximized =
      widget->isWindow() && (widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
  // Dialogs and frames without a size border keep the size the program gives them.
  const bool fixedSize =
      widget->isWindow() && (d.kind == HostWindowKind::dialog ||
                             (d.kind == HostWindowKind::frame && !d.frameControls.sizeBorder));
  if (fixedSize && (widget->minimumSize() != geometry.size() ||
                    widget->maximumSize() != geometry.size())) {
    widget->setFixedSize(geometry.size());
  }
  if (!minimizedOrMaximized && widget->geometry() != geometry) widget->setGeometry(geometry);
  if (window) {
    window->applying = false;
    window->layOutFrameControls();
  }
  // Children keep their distance from the bottom edge, which moves when the height changes.
  for (auto& [handle, child] : windows_) {
    if (child->description.parent == d.window && child->widget) place(*child);
  }
}
