/*
 * Turns one event into a line of text for traces and reports. The action selects the wording and
 * which of the event's fields are read, while small helpers name keys, targets and placements and
 * make typed bytes printable. Each switch ends in a default, so a value outside its cases still
 * gets a text.
 */
#include "storm/storm_events.h"

#include <cstdio>

#include "platform/win/win_types.h"

namespace {

constexpr size_t ShownTextLength = 40;

const char* PlacementName(HostPlacement placement) {
  switch (placement) {
    case HostPlacement::minimized:
      return "minimised";
    case HostPlacement::maximized:
      return "maximised";
    case HostPlacement::normal:
    default:
      return "normal";
  }
}

// Covers the keys the generator presses; another key would show as "key", without its number.
const char* KeyName(ULONG key) {
  switch (key) {
    case VK_F1:
      return "F1";
    case VK_F3:
      return "F3";
    case VK_ENTER:
      return "Enter";
    case VK_ESC:
      return "Esc";
    case VK_CONTEXTMENU:
      return "context menu key";
    default:
      return "key";
  }
}

const char* TargetName(KeyTarget target) {
  switch (target) {
    case KeyTarget::activeFrame:
      return "the active frame";
    case KeyTarget::renderWindow:
      return "the render window";
    case KeyTarget::frame:
    default:
      return "the frame";
  }
}

// The text as C would write it, non-printing bytes in hexadecimal, cut after a few characters.
std::string Quoted(const std::string& text) {
  std::string shown = "\"";
  // The limit counts bytes of the input, not of the result: 40 non-printing bytes become 160
  // characters.
  for (size_t i = 0; i < text.size() && i < ShownTextLength; ++i) {
    // Without the cast, a byte from 0x80 up could be negative and print as ffffff80 instead of 80.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Quotes and backslashes take the hexadecimal form too, so a quote shows as \x22 and cannot be
    // mistaken for the closing one.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    }
  }
  shown += "\"";
  if (text.size() > ShownTextLength) shown += " (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

}  // namespace

std::string DescribeStormEvent(const StormEvent& e) {
  // Large enough for each line formatted here: the frame's, with four numbers of up to 11
  // characters, stays under 100.
  char line[160];
  switch (e.action) {
    case StormAction::pointerInRender:
      std::snprintf(line, sizeof line, "pointer to (%d, %d) in the render window",
                    static_cast<int>(e.point.x), static_cast<int>(e.point.y));
      return line;
    case StormAction::pointerElsewhere:
      std::snprintf(line, sizeof line, "pointer to (%d, %d) on the desktop",
                    static_cast<int>(e.point.x), static_cast<int>(e.point.y));
      return line;
    case StormAction::click:
      return "click";
    case StormAction::doubleClick:
      return "double click";
    case StormAction::pressButton1:
      return "button 1 pressed";
    case StormAction::releaseButton1:
      return "button 1 released";
    case StormAction::contextMenu:
      return "button 2 click";
    case StormAction::chooseTool:
      return "tool menu item " + std::to_string(e.id);
    case StormAction::menuCommand:
      return "menu item " + std::to_string(e.id);
    case StormAction::key:
      // The first name is made a std::string because two character pointers cannot be added.
      return std::string(KeyName(e.id)) + " to " + TargetName(e.target);
    case StormAction::placeFrame:
      // The position is the lower left corner and the size is the difference of the sides: a
      // rectangle from (10, 20) to (110, 220) reads "at (10, 20) size 100 x 200".
      std::snprintf(line, sizeof line, "frame placed at (%d, %d) size %d x %d, %s",
                    static_cast<int>(e.rect.xLeft), static_cast<int>(e.rect.yBottom),
                    static_cast<int>(e.rect.xRight - e.rect.xLeft),
                    static_cast<int>(e.rect.yTop - e.rect.yBottom), PlacementName(e.placement));
      return line;
    case StormAction::setTime:
      // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01. A leap second
      // prints as 60.
      std::snprintf(line, sizeof line, "local time %04d-%02d-%02d %02d:%02d:%02d",
                    e.time.tm_year + 1900, e.time.tm_mon + 1, e.time.tm_mday, e.time.tm_hour,
                    e.time.tm_min, e.time.tm_sec);
      return line;
    case StormAction::advanceClock:
      return "clock advanced by " + std::to_string(e.amount) + " ms";
    case StormAction::closeFrame:
      return "frame closed from its system menu";
    case StormAction::wheel:
      return "wheel turned by " + std::to_string(e.amount);
    case StormAction::answerNo:
      return "question answered No";
    case StormAction::typeText:
      return "typed " + Quoted(e.text) + " into field " + std::to_string(e.id);
    case StormAction::dialogButton:
      return "dialog button " + std::to_string(e.id);
    case StormAction::dialogKey:
      return std::string(KeyName(e.id)) + " in the dialog";
    case StormAction::closeDialog:
      return "dialog closed";
    case StormAction::still:
    default:
      return "still: wait for the program to fall idle and look";
  }
}
