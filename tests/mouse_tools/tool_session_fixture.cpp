/*
 * Drives the mouse tools from a test's simulated input to pixels that can be compared, all on the
 * test's own thread. The input methods hand events to the headless host and pump() dispatches them
 * to RenderWindowProc, which passes an event code and the pointer to DispatchMouseEvent. What the
 * tools ask for collects in RedrawFlags and TheViewState until frame() takes it, renders, keeps a
 * copy of the window and draws the feedback on top. The tool stack, the last command and the flags
 * are globals, so SetUp and TearDown reset them; the view is not reset, and a test sets it with
 * UseView or UseStartupScene.
 */
#include "tests/mouse_tools/tool_session_fixture.h"

#include <mutex>

#include "geom/light.h"
#include "geom/normal_directions.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/gpi/gpi.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"
#include "render/frame/display_surface.h"
#include "render/pass/render_pass.h"
#include "resources/resources.h"
#include "scene/startup_scene.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"
#include "mouse_tools/mouse_dispatch.h"
#include "mouse_tools/tool_stack.h"

namespace {

// An unknown id gives 0, which RenderWindowProc takes as no tool event and leaves to the default
// procedure.
int32_t ToolCommandForMenu(ULONG id) {
  switch (id) {
    case MenuRotate:
      return ToolCommandRotate;
    case MenuPan:
      return ToolCommandPan;
    case MenuZoom:
      return ToolCommandZoom;
    case MenuLight:
      return ToolCommandLight;
    case MenuNoTool:
      return ToolCommandNone;
    default:
      return 0;
  }
}

// The render window's handling of the tools: every mouse event with the pointer read and
// mapped to the window, and the tool menu's commands.
MRESULT RenderWindowProc(HWND window, ULONG message, MPARAM param1, MPARAM param2) {
  int32_t event = 0;
  switch (message) {
    case WM_MOUSEMOVE:
      event = ToolEventMove;
      break;
    case WM_BUTTON1CLICK:
      event = ToolEventClick;
      break;
    case WM_BUTTON1DBLCLK:
      event = ToolEventDoubleClick;
      break;
    case WM_COMMAND:
      event = ToolCommandForMenu(static_cast<ULONG>(SHORT1FROMMP(param1)));
      break;
    default:
      break;
  }
  if (event == 0) return WinDefWindowProc(window, message, param1, param2);
  POINTL pointer{0, 0};
  // The pointer is read when the message is dispatched, not when it was queued, so a test has to
  // pump after each move for the tools to see the positions in between.
  EXPECT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &pointer));
  WinMapWindowPoints(HWND_DESKTOP, window, &pointer, 1);
  DispatchMouseEvent(window, nullptr, event, 0, pointer.x, pointer.y);
  return 1;
}

// The static makes this run once per process, on the first call; later tests share the anchor
// block, the message queue and the window class, which the status windows use too.
HAB Session() {
  static HAB hab = [] {
    WinSetHost(&DefaultHeadlessHost());
    HAB anchor = WinInitialize(0);
    WinCreateMsgQueue(anchor, 0);
    EXPECT_TRUE(RegisterResources());
    EXPECT_TRUE(WinRegisterClass(anchor, "QuorbToolTest", RenderWindowProc, 0, 0));
    NormaliseConfiguredLight();
    BuildDirectionTable(32);
    return anchor;
  }();
  return hab;
}

// The start-up scene, built once per test program.
struct BuiltScene {
  Vec3 pivot;
  float halfExtent;
  int32_t count;
};

// Building writes into TheViewState, which UseView then overwrites. These three values are kept so
// that UseStartupScene can put them back without building the scene again.
const BuiltScene& StartupScene() {
  static const BuiltScene scene = [] {
    BuildStartupScene();
    return BuiltScene{TheViewState.pivot, TheViewState.halfExtent, TheViewState.scene.count.load()};
  }();
  return scene;
}

// Copies the pixels under the surface's lock, so the result stays as it was when the window is
// drawn on later.
Picture ReadSurface(PixelSurface& surface) {
  std::lock_guard<std::mutex> guard(surface.mutex());
  Picture picture{surface.width(), surface.height(), {}};
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* row = surface.row(y);
    picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
  }
  return picture;
}

