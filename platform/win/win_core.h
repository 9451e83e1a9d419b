// The records behind the window services' handles and the one state they share. Internal.
//
// One lock guards all of it, so that any thread may post, read geometry and set texts without
// waiting for the window's thread. Window procedures and host notifications always run with
// the lock released. A pixel surface's lock may be held while taking this lock, never the other
// way round.
#pragma once

#include <map>
#include <optional>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gpi/pixel_surface.h"
#include "platform/host/host.h"
#include "platform/types.h"
#include "platform/win/resource_templates.h"
#include "platform/win/switch_list.h"
#include "platform/win/win_types.h"
#include "platform/win/window_tree.h"

struct AnchorBlockRecord {
  std::thread::id thread;
};

struct SentMessage {
  HWND window = nullptr;
  ULONG message = 0;
  MPARAM param1 = 0;
  MPARAM param2 = 0;
  MRESULT result = 0;
  bool done = false;
  MessageQueueRecord* sender = nullptr;  // null: the sender has no queue
};

struct MessageQueueRecord {
  std::thread::id thread;
  LONG capacity = 64;
  std::deque<QMSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::condition_variable wakeUp;
  // A semaphore the thread waits for may have become free (see WinRequestMutexSem).
  bool semaphoreSignalled = false;
};

enum class WindowKind { desktop, plain, frame, dialog, control, menu, helpInstance };

struct HelpInstanceData {
  std::string windowTitle;
  const HelpTableTemplate* table = nullptr;
  std::vector<HostHelpPanel> panels;
  HWND associated = nullptr;
};

struct WindowRecord {
  WindowKind kind = WindowKind::plain;
  HostWindowKind hostKind = HostWindowKind::plain;
  std::string className;
  PFNWP procedure = nullptr;
  ULONG classStyle = 0;
  ULONG style = 0;
  ULONG id = 0;
  WindowRecord* parent = nullptr;  // the desktop for top-level windows; null for menus
  WindowRecord* owner = nullptr;
  std::vector<WindowRecord*> children;  // bottom of the z-order first
  MessageQueueRecord* queue = nullptr;
  std::thread::id thread;
  // Set once WinDestroyWindow has taken the window: a second destruction (from its own
  // WM_DESTROY, say) leaves it to the first.
  bool destroying = false;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  struct {
    LONG x, y, cx, cy;
  } restore{0, 0, 0, 0};  // where a maximised window goes back to
  std::string text;
  std::string font;
  // Paint state: the union of invalidated rectangles.
  bool invalid = false;
  RECTL invalidRect{0, 0, 0, 0};
  std::shared_ptr<PixelSurface> surface;
  // Pixel changes the host has been told of and not yet taken.
  bool pixelsPending = false;
  HostPixelChanges pendingPixels;
  HDC windowContext = nullptr;
  // Frames: the FCF_* creation flags; dialogs: the FS_* frame style. What they show, named
  // for the host.
  ULONG frameFlags = 0;
  HostFrameControls frameControls;
  WindowRecord* client = nullptr;
  WindowRecord* menuBar = nullptr;
  const AcceleratorTableTemplate* accelerators = nullptr;
  const IconTemplate* icon = nullptr;
  // Dialogs.
  bool modal = false;
  bool dismissed = false;
  ULONG result = 0;
  // Menus.
  const MenuTemplate* menuTemplate = nullptr;
  // Items whose text the program has changed; a null text leaves the item out.
  std::map<ULONG, std::optional<std::string>> itemTexts;
  // Help instances.
  std::unique_ptr<HelpInstanceData> help;
};

struct TimerRecord {
  WindowRecord* window = nullptr;
  ULONG id = 0;
  ULONG period = 0;
  int64_t due = 0;
};

struct ClassRecord {
  PFNWP procedure = nullptr;
  ULONG style = 0;
};

// A press of a pointer button that may still become a click.
struct PointerPress {
  WindowRecord* window = nullptr;  // null: none
  POINTL at{0, 0};                 // desktop
  int64_t time = 0;                // the host's input clock
  bool doubleClick = false;        // the press made a double click; its release makes no click
};

