// Opening the Qt host: the display is checked before Qt is started, since Qt ends the process
// itself when its platform cannot start.
#include <xcb/xcb.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/qt/qt_host.h"
#include "platform/host/qt/qt_host_impl.h"

namespace {

// The platform Qt will start: the first one QT_QPA_PLATFORM names (it may list several,
// separated by ";"), else the X11 one, which is what Debian's Qt starts by default.
std::string ChosenPlatform() {
  const char* named = std::getenv("QT_QPA_PLATFORM");
  if (!named || !*named) return "xcb";
  std::string platform = named;
  platform = platform.substr(0, platform.find_first_of(";:"));
  return platform;
}

// True when an X server takes a connection on $DISPLAY (authorisation included).
bool XServerReachable() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  xcb_connection_t* connection = xcb_connect(display, nullptr);
  const bool reachable = connection && xcb_connection_has_error(connection) == 0;
  if (connection) xcb_disconnect(connection);
  return reachable;
}

}  // namespace

std::unique_ptr<Host> OpenQtHost(int& argc, char** argv, std::string* error) {
  const std::string platform = ChosenPlatform();
  if (platform == "xcb" && !XServerReachable()) {
    const char* display = std::getenv("DISPLAY");
    *error = display && *display
                 ? std::string("the X server at DISPLAY=") + display + " does not answer"
                 : "DISPLAY is not set";
    return nullptr;
  }
  if (platform == "wayland" && !std::getenv("WAYLAND_DISPLAY")) {
    *error = "WAYLAND_DISPLAY is not set";
    return nullptr;
  }
  // On a scaled screen the window pixels are scaled by a whole number, so that they stay sharp.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication::setApplicationName(QStringLiteral("Quorb"));
  // Docks and task bars match the windows to the desktop entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.quorb.Quorb"));
  // A window that paints on its own native window (see WindowWidget::goDirect) leaves its
  // siblings as they are: without this Qt makes every one of them native too.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  auto application = std::make_unique<QApplication>(argc, argv);
  // Qt sets the C library's locale from the environment. The program's own numbers are
  // written and read with "%f" and its kin, always with a point; Qt's widgets keep the
  // person's locale, which Qt holds apart from the C library's.
  std::setlocale(LC_NUMERIC, "C");
  return std::make_unique<QtHost>(std::move(application));
}

#if defined(__SANITIZE_THREAD__)
// Debian's Qt is not built with ThreadSanitizer, which therefore cannot see how Qt's own
// threads (its thread pool converting large images, the X connection's reader) synchronise.
// Its reports name a Qt library only for memory Qt itself touches (Qt's own frames are not
// instrumented, so they never stand between the program's frames), so these leave every race
// of the program's code reported.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\nrace:libQt6XcbQpa.so\n";
}
#endif
