/*
 * Sends each event to the headless host as input, waits for the window thread, and keeps the model
 * in step with the program. In PlayStormEvent, Play acts and waits through ServeEvent,
 * ObserveGeometry rereads the windows, and Consistent compares boxes, dialogs and settings with
 * the model. ObserveStart has to fill the model before the first event, or Consistent would
 * compare against defaults. A failing step returns false, which skips the steps after it.
 */
#include "storm/storm_player.h"

#include <cmath>
#include <cstdio>

#include "app/program_windows.h"
#include "geom/light.h"
#include "platform/win/win.h"
#include "resources/resources.h"
#include "storm/storm_dialogs.h"

namespace {

using std::chrono::milliseconds;

constexpr ULONG BrightnessField = 100;
constexpr ULONG OkButton = 1;
constexpr const char* Question = "Are you sure you want to quit?";

// When the frame's position cannot be read, the model keeps its earlier frame values, while the
// render window's fields are set anew each time.
void ObserveGeometry(StormContext& context) {
  StormModel& model = context.model;
  SWP frame{};
  if (WinQueryWindowPos(TheProgram.frame, &frame)) {
    // SWP gives a corner and a size, RECTL two corners: x 100 with cx 640 becomes xLeft 100 and
    // xRight 740.
    model.frame = RECTL{frame.x, frame.y, frame.x + frame.cx, frame.y + frame.cy};
    model.placement = frame.flags & SWP_MINIMIZE   ? HostPlacement::minimized
                      : frame.flags & SWP_MAXIMIZE ? HostPlacement::maximized
                                                   : HostPlacement::normal;
    if (model.placement == HostPlacement::normal) model.normalFrame = model.frame;
  }
  // A render window whose rectangle cannot be read counts as one of no size.
  RECTL render{0, 0, 0, 0};
  if (!WinQueryWindowRect(RenderWindow(), &render)) render = RECTL{0, 0, 0, 0};
  model.renderWidth = render.xRight - render.xLeft;
  model.renderHeight = render.yTop - render.yBottom;
  model.renderOrigin = context.host().desktopOrigin(RenderWindow()).value_or(POINTL{0, 0});
  model.screen = context.host().screenSize();
}

// F3 or the system menu's Close: the question must be open, and the only box.
bool ExpectQuestion(StormContext& context) {
  const std::vector<HostMessageBox> open = context.host().openMessageBoxes();
  if (open.size() != 1 || open.front().text != Question) {
    return context.fail("the close question did not open (" + std::to_string(open.size()) +
                        " boxes open)");
  }
  context.model.modal = StormModal::question;
  return true;
}

// The checks come after ServeEvent, so that they see the program once the window thread has acted
// on the answer. The modal state returns to none only when both pass; from then on Consistent
// takes any open box as a failure.
bool AnswerNo(StormContext& context) {
  if (!context.host().answerOpenMessageBox(MBID_NO)) return context.fail("no question to answer");
  if (!ServeEvent(context)) return false;
  if (!context.host().openMessageBoxes().empty()) return context.fail("the question stayed open");
  if (!WinIsWindow(nullptr, TheProgram.frame)) return context.fail("No ended the program");
  context.model.modal = StormModal::none;
  ++context.tally.questionsAnswered;
  return true;
}

// Called once the command has been served, so that its effects can be read. Ids other than the two
// dialogs' and the light range pass with no check here.
bool CommandDone(StormContext& context, ULONG id) {
  StormModel& model = context.model;
  if (id == 340) return ExpectStormDialog(context, StormModal::lightingDialog);
  if (id == 263) return ExpectStormDialog(context, StormModal::productDialog);
  if (id >= LightPositionFirst && id < LightPositionFirst + LightPositionCount) {
    // The row is scaled to length 1: a row of 0, 3, 4 has length 5 and gives 0, 0.6, 0.8. The work
    // is done in double and narrowed last, and the comparison is exact, so a different rounding in
    // the program would fail here.
    const Vec3 row = LightPositions[id - LightPositionFirst];
    const double length =
        std::sqrt(double{row.x} * row.x + double{row.y} * row.y + double{row.z} * row.z);
    const Vec3 expected{static_cast<float>(row.x / length), static_cast<float>(row.y / length),
                        static_cast<float>(row.z / length)};
    const Vec3 light = CopyLightDirection();
    if (light.x != expected.x || light.y != expected.y || light.z != expected.z) {
      return context.fail("the light command " + std::to_string(id) + " set another direction");
    }
    model.light = light;
  }
  return true;
}

HWND KeyWindow(KeyTarget target) {
  switch (target) {
    case KeyTarget::frame:
      return TheProgram.frame;
    case KeyTarget::renderWindow:
      return RenderWindow();
    case KeyTarget::activeFrame:
    default:
      return nullptr;
  }
}

// Whether a tool menu came up: the host records every popup it is asked to show.
bool PopupShownSince(StormContext& context, size_t before) {
  return context.host().popups().size() > before;
}

// What depends on the outcome, such as popupOpen, is set after ServeEvent; button1Down follows
// from the input alone and is set before it.
bool Play(StormContext& context, const StormEvent& e) {
  HeadlessHost& host = context.host();
  StormModel& model = context.model;
  // Taken before the input, because the host's list holds earlier popups too: 3 before and 4 after
  // means a menu came up, 3 and 3 that none did.
  const size_t popupsBefore = host.popups().size();
  // Pointer moves and clock changes leave the model's popup flag alone. Other actions clear it
  // first, and the two that ask for a menu set it again if a new one shows.
  const bool keepsPopup = e.action == StormAction::pointerInRender ||
                          e.action == StormAction::pointerElsewhere ||
                          e.action == StormAction::setTime || e.action == StormAction::advanceClock;
  if (!keepsPopup) model.popupOpen = false;
  switch (e.action) {
    case StormAction::pointerInRender:
      host.movePointerTo(RenderWindow(), e.point);
      return ServeEvent(context);
    case StormAction::pointerElsewhere:
      host.movePointer(e.point);
      return ServeEvent(context);
    case StormAction::click:
      host.clickButton1();
      model.button1Down = false;
      return ServeEvent(context);
    case StormAction::doubleClick:
      host.doubleClickButton1();
      model.button1Down = false;
      return ServeEvent(context);
    case StormAction::pressButton1:
      host.pressButton(1);
      model.button1Down = true;
      return ServeEvent(context);
    case StormAction::releaseButton1:
      host.releaseButton(1);
      model.button1Down = false;
      return ServeEvent(context);
    case StormAction::contextMenu:
      host.clickButton2();
      if (!ServeEvent(context)) return false;
      model.popupOpen = PopupShownSince(context, popupsBefore);
      return true;
    case StormAction::chooseTool:
      if (!host.choosePopupItem(e.id)) return context.fail("the tool menu was not open");
      return ServeEvent(context);
    case StormAction::menuCommand:
      if (!host.chooseMenuItem(TheProgram.frame, e.id)) {
        return context.fail("the menu bar has no item " + std::to_string(e.id));
      }
      return ServeEvent(context) && CommandDone(context, e.id);
    case StormAction::key:
      host.pressKey(KeyWindow(e.target), e.id);
      if (!ServeEvent(context)) return false;
      if (e.id == VK_F3) return ExpectQuestion(context);
      if (e.id == VK_CONTEXTMENU) model.popupOpen = PopupShownSince(context, popupsBefore);
      return true;
    case StormAction::placeFrame:
      host.placeWindow(TheProgram.frame, e.rect, e.placement);
      ++context.tally.resizes;
      return ServeEvent(context);
    case StormAction::setTime:
      context.session.setTime(e.time);
      model.clockSeconds = e.amount;
      ++context.tally.clockJumps;
      return ServeEvent(context);
    case StormAction::advanceClock:
      host.advanceClock(e.amount);
      ++context.tally.clockJumps;
      return ServeEvent(context);
    case StormAction::closeFrame:
      host.closeWindow(TheProgram.frame);
      return ServeEvent(context) && ExpectQuestion(context);
    case StormAction::wheel:
      host.turnWheel(static_cast<int>(e.amount));
      return ServeEvent(context);
    case StormAction::answerNo:
      return AnswerNo(context);
    case StormAction::typeText:
      // A field other than BrightnessField is recorded as the colour's. Typing changes only the
      // model's texts, so Consistent still expects the settings in force before it.
      if (!host.typeText(OpenStormDialog(context), e.id, e.text)) {
        return context.fail("the dialog has no field " + std::to_string(e.id));
      }
      (e.id == BrightnessField ? model.brightnessText : model.colourText) = e.text;
      return ServeEvent(context);
    case StormAction::dialogButton:
      if (!host.pressButton(OpenStormDialog(context), e.id)) {
        return context.fail("the dialog has no button " + std::to_string(e.id));
      }
      // Only OkButton passes true; other buttons, dialog keys and closing the dialog pass false.
      return ServeEvent(context) && SettleStormDialog(context, e.id == OkButton);
    case StormAction::dialogKey:
      host.pressKey(OpenStormDialog(context), e.id);
      return ServeEvent(context) && SettleStormDialog(context, false);
    case StormAction::closeDialog:
      host.closeWindow(OpenStormDialog(context));
      return ServeEvent(context) && SettleStormDialog(context, false);
    // Step sends stills to CheckStill instead of playing them here.
    case StormAction::still:
    default:
      return true;
  }
}

// What no event may leave behind: a box the storm did not ask for, a dialog it does not
// know of, settings other than the model's.
bool Consistent(StormContext& context) {
  StormModel& model = context.model;
  // While the question is open its box is expected; in every other state, an open dialog included,
  // a box is a failure.
  if (model.modal != StormModal::question && !context.host().openMessageBoxes().empty()) {
    return context.fail("a message box opened: \"" +
                        context.host().openMessageBoxes().front().text + "\"");
  }
  if (model.modal == StormModal::none &&
      (context.host().findWindow(HostWindowKind::dialog, ID_LIGHTING_DIALOG) ||
       context.host().findWindow(HostWindowKind::dialog, ID_PRODUCT_DIALOG))) {
    return context.fail("a dialog is open that the storm did not open");
  }
  // Compared for exact equality after each played event, so a setting that changes unasked is
  // reported at that event and not at the end of the run.
  if (LoadLampBrightness() != model.brightness || LoadBackgroundColour() != model.colour) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "the settings are brightness %g and colour %x, expected %g and %x",
                  static_cast<double>(LoadLampBrightness()), LoadBackgroundColour(),
                  static_cast<double>(model.brightness), model.colour);
    return context.fail(text);
  }
  // The light tool and the clock move the light as well: it is taken as it is now.
  model.light = CopyLightDirection();
  return true;
}

}  // namespace