// The pointer as the services keep it from the host's pointer input.
struct PointerState {
  POINTL position{0, 0};    // desktop
  PointerPress pressed[4];  // by button, 1 to 3
  PointerPress lastClick;   // the press of the last click of button 1, for double clicks
};

// A message box that waits for its answer.
struct OpenMessageBox {
  MessageQueueRecord* asker = nullptr;  // null: the asking thread has no queue
  bool answered = false;
  ULONG answer = 0;
};

struct WinCore {
  std::mutex lock;
  std::condition_variable queuelessWakeUp;  // senders and askers without a queue wait here
  std::unordered_set<AnchorBlockRecord*> anchors;
  std::unordered_set<MessageQueueRecord*> queues;
  std::unordered_set<WindowRecord*> windows;
  std::unordered_map<std::string, ClassRecord> classes;
  WindowRecord desktop;
  // The host thread (the thread that installed the host) and its queue, once it has one.
  std::thread::id hostThread;
  MessageQueueRecord* hostQueue = nullptr;
  HostMetrics metrics;  // the installed host's, taken when it was installed
  PointerState pointer;
  std::unordered_map<uint64_t, OpenMessageBox> boxes;
  uint64_t nextBoxTicket = 0;
  std::vector<TimerRecord> timers;
  std::vector<SWCNTRL> switchList;
  WindowRecord* activeFrame = nullptr;
  uint64_t serial = 0;

  // The host and the calls in flight into it (see HostUse). hostLock serialises installing
  // and removing; it is taken before the lock above, never inside it.
  std::mutex hostLock;
  std::atomic<Host*> host{nullptr};
  std::atomic<int> hostUsers{0};
  std::atomic<bool> hostRemoving{false};
  std::mutex hostUseMutex;
  std::condition_variable hostUseDone;
};

// The one state. It is never destroyed, so threads still running while the process ends
// (the drawing thread is not joined) never meet a destroyed state.
WinCore& Core();
// The installed host for the length of one call into it (or a few): while any HostUse holds
// it, removing the host waits, so that no thread calls a host that is gone. Empty when no host
// is installed; the call is then left out.
//   if (HostUse host; host) host->wake();
class HostUse {
 public:
  HostUse();
  ~HostUse();
  HostUse(const HostUse&) = delete;
  HostUse& operator=(const HostUse&) = delete;
  explicit operator bool() const { return host_ != nullptr; }
  Host* operator->() const { return host_; }

 private:
  Host* host_;
};
// How many HostUse objects the calling thread holds, so that removing the host from inside a
// call into it does not wait for itself.
int HostUsesOfThisThread();
// The installed host's clock, or 0 without a host.
int64_t HostTime();

// Per-thread state.
AnchorBlockRecord*& ThreadAnchor();
MessageQueueRecord*& ThreadQueue();
void SetLastError(ERRORID error);

// Look-ups under the lock: the record of a live handle or null. HWND_DESKTOP gives the
// desktop record. The failing look-ups set the last error.
WindowRecord* FindWindow(HWND window);
WindowRecord* FindWindowOrDesktop(HWND window);
MessageQueueRecord* FindQueue(HMQ queue);
bool IsLiveAnchor(HAB hab);

// The calling thread's live queue, or null.
MessageQueueRecord* CurrentQueue();

// Window positions and sizes stay in the 16-bit range that the size and pointer messages
// carry, so that sums of positions along the tree cannot overflow either.
constexpr LONG MinCoordinate = -32768;
constexpr LONG MaxCoordinate = 32767;
LONG ClampCoordinate(LONG value);
LONG ClampSize(LONG value);
// A window's surface keeps at most this many pixels each way; drawing beyond it is clipped
// like drawing beyond the window.
constexpr LONG MaxSurfaceSide = LargestWindowSide;
LONG SurfaceSide(LONG windowSide);

// Copies at most length - 1 bytes of text and a terminating zero into buffer and returns the
// count; with no buffer or a length below 1 it copies nothing and sets the last error.
LONG CopyText(const char* text, size_t size, LONG length, char* buffer);

