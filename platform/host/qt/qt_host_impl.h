// The Qt host's workings, shared by its files. Internal to platform/host/qt.
//
// Threads: everything that touches a widget runs on the GUI thread (the thread that opened
// the host). What other threads report (descriptions, pixel changes, boxes) waits in one
// ordered list under a small mutex, a window's newest description and its pixel notice
// standing for all earlier ones, and one posted event has the GUI thread apply the list.
#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/qt/coordinates.h"
#include "platform/host/qt/screen_painter.h"

class QAbstractEventDispatcher;

class QtHost;

// One window of the services and the widget that shows it.
struct HostedWindow {
  HostWindow description;
  QPointer<QWidget> widget;
  QPointer<QMenuBar> menuBar;  // frames with a menu: the bar, built from the menu window
  QPointer<QScrollBar> horizontalScrollBar;
  QPointer<QScrollBar> verticalScrollBar;
  const uint32_t* shownIcon = nullptr;  // the artwork the widget's icon was made from
};

// The widget of a window that the services lay out: frames, dialogs and plain windows.
// Shows the window's pixels, reports the pointer over plain windows and, at the top level,
// the person's moves, sizes, state changes and close requests.
class WindowWidget : public QWidget {
 public:
  WindowWidget(QtHost& host, HWND window, QWidget* parent, Qt::WindowFlags flags);
  HWND window() const { return window_; }
  // The window's pixels (may be null) and whether pointer input is reported.
  void setSurface(std::shared_ptr<PixelSurface> surface);
  void setReportsPointer(bool reports);
  // Places the frame controls (menu bar, scroll bars) along the edges.
  void layOutFrameControls();
  // The widget's place is being set by the services: no report of it.
  bool applying = false;
  // The area the last paint covered, and how many paints there were.
  QRect lastPainted() const { return lastPainted_; }
  uint64_t paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // None while the widget puts its pixels on its own window (see goDirect).
  QPaintEngine* paintEngine() const override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void reportPointer(QMouseEvent* event, HostPointerAction action);
  void reportPlacement();
  // With the surface's lock held: paints the area from the surface's own memory, black beyond
  // it; false when no view of the memory could be made.
  bool paintSurface(QPainter& painter, const QRect& area);
  // With surfaceView_ made: copies the covered area's rows of the surface straight into the
  // raster image the painter paints into, within the part of it the paint may touch; false
  // (nothing copied) when the painter paints into anything else, or otherwise than as-is.
  bool copyIntoImage(QPainter& painter, const QRect& covered);
  // Makes surfaceView_ show the surface's memory as it is now; false when out of memory.
  bool viewSurface();
  void logPaint(const QRect& area);
  // A child with pixels of its own shows them, where the screen painter can, on a native
  // window of its own, put there straight from the surface: the top-level window's backing
  // store then holds no copy of them.
  void goDirect();
  // With the surface's lock held (if there is a surface): puts the area on the window.
  bool paintDirect(const QRect& area);

  QtHost& host_;
  HWND window_;
  std::shared_ptr<PixelSurface> surface_;
  // The surface's pixels as an image, bottom row first, without a copy of their own: kept
  // from paint to paint while the surface's memory and size stay.
  QImage surfaceView_;
  bool reportsPointer_ = false;
  QRect lastPainted_;
  uint64_t paints_ = 0;
  // Set once a view of the pixels could not be made: the widget then paints black until
  // the memory failure ends the process.
  bool outOfMemory_ = false;
  // Whether the widget paints through the host's screen painter.
  bool direct_ = false;
};

class QtHost final : public QObject, public Host {
 public:
  QtHost(std::unique_ptr<QApplication> application);
  ~QtHost() override;

  // Host.
  void attach(HostInput* input) override;
  void windowCreated(const HostWindow& window) override;
  void windowChanged(const HostWindow& window) override;
  void windowDestroyed(HWND window) override;
  void pixelsChanged(HWND window) override;
  void showMessageBox(const HostMessageBox& box) override;
  void closeMessageBox(uint64_t ticket) override;
  void showFileDialog(const HostFileDialog& dialog) override;
  void popupMenu(const HostPopupMenu& popup) override;
  void showHelp(const HostHelpPanel& panel) override;
  void alarm(ULONG kind) override;
  void waitForInput(int64_t deadline) override;
  void wake() override;
  SIZEL screenSize() override;
  HostMetrics metrics() override;
  HostFontMetrics fontMetrics(const std::string& font) override;
  int64_t currentTime() override;

  // For the widgets, on the GUI thread.
  HostInput* input() const { return input_; }
  HostedWindow* find(HWND window);
  // The desktop as the services see it: Qt's virtual desktop, whose bottom is their y = 0.
  QRect desktop() const;
  // A services rectangle of the window in Qt's coordinates of its parent widget (for a window
  // at the top level, of the screen), and back.
  QRect toWidgetGeometry(const HostedWindow& window, const RECTL& rect) const;
  RECTL fromWidgetGeometry(const HostedWindow& window, const QRect& geometry) const;
  QFont fontFor(const std::string& name) const;
  const HostMetrics& hostMetrics() const { return metrics_; }
  // The top-level widget that shows the window or its parent chain; null if none.
  QWidget* topLevelWidgetOf(HWND window);
  // Writes a line to the diagnostic log (QUORB_QT_LOG names its file), if there is one.
  void log(const std::string& line);
  bool logging() const { return log_ != nullptr; }

