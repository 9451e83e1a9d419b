/*
 * Draws the storm's next event at random, weighted by what the model says is possible now.
 * NextStormEvent looks at the modal state first: an open question or dialog has its own smaller
 * choice of events, otherwise the full choice applies. Helpers then fill in the details from the
 * model's geometry, placement and clock. The model is only read here, so it must be brought up to
 * date between calls. Every choice comes from the one random source, so adding or moving a draw
 * shifts what the later draws decide.
 */
#include "storm/storm_generator.h"

#include <ctime>

#include "platform/win/win_types.h"
#include "storm/storm_texts.h"

namespace {

// Every item of the frame's menu bar.
constexpr ULONG MenuCommands[] = {311, 312, 313, 314, 315, 316, 317, 318, 319, 320, 331, 332,
                                  333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 257, 263};
constexpr ULONG ToolItems[] = {3001, 3002, 3003, 3004};

// About one point in eight falls near the centre and one in ten of the rest on an edge or corner
// (7/80 of the total), which leaves some 79% spread evenly.
POINTL InRender(StormRandom& random, const StormModel& model) {
  const LONG w = model.renderWidth;
  const LONG h = model.renderHeight;
  if (random.oneIn(8)) {
    // Near the centre, where the zoom and light tools measure from.
    return POINTL{static_cast<LONG>(w / 2 + random.between(-3, 3)),
                  static_cast<LONG>(h / 2 + random.between(-3, 3))};
  }
  if (random.oneIn(10)) {
    // The edges and corners.
    const LONG xs[] = {0, w - 1, w / 2};
    const LONG ys[] = {0, h - 1, h / 2};
    // Three values each way give nine points: the corners, the middles of the edges and the
    // centre. Braces are evaluated left to right, so x is drawn before y with every compiler;
    // function arguments would leave that order open.
    return POINTL{xs[random.between(0, 2)], ys[random.between(0, 2)]};
  }
  // The test for an empty side keeps the range from running backwards, from 0 to -1.
  return POINTL{static_cast<LONG>(random.between(0, w > 0 ? w - 1 : 0)),
                static_cast<LONG>(random.between(0, h > 0 ? h - 1 : 0))};
}

// The left and bottom sides belong to the window, the right and top ones do not: origin 100 with
// width 50 covers 100 to 149.
bool InsideRender(const StormModel& model, POINTL p) {
  return p.x >= model.renderOrigin.x && p.y >= model.renderOrigin.y &&
         p.x < model.renderOrigin.x + model.renderWidth &&
         p.y < model.renderOrigin.y + model.renderHeight;
}

// A desktop point that is not over the render window: the frame's borders, title, menu and
// status line, the rest of the screen, and far away.
POINTL Elsewhere(StormRandom& random, const StormModel& model) {
  // Bounded, because a render window that fills most of the ranges below could reject point after
  // point; (-1, -1) then ends the search.
  for (int attempt = 0; attempt < 20; ++attempt) {
    POINTL p{0, 0};
    switch (random.weighted({6, 3, 1})) {
      case 0:
        p = POINTL{
            static_cast<LONG>(random.between(model.frame.xLeft - 10, model.frame.xRight + 10)),
            static_cast<LONG>(random.between(model.frame.yBottom - 10, model.frame.yTop + 10))};
        break;
      case 1:
        p = POINTL{static_cast<LONG>(random.between(0, model.screen.cx)),
                   static_cast<LONG>(random.between(0, model.screen.cy))};
        break;
      default:
        p = POINTL{static_cast<LONG>(random.between(-100000, 100000)),
                   static_cast<LONG>(random.between(-100000, 100000))};
        break;
    }
    if (!InsideRender(model, p)) return p;
  }
  return POINTL{-1, -1};
}

LONG FrameSide(StormRandom& random) {
  switch (random.weighted({3, 30, 4, 1})) {
    case 0:
      return static_cast<LONG>(random.between(0, 60));
    case 1:
      return static_cast<LONG>(random.between(60, 1400));
    case 2:
      return static_cast<LONG>(random.between(1400, 3000));
    default:
      // Half of these draws give the limit itself instead of leaving it to chance.
      return random.oneIn(2) ? LargestFrameSide
                             : static_cast<LONG>(random.between(3000, LargestFrameSide));
  }
}

StormEvent PlaceFrame(StormRandom& random, const StormModel& model) {
  StormEvent e;
  e.action = StormAction::placeFrame;
  // While the frame is minimised or maximised, its current rectangle is not its normal one, so
  // sizes and moves start from normalFrame.
  const RECTL at = model.placement == HostPlacement::normal ? model.frame : model.normalFrame;
  const LONG width = at.xRight - at.xLeft;
  const LONG height = at.yTop - at.yBottom;
  // The placement stays normal unless a case sets it, so a new size or a move also restores a
  // minimised or maximised frame.
  switch (random.weighted({10, 6, 2, 2, 1})) {
    case 0: {  // a new size where it is
      LONG w = FrameSide(random);
      LONG h = FrameSide(random);
      // One time in six both sides become extreme together, which two separate draws would rarely
      // give.
      if (random.oneIn(6)) w = h = random.oneIn(2) ? 0 : LargestFrameSide;
      e.rect = RECTL{at.xLeft, at.yBottom, at.xLeft + w, at.yBottom + h};
      break;
    }
    case 1: {  // moved at its size
      const LONG x = static_cast<LONG>(random.between(-3000, 3000));
      const LONG y = static_cast<LONG>(random.between(-3000, 3000));
      e.rect = RECTL{x, y, x + width, y + height};
      break;
    }
    case 2:
      e.rect = at;
      e.placement = HostPlacement::minimized;
      break;
    case 3:
      e.rect = RECTL{0, 0, model.screen.cx, model.screen.cy};
      e.placement = HostPlacement::maximized;
      break;
    default:  // restored
      e.rect = model.normalFrame;
      break;
  }
  return e;
}

// Steps of the local time: the next second (most often), the same second again, a few
// seconds on, the next minute, hours and days away, and backwards.
StormEvent SetTime(StormRandom& random, const StormModel& model) {
  // Repeating an entry gives it weight: 1 holds four of the fifteen places.
  static constexpr int64_t Steps[] = {1,  1,  1,    1,     0,  2,   5,     59,
                                      60, 61, 3600, 86400, -1, -60, -86400};
  StormEvent e;
  e.action = StormAction::setTime;
  int64_t seconds = model.clockSeconds + Steps[random.between(0, std::size(Steps) - 1)];
  if (random.oneIn(20)) seconds = random.between(0, 4102444800);  // any time up to 2100
  const std::time_t t = static_cast<std::time_t>(seconds);
  gmtime_r(&t, &e.time);
  // The same time in whole seconds. The leap second below changes only tm_sec, so amount then
  // still stands for second 59.
  e.amount = seconds;
  // A leap second, as a local-time conversion may report one.
  if (random.oneIn(50) && e.time.tm_sec == 59) e.time.tm_sec = 60;
  return e;
}

StormEvent AdvanceClock(StormRandom& random) {
  // A full second holds four of the twelve places; 999 and 1001 fall just short of it and just
  // past it.
  static constexpr int64_t Amounts[] = {1000, 1000, 1000, 1000, 0,     1,
                                        500,  999,  1001, 2000, 10000, 3600000};
  StormEvent e;
  e.action = StormAction::advanceClock;
  e.amount = Amounts[random.between(0, std::size(Amounts) - 1)];
  return e;
}

StormEvent Pointer(StormRandom& random, const StormModel& model) {
  StormEvent e;
  // InRender needs a window with pixels to point at. Even then, one pointer in six goes elsewhere.
  if (model.renderWidth > 0 && model.renderHeight > 0 &&
      model.placement != HostPlacement::minimized && !random.oneIn(6)) {
    e.action = StormAction::pointerInRender;
    e.point = InRender(random, model);
  } else {
    e.action = StormAction::pointerElsewhere;
    e.point = Elsewhere(random, model);
  }
  return e;
}

StormEvent Simple(StormAction action, ULONG id = 0) {
  StormEvent e;
  e.action = action;
  e.id = id;
  return e;
}

// With a dialog open: its fields, buttons and keys, and what goes on around it (the clock,
// the pointer).
StormEvent InDialog(StormRandom& random, const StormModel& model) {
  const bool lighting = model.modal == StormModal::lightingDialog;
  // A weight of 0 rules out typing in the product dialog and keeps the case numbers the same for
  // both dialogs.
  switch (random.weighted({lighting ? 30 : 0, 12, 5, 2, 6, 6, 1})) {
    case 0: {
      StormEvent e = Simple(StormAction::typeText, random.oneIn(2) ? 100 : 101);
      e.text = StormFieldText(random);
      return e;
    }
    case 1:
      // Button 2 is drawn only for the lighting dialog; the product dialog gets button 1 every
      // time.
      return Simple(StormAction::dialogButton, lighting && random.oneIn(2) ? 2 : 1);
    case 2:
      return Simple(StormAction::dialogKey, random.oneIn(2) ? VK_ENTER : VK_ESC);
    case 3:
      return Simple(StormAction::closeDialog);
    case 4:
      return Pointer(random, model);
    case 5:
      return random.oneIn(3) ? SetTime(random, model) : AdvanceClock(random);
    default:
      return Simple(StormAction::still);
  }
}

StormEvent InQuestion(StormRandom& random, const StormModel& model) {
  // No has 10 of the 17 parts, and it is the only answer drawn.
  switch (random.weighted({10, 3, 3, 1})) {
    case 0:
      return Simple(StormAction::answerNo);
    case 1:
      return Pointer(random, model);
    case 2:
      return AdvanceClock(random);
    default:
      return Simple(StormAction::still);
  }
}

// Notches either way, a touchpad's small steps, and the largest turns a host can report.
StormEvent Wheel(StormRandom& random) {
  // At 120 a notch, 360 is three notches and 15 an eighth of one; the last two are the ends of a
  // signed 16-bit number.
  constexpr int64_t Turns[] = {120, -120, 360, -240, 15, -15, 32767, -32768};
  StormEvent e = Simple(StormAction::wheel);
  e.amount = Turns[random.between(0, std::size(Turns) - 1)];
  return e;
}

StormEvent Key(StormRandom& random) {
  StormEvent e = Simple(StormAction::key);
  switch (random.weighted({3, 3, 2, 1})) {
    case 0:
      e.id = VK_F1;
      e.target = random.oneIn(2) ? KeyTarget::activeFrame : KeyTarget::frame;
      break;
    case 1:
      // F3 asks its question from any window of the frame.
      e.id = VK_F3;
      e.target = random.oneIn(2) ? KeyTarget::frame : KeyTarget::renderWindow;
      break;
    case 2:
      e.id = VK_CONTEXTMENU;
      e.target = KeyTarget::renderWindow;
      break;
    default:
      // Key is drawn only when no dialog or question is open, so these reach the bare frame.
      e.id = random.oneIn(2) ? VK_ENTER : VK_ESC;
      e.target = KeyTarget::frame;
      break;
  }
  return e;
}

}  // namespace

