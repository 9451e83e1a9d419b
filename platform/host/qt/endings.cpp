// What ends the program from outside, as Qt sees it: the desktop session's save and end
// (session management), and the display lost: the X connection broken, which Qt answers
// with exit(1), or a frame window destroyed by the X server, which leaves the process
// running with nothing on the screen.
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QSessionManager>
#include <xcb/xcb.h>

#include <atomic>
#include <thread>

#include "platform/host/qt/qt_host.h"
#include "platform/host/qt/qt_host_impl.h"

namespace {

class EndingsWatch;

// The one watch and what it calls; the message handler is a plain function and finds them
// here.
std::atomic<EndingsWatch*> TheWatch{nullptr};
QtHostEndings TheEndings;
QtMessageHandler PreviousHandler = nullptr;

class EndingsWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  explicit EndingsWatch(QtHost& host)
      : QObject(QCoreApplication::instance()), host_(host), guiThread_(std::this_thread::get_id()) {
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
      connection_ = x11->connection();
    }
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { Save(); });
    connect(qGuiApp, &QGuiApplication::saveStateRequest, this, [](QSessionManager&) { Save(); });
  }

  // Deleted with the application's children, once the application has stopped being the
  // instance: its filters go with it.
  ~EndingsWatch() override {
    TheWatch = nullptr;
    if (QCoreApplication* application = QCoreApplication::instance()) {
      application->removeNativeEventFilter(this);
      application->removeEventFilter(this);
    }
  }

  // Qt says that the connection broke in a warning on the GUI thread, then ends the process
  // with exit(1), which destroys the static objects under the running drawing thread: the
  // warning is the last moment at which the program can still end in order.
  bool connectionBroken() const {
    return connection_ && std::this_thread::get_id() == guiThread_ &&
           xcb_connection_has_error(connection_) != 0;
  }

 protected:
  // The session's end reaches the application as a Quit event; Qt would ask every window to
  // close, and the frame's close asks the person first.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit) return false;
    if (TheEndings.quit) TheEndings.quit();
    return true;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    // A window the program itself destroyed has left the host (or its widget its native
    // window) by the time the server's notice arrives.
    for (const auto& [window, hosted] : host_.hosted()) {
      QWidget* widget = hosted->widget;
      if (hosted->description.kind == HostWindowKind::frame && widget && widget->isWindow() &&
          widget->internalWinId() == destroyed->window) {
        if (TheEndings.displayLost) TheEndings.displayLost();
        break;
      }
    }
    return false;
  }

 private:
  static void Save() {
    if (TheEndings.save) TheEndings.save();
  }

  QtHost& host_;
  std::thread::id guiThread_;
  xcb_connection_t* connection_ = nullptr;
};

void WatchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (PreviousHandler) PreviousHandler(type, context, message);
  const EndingsWatch* watch = TheWatch.load();
  if (watch && watch->connectionBroken() && TheEndings.displayLost) {
    TheEndings.displayLost();
  }
}

}  // namespace

void SetQtHostEndings(Host& host, const QtHostEndings& endings) {
  auto* qtHost = dynamic_cast<QtHost*>(&host);
  if (!qtHost) return;
  TheEndings = endings;
  if (TheWatch) return;
  // A child of the application: it goes with the host, which owns the application.
  TheWatch = new EndingsWatch(*qtHost);
  if (!PreviousHandler) PreviousHandler = qInstallMessageHandler(WatchMessages);
}
