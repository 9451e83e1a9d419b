// The storm's events: what the person does next, drawn by the generator and played through
// the headless host.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/host/host.h"
#include "platform/types.h"

enum class StormAction {
  pointerInRender,   // point: render window coordinates
  pointerElsewhere,  // point: desktop coordinates, outside the render window
  click,             // button 1 pressed and released at the pointer
  doubleClick,
  pressButton1,  // button 1 pressed and held
  releaseButton1,
  contextMenu,   // button 2: the tool menu when over the render window
  chooseTool,    // id: item 3001..3004 of the open tool menu
  menuCommand,   // id: an item of the frame's menu bar
  key,           // id: virtual key; target: the window with the focus
  placeFrame,    // rect and placement of the frame
  setTime,       // time: the clock's local time from now on
  advanceClock,  // amount: milliseconds on the host's clock
  closeFrame,    // the frame's system menu: Close
  wheel,         // amount: the wheel's turn at the pointer, 120 a notch away from the person
  answerNo,      // the open question answered No
  typeText,      // id: entry field 100 or 101 of the lighting dialog; text
  dialogButton,  // id: push button of the open dialog
  dialogKey,     // id: VK_ENTER or VK_ESC in the open dialog
  closeDialog,   // the open dialog's close box
  still,         // the person stops and looks until the program is idle
};

// Where a key goes.
enum class KeyTarget { activeFrame, frame, renderWindow };

struct StormEvent {
  StormAction action = StormAction::still;
  POINTL point{0, 0};
  RECTL rect{0, 0, 0, 0};
  HostPlacement placement = HostPlacement::normal;
  ULONG id = 0;
  KeyTarget target = KeyTarget::frame;
  int64_t amount = 0;
  std::tm time{};
  std::string text;
};

// One line for traces and reports; long texts are cut, with their length given.
std::string DescribeStormEvent(const StormEvent& event);