StormEvent NextStormEvent(StormRandom& random, const StormModel& model) {
  // Must be tested first, since the next line takes every other modal state for a dialog.
  if (model.modal == StormModal::question) return InQuestion(random, model);
  if (model.modal != StormModal::none) return InDialog(random, model);
  // Each weight belongs to the case with its position, and the last one to the default, so a new
  // event needs both added together. The weights sum to 91, or 103 with the tool menu open, when
  // items can be chosen.
  switch (random.weighted({40, 10, 3, 2, 5, model.popupOpen ? 12 : 0, 10, 3, 4, 2, 6, 1, 3, 2})) {
    case 0:
      return Pointer(random, model);
    case 1:
      return Simple(StormAction::click);
    case 2:
      return Simple(StormAction::doubleClick);
    case 3:
      // The model's button state makes presses and releases alternate.
      return Simple(model.button1Down ? StormAction::releaseButton1 : StormAction::pressButton1);
    case 4:
      return Simple(StormAction::contextMenu);
    case 5:
      return Simple(StormAction::chooseTool,
                    ToolItems[random.between(0, std::size(ToolItems) - 1)]);
    case 6:
      return Simple(StormAction::menuCommand,
                    MenuCommands[random.between(0, std::size(MenuCommands) - 1)]);
    case 7:
      return Key(random);
    case 8:
      return PlaceFrame(random, model);
    case 9:
      return SetTime(random, model);
    case 10:
      return AdvanceClock(random);
    case 11:
      return Simple(StormAction::closeFrame);
    case 12:
      return Wheel(random);
    default:
      return Simple(StormAction::still);
  }
}