void ResetTools() {
  TheToolStack = ToolStack{};
  // Without this, a click in the next test would start the tool last used in the one before.
  lastToolCommand = 0;
  RedrawFlags.store(0);
}

}  // namespace

FeedbackMask::FeedbackMask(int32_t width, int32_t height)
    : surface_(std::make_shared<PixelSurface>(width, height)), ps_(GpiCreateSurfacePS(surface_)) {
  // With exclusive-or, a pixel drawn twice in the same colour is black again, so crossing lines
  // cancel in the mask as they do in feedback drawn the same way.
  GpiSetMix(ps_, FM_XOR);
}

// The body runs before the members are destroyed, so the presentation space goes while this object
// still holds its surface.
FeedbackMask::~FeedbackMask() { GpiDestroyPS(ps_); }

void FeedbackMask::line(LONG colour, POINTL from, POINTL to) {
  GpiSetColor(ps_, colour);
  GpiMove(ps_, &from);
  GpiLine(ps_, &to);
}

// GpiLine starts at the current position and leaves it at its end point, so only the first point
// needs a move. A single point draws nothing.
void FeedbackMask::polyline(LONG colour, const std::vector<POINTL>& points) {
  GpiSetColor(ps_, colour);
  for (size_t i = 0; i < points.size(); ++i) {
    if (i == 0) {
      GpiMove(ps_, &points[i]);
    } else {
      GpiLine(ps_, &points[i]);
    }
  }
}

void FeedbackMask::circle(LONG colour, POINTL centre, LONG radius) {
  GpiSetColor(ps_, colour);
  // Equal first two parameters and zero for the others turn the unit circle into a circle of this
  // radius; the multiplier of 1.0 below leaves its size alone.
  const ARCPARAMS params{radius, radius, 0, 0};
  GpiSetArcParams(ps_, &params);
  GpiMove(ps_, &centre);
  GpiFullArc(ps_, DRO_OUTLINE, MAKEFIXED(1, 0));
}

Picture FeedbackMask::picture() const { return ReadSurface(*surface_); }

// Pixels are paired by index, so both pictures need the same width. If the mask is shorter, the
// rest of the frame is kept unchanged.
Picture Combine(const Picture& frame, const Picture& mask) {
  Picture combined = frame;
  for (size_t i = 0; i < combined.pixels.size() && i < mask.pixels.size(); ++i) {
    combined.pixels[i] ^= mask.pixels[i];
  }
  return combined;
}

int32_t CountLit(const Picture& picture) {
  int32_t lit = 0;
  for (uint32_t pixel : picture.pixels) lit += pixel != 0 ? 1 : 0;
  return lit;
}

int32_t CountDifferences(const Picture& actual, const Picture& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    ADD_FAILURE() << "the pictures differ in size";
    // Not 0, so a caller expecting no differences still fails.
    return -1;
  }
  int32_t differences = 0;
  for (int32_t y = 0; y < actual.height; ++y) {
    for (int32_t x = 0; x < actual.width; ++x) {
      // The count goes up inside the condition, for differing pixels alone, and goes on after the
      // fifth, when the reports stop.
      if (actual.at(x, y) != expected.at(x, y) && ++differences <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << actual.at(x, y)
                      << ", expected " << expected.at(x, y);
      }
    }
  }
  return differences;
}

// The expected point is c + transform(start(p) - c). If start puts the pivot on c = (200, 150, 0)
// by translation, the offset (40, 0, 0) lands on (240, 150, 0), is (40, 0, 0) from c, and a
// quarter turn about z takes it to (200, 190, 0).
void ExpectTransformedAbout(const Mat4& view, const Mat4& start, Vec3 c, const Mat4& transform) {
  const Vec3 pivot = TheViewState.pivot;
  // The pivot and one point along each axis determine an affine map completely; the last offset
  // mixes the axes as a cross-check.
  const Vec3 offsets[] = {{0, 0, 0}, {40, 0, 0}, {0, 40, 0}, {0, 0, 40}, {-30, 20, 10}};
  for (Vec3 offset : offsets) {
    const Vec3 point = VecAdd(pivot, offset);
    const Vec3 expected =
        VecAdd(c, TransformPoint(transform, VecSub(TransformPoint(start, point), c)));
    const Vec3 actual = TransformPoint(view, point);
    SCOPED_TRACE(testing::Message() << "scene point pivot + (" << offset.x << ", " << offset.y
                                    << ", " << offset.z << ")");
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.z, expected.z, 1e-3);
  }
}