// The settings found here become the baseline for Consistent. Start calls this after the first
// frame and a ServeEvent, so that the window thread has caught up.
void ObserveStart(StormContext& context) {
  ObserveGeometry(context);
  context.model.brightness = LoadLampBrightness();
  context.model.colour = LoadBackgroundColour();
  context.model.light = CopyLightDirection();
}

// Blocks for at most StormLimit. The beat comes only after a successful sync, so waiting on a
// stuck window thread does not count as progress.
bool ServeEvent(StormContext& context) {
  if (!context.session.syncWindowThread(StormLimit)) {
    return context.fail("the window thread did not come back to its loop within " +
                        std::to_string(StormLimit.count()) + " s");
  }
  NoteStormBeat();
  return true;
}

bool PlayStormEvent(StormContext& context, const StormEvent& event) {
  // From the person's action (some of which wait for the window thread) to the thread's
  // return to its loop.
  const auto start = std::chrono::steady_clock::now();
  if (!Play(context, event)) return false;
  // Whole milliseconds, rounded down: 12.9 ms counts as 12. An event that failed in Play has
  // already returned and does not enter the tally.
  const int64_t took =
      std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (took > context.tally.longestServeMs) context.tally.longestServeMs = took;
  // Reread after every played event, not only placeFrame, so that the next event is drawn from the
  // frame as it now stands.
  ObserveGeometry(context);
  return Consistent(context);
}