  // Read back and played through Qt for tests (see test_support/widget_readback.h).
  const std::unordered_map<HWND, std::unique_ptr<HostedWindow>>& hosted() const { return windows_; }
  const std::map<uint64_t, QPointer<QMessageBox>>& boxes() const { return boxes_; }
  QMenu* openPopup() const { return popup_; }
  QTextBrowser* helpWindow() const { return help_; }
  // The painter that puts pixels on native windows without the backing store, opened on first
  // use; null where there is none (see screen_painter.h). GUI thread.
  ScreenPainter* screenPainter();
  // Applies everything other threads reported, at once.
  void applyPending();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool onGuiThread() const { return std::this_thread::get_id() == guiThread_; }
  // Runs work on the GUI thread: at once when called there, else with the pending list.
  void later(std::function<void()> work);
  void postPendingLocked();

  void create(const HostWindow& window);
  void change(const HostWindow& window);
  void destroy(HWND window);
  void takePixels(HWND window);
  void openBox(const HostMessageBox& box);
  void closeBox(uint64_t ticket);
  void openPopupMenu(const HostPopupMenu& popup);
  void openFileDialog(const HostFileDialog& dialog);
  void openHelp(const HostHelpPanel& panel);
  // Applies the description to the window's widget (geometry, texts, visibility, menus).
  void apply(HostedWindow& window, const HostWindow& description);
  void place(HostedWindow& window);
  // Moves a top-level dialog that opens to the middle of its owner's window.
  void placeOverOwner(HostedWindow& window);

  std::unique_ptr<QApplication> application_;
  // After the application, which owns its connection, and before the widgets.
  std::unique_ptr<ScreenPainter> screenPainter_;
  bool screenPainterOpened_ = false;
  std::thread::id guiThread_;
  QAbstractEventDispatcher* dispatcher_ = nullptr;
  HostInput* input_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  HostMetrics metrics_;
  std::atomic<int> screenWidth_{0};
  std::atomic<int> screenHeight_{0};
  std::atomic<bool> wakePending_{false};

  std::unordered_map<HWND, std::unique_ptr<HostedWindow>> windows_;
  std::map<uint64_t, QPointer<QMessageBox>> boxes_;
  QPointer<QMenu> popup_;
  QPointer<QTextBrowser> help_;

  struct Pending {
    HWND window = nullptr;
    bool isDescription = false;
    HostWindow description;      // isDescription: the newest one of the window
    std::function<void()> work;  // otherwise
  };
  std::mutex pendingMutex_;
  std::vector<Pending> pending_;
  std::unordered_map<HWND, size_t> latest_;  // the window's last item in pending_
  std::set<HWND> pixelsPending_;
  bool pendingPosted_ = false;

  mutable std::mutex fontMutex_;
  std::map<std::string, HostFontMetrics> fontMetrics_;

  std::mutex logMutex_;
  std::FILE* log_ = nullptr;
};

// The top-level widget a dialog or box opens over: its owner's, else the active window; null
// for none (or when that is the shown widget itself).
QWidget* OwnerWidgetFor(QtHost& host, HWND owner, const QWidget* shown);
// The geometry for the shown window, at its size, that puts its frame centred over the owner's
// frame on the owner's screen.
QRect GeometryOver(const QWidget& owner, const QWidget& shown);

// Widgets of the controls and menus.
QWidget* MakeControlWidget(QtHost& host, const HostWindow& control, QWidget* parent);
void ApplyControl(QtHost& host, QWidget* widget, const HostWindow& control);
QMenuBar* MakeMenuBar(QtHost& host, HWND menu, const std::vector<HostMenuItem>& items,
                      QWidget* frame);
void FillMenu(QtHost& host, HWND menu, const std::vector<HostMenuItem>& items, QMenu* into);
QMessageBox* MakeMessageBox(QtHost& host, const HostMessageBox& box, QWidget* parent);
// An entry field that takes the focus as its dialog opens (the dialog carries the property
// "quorb.selectOnFocus") has its text selected, as desktop entry fields do; a click into it
// places the cursor instead.
void SelectOnOpeningFocus(QObject* watched, QFocusEvent* event);
// The icon artwork as an image with its transparent pixels clear.
QImage IconImage(const HostWindow& window);
// A window's icon: the artwork enlarged by whole factors to each size of the desktop's icon
// files that is a multiple of it, pixel for pixel as those files are.
QIcon WindowIcon(const HostWindow& window);
// The key as the services' virtual key; false for keys they leave to Qt.
bool VirtualKeyOf(int qtKey, ULONG* virtualKey);
// The name a menu shows for a virtual key ("F3"); empty for a key without one.
QString KeyNameOf(ULONG virtualKey);
// The window a widget (or the nearest of its ancestors) shows; null for widgets of no window.
HWND WindowOfWidget(const QWidget* widget);
void MarkWidget(QWidget* widget, HWND window);
