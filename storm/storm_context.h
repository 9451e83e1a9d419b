// What the storm's player and checks work on: the running program, what the storm knows of
// it, the counts of what was checked, and the watchdog's limit.
#pragma once

#include <chrono>
#include <string>

#include "app/test_support/headless_session.h"
#include "storm/storm_model.h"
#include "storm/storm_record.h"

// How long the window thread may take to serve one event, and the drawing side to fall idle
// once the events stop: far beyond anything a sound program needs, even in the slowest
// sanitizer build at the largest window, and short enough that a hang is named within a
// minute.
inline constexpr std::chrono::seconds StormLimit{60};

struct StormContext {
  HeadlessSession& session;
  StormModel& model;
  StormTally& tally;
  std::string failure;  // the first thing that went wrong, with what was expected

  HeadlessHost& host() const { return session.host(); }
  // Records the failure; returns false so that callers can return it.
  bool fail(const std::string& text);
};