// Under the lock: a snapshot of the window for the host, with a new serial.
HostWindow Describe(WindowRecord& window);
// Wakes the queue's thread, wherever it waits (under the lock).
void WakeQueue(MessageQueueRecord* queue);
// Absolute position of the window's lower-left corner on the desktop (under the lock).
POINTL DesktopOrigin(const WindowRecord& window);
// Makes the window's surface on first use (under the lock). Null when its pixels cannot be
// allocated: the caller then takes FailForMemory once the lock is released.
std::shared_ptr<PixelSurface> EnsureSurface(WindowRecord& window);
// Marks the rectangle (window coordinates) as needing WM_PAINT; with children, their parts too.
void InvalidateLocked(WindowRecord& window, const RECTL& rect, bool includeChildren);
// Notes changes of the window's pixels for the host (lock not held): the host hears of the
// first notice, later ones join it until the host takes them. surface is the one the changes
// were drawn into, so that a change reaching a window made since at the same address is
// dropped. Empty rectangles count for nothing.
void NotePixelChanges(HWND window, const PixelSurface* surface, const RECTL* changed,
                      size_t count);
// The smallest rectangle holding both.
RECTL RectUnion(const RECTL& a, const RECTL& b);
// Adds a non-empty change to the list: nothing when the last rectangle holds it already; the
// last one becomes the change when the change holds it, or their union when the list is full,
// so that the list still covers every change.
void AddPixelChange(HostPixelChanges* changes, const RECTL& changed);
// Posts under the lock, without the capacity check (input and WM_QUIT).
void PostLocked(MessageQueueRecord* queue, const QMSG& message);

// Gives the open message box its answer and wakes its asker (lock not held).
void AnswerMessageBox(uint64_t ticket, ULONG answer);
// Moves, sizes, minimises, maximises or restores a top-level window to where the host says
// the person put it (lock not held), as WinSetWindowPos would; the host is told only what
// differs from its report (a change WM_ADJUSTWINDOWPOS made), never its own change again.
void PlaceWindowAsReported(HWND window, RECTL rect, HostPlacement placement);

// The menu items of a template as the host sees them, each with the key of the first
// virtual-key accelerator of the table (may be null) that sends its command, and with the texts
// the program has changed (texts) applied.
std::vector<HostMenuItem> HostMenuItems(const MenuItemTemplate* items, size_t count,
                                        const AcceleratorTableTemplate* accelerators,
                                        const std::map<ULONG, std::optional<std::string>>& texts = {});

// Under the lock: the records a new window of the calling thread hangs from: its parent
// (HWND_DESKTOP: the desktop) and its owner (null or HWND_DESKTOP: none). False, with the
// last error set, without a message queue or for a parent or owner that does not exist.
bool ResolveRelativesLocked(HWND parent, HWND owner, WindowRecord** parentRecord,
                            WindowRecord** ownerRecord);
// Creates a window record, linked into the tree, not yet announced (under the lock).
WindowRecord* NewWindowLocked(WindowKind kind, WindowRecord* parent, WindowRecord* owner);
// Sends WM_CREATE and announces the window, or undoes its creation when refused.
bool FinishCreation(HWND window, void* createData);

// Built-in window procedures.
MRESULT FrameWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);
MRESULT ControlWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);
MRESULT MenuWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);
MRESULT HelpInstanceProc(HWND window, ULONG message, MPARAM param1, MPARAM param2);

// Lays out a frame's client inside its frame controls.
void LayoutFrame(HWND frame);

// What WinGetMsg and WinPeekMsg take: everything, or one window's messages in an id range.
struct MessageFilter {
  HWND window = nullptr;
  ULONG first = 0;
  ULONG last = 0;
};
bool Matches(const MessageFilter& filter, HWND window, ULONG message);
// Under the lock: a due timer of the queue's windows becomes WM_TIMER and is re-armed.
bool TakeDueTimer(MessageQueueRecord* queue, const MessageFilter& filter, bool remove,
                  QMSG* message);
// Under the lock: the earliest due time of the queue's timers, or -1.
int64_t NextTimerDue(MessageQueueRecord* queue);
// Under the lock: WM_PAINT for an invalid window of the queue.
bool TakePaint(MessageQueueRecord* queue, const MessageFilter& filter, QMSG* message);
// Under the lock: drops the window's timers.
void DropTimers(WindowRecord* window);
