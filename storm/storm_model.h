// What the storm knows of the program: only what the events it played determine, read back
// after the window thread has served them, so that the next event depends on the seed alone
// and never on how fast the drawing thread happened to be.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "geom/vector.h"
#include "platform/host/host.h"
#include "platform/types.h"

enum class StormModal { none, lightingDialog, productDialog, question };

struct StormModel {
  StormModal modal = StormModal::none;
  bool popupOpen = false;
  bool button1Down = false;
  // The render window's size and its lower-left corner on the desktop.
  LONG renderWidth = 0;
  LONG renderHeight = 0;
  POINTL renderOrigin{0, 0};
  SIZEL screen{0, 0};
  // The frame's placement as the window system reports it, and the last one not minimised
  // or maximised, where a restore puts it.
  RECTL frame{0, 0, 0, 0};
  HostPlacement placement = HostPlacement::normal;
  RECTL normalFrame{0, 0, 0, 0};
  // The clock's local time: seconds since the epoch, read as universal time.
  int64_t clockSeconds = 0;
  // The lighting dialog's fields as the person left them.
  std::string brightnessText;
  std::string colourText;
  // The settings the program must hold: brightness and colour as the dialog's rules make
  // them from what was typed, the light as the last command set it (or as last seen after
  // a tool or the clock changed it).
  float brightness = 1.0f;
  uint32_t colour = 0;
  float scratchBrightness = 10.0f;
  int32_t scratchColour = 4;
  Vec3 light{0.0f, 0.0f, 0.0f};
};