void ToolSession::SetUp() {
  Session();
  ResetTools();
  SetLightDirection(0.0f, 0.0f, 1.0f);
  window_ = WinCreateWindow(HWND_DESKTOP, "QuorbToolTest", "", WS_VISIBLE, 0, 0, Width, Height,
                            nullptr, HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  SIZEL size{0, 0};
  renderPS_ =
      GpiCreatePS(nullptr, WinOpenWindowDC(window_), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  SetRenderWindowPS(*renderer_, renderPS_);
  SetupColourMode(renderPS_);
  toolMenu_ = WinLoadMenu(window_, 0, ID_TOOL_MENU);
  ASSERT_NE(toolMenu_, nullptr);
  // A stand-in status line, hidden so that it takes no pointer input: its first field alone.
  status_ = WinCreateWindow(HWND_DESKTOP, "QuorbToolTest", "", 0, 0, 0, 300, 20, nullptr, HWND_TOP,
                            600, nullptr, nullptr);
  // Text set for field 0 is read back from this window by statusText().
  statusField_ = WinCreateWindow(status_, "QuorbToolTest", "", 0, 4, 0, 80, 16, nullptr, HWND_TOP,
                                 601, nullptr, nullptr);
  StatusLineWindow = status_;
  // Handles what creating the windows queued, so that a test begins with an empty queue.
  pump();
}

void ToolSession::TearDown() {
  pump();
  ResetTools();
  // Cleared before the status window is destroyed, so the global never names a dead window. The
  // field goes with its parent.
  StatusLineWindow = nullptr;
  WinDestroyWindow(toolMenu_);
  WinDestroyWindow(status_);
  // The renderer lets go of the presentation space before it is destroyed, and that in turn goes
  // before the window whose device context it is associated with.
  SetRenderWindowPS(*renderer_, nullptr);
  GpiDestroyPS(renderPS_);
  WinDestroyWindow(window_);
  // The host is shared by the tests of the process, so its records would otherwise carry over.
  host().clearRecords();
}

void ToolSession::UseStartupScene(float x, float y) {
  // Fetched before anything is set, because the first call builds the scene and changes
  // TheViewState itself.
  const BuiltScene& scene = StartupScene();
  TheViewState.pivot = scene.pivot;
  TheViewState.halfExtent = scene.halfExtent;
  TheViewState.scene.count.store(scene.count);
  // Takes the pivot to (x, y, 0).
  const Mat4 view = MatTranslate(Vec3{x - scene.pivot.x, y - scene.pivot.y, -scene.pivot.z});
  TheViewState.viewMatrix = view;
  TheViewState.toolStartMatrix = view;
  TheViewState.requestedMatrix = view;
}

// Equal matrices mean that no view change is pending. No redraw is requested either, so a
// following frame() may find nothing to do.
void ToolSession::UseView(Vec3 pivot, float halfExtent, const Mat4& view) {
  TheViewState.scene.count.store(0);
  TheViewState.pivot = pivot;
  TheViewState.halfExtent = halfExtent;
  TheViewState.viewMatrix = view;
  TheViewState.toolStartMatrix = view;
  TheViewState.requestedMatrix = view;
}

void ToolSession::pump() {
  QMSG message;
  while (WinPeekMsg(Session(), &message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is removed and dropped, so it neither ends the loop nor reaches a window.
    if (message.message != WM_QUIT) WinDispatchMsg(Session(), &message);
  }
}

void ToolSession::pointerTo(LONG x, LONG y) {
  ASSERT_TRUE(host().movePointerTo(window_, POINTL{x, y}));
  pump();
}

void ToolSession::click() {
  host().clickButton1();
  pump();
}

void ToolSession::doubleClick() {
  host().doubleClickButton1();
  pump();
}

void ToolSession::chooseTool(ULONG menuId) {
  if (menuId == MenuNoTool) {
    WinPostMsg(window_, WM_COMMAND, static_cast<MPARAM>(menuId), CMDSRC_MENU);
  } else {
    // The menu opens at the pointer, which is queried in desktop coordinates but has to be given
    // relative to the window.
    POINTL pointer{0, 0};
    ASSERT_TRUE(WinQueryPointerPos(HWND_DESKTOP, &pointer));
    WinMapWindowPoints(HWND_DESKTOP, window_, &pointer, 1);
    ASSERT_TRUE(WinPopupMenu(window_, window_, toolMenu_, pointer.x, pointer.y, 0,
                             PU_KEYBOARD | PU_MOUSEBUTTON1));
    ASSERT_TRUE(host().choosePopupItem(menuId));
  }
  pump();
}

void ToolSession::resize(LONG width, LONG height) {
  // SWP_SIZE alone means that the zero position is ignored and the window stays where it is.
  WinSetWindowPos(window_, nullptr, 0, 0, width, height, SWP_SIZE);
  pump();
}

uint32_t ToolSession::frame() {
  RECTL rect{0, 0, 0, 0};
  EXPECT_TRUE(WinQueryWindowRect(window_, &rect));
  // lastRect_ starts empty, so the first frame of a test counts as a resize and renders even when
  // no flag is set.
  const bool resized = rect.xRight - rect.xLeft != lastRect_.xRight - lastRect_.xLeft ||
                       rect.yTop - rect.yBottom != lastRect_.yTop - lastRect_.yBottom;
  uint32_t flags = RedrawFlags.exchange(0);
  // A comparison, not a bit test: 0x01 alone is re-blitted, while 0x03 also asks for a render and
  // goes through a pass.
  if (flags == RF_REPAINT && !resized) {
    PresentImage(*renderer_, renderPS_);
  } else {
    // Kept without the render flag added below, since the plan is told of the resize separately.
    const uint32_t requested = flags;
    if (resized) flags |= RF_RENDER;
    // This exit draws no feedback, so lastFrame() and the tools' draw counts stay as they were.
    if (flags == 0 && !renderer_->refineOwed) return 0;
    bool viewAdopted = false;
    {
      // The lock covers both the comparison and the copy, so the requested view cannot change
      // between them under another holder of the lock.
      std::lock_guard<std::mutex> guard(ViewLock());
      if (MatEquals(TheViewState.requestedMatrix, TheViewState.viewMatrix)) {
        // The view stands still, so the pass may show full detail; a newly adopted view does not
        // get this flag here.
        flags |= RF_FULL_DETAIL;
      } else {
        TheViewState.viewMatrix = TheViewState.requestedMatrix;
        viewAdopted = true;
      }
    }
    // Planned as the drawing thread plans its passes.
    const PassPlan plan = PlanPass(
        PassInputs{requested, viewAdopted, resized, false, BufferStateFor(*renderer_, rect)});
    RenderPass(*renderer_, plan, TheViewState, rect);
    // Tells the renderer whether new requests arrived while the pass ran.
    NotePassEnd(*renderer_, plan, RedrawFlags.load() != 0);
  }
  lastRect_ = rect;
  // Copied before RepaintTools, or the feedback would be part of the frame it is compared against.
  frame_ = windowPixels();
  RepaintTools(window_, nullptr);
  return flags;
}

Picture ToolSession::windowPixels() const { return ReadSurface(*WinQueryWindowSurface(window_)); }

Picture ToolSession::renderedPicture() const {
  Picture window = windowPixels();
  Picture picture{window.width, window.height, {}};
  // Until a conversion has given the bitmap the buffer's size the picture is not at its layout.
  if (!BitmapMatchesBuffer(*renderer_)) return Picture{0, 0, {}};
  for (int32_t y = 0; y < picture.height; ++y) {
    for (int32_t x = 0; x < picture.width; ++x) {
      // Row offsets count pixels, hence the factor of 3 over the whole sum. The bytes are blue,
      // green, red: 10, 20, 30 in hex become 0x302010.
      const uint8_t* bgr =
          renderer_->surface.bits + 3 * (size_t(renderer_->size.rowOffsets[y]) + x);
      picture.pixels.push_back(uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0]);
    }
  }
  return picture;
}

std::string ToolSession::statusText() const {
  // Zeroed, so a field without text reads as an empty string; text beyond 63 characters is cut
  // off.
  char text[64] = {};
  WinQueryWindowText(statusField_, sizeof text, text);
  return text;
}

// The pivot is the one set at the time of the call, so the view should be set up first.
Vec3 ToolSession::PivotImage(const Mat4& view) { return TransformPoint(view, TheViewState.pivot); }
