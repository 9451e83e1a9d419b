// The storm's configuration file: the one the program starts from, drawn from the seed (a
// valid record with settings of its own, none, or one the program must ignore), and the one
// it must leave behind.
#pragma once

#include "shell/config_record.h"
#include "storm/storm_context.h"
#include "storm/storm_random.h"

// The program path the storm runs the program with, and the file it names.
inline constexpr const char* StormProgramPath = "quorb";
inline constexpr const char* StormConfigurationFile = "quorb.CFG";

struct StormStartSettings {
  bool loaded = false;  // the program must take the record; else it keeps its defaults
  // What the program must start with: the file's record, or the defaults, with the brightness
  // and the colour brought into the lighting dialog's range.
  ConfigRecord record{};
};

// Writes the file the program starts from into the current directory.
StormStartSettings WriteStartConfiguration(StormRandom& random);

// After start-up: the program holds the record's light (normalised), brightness and colour,
// and a loaded record's placement was applied when its x, its size and the screen allow it.
bool CheckStartSettings(StormContext& context, const StormStartSettings& start);

// After the end: the file holds exactly 52 bytes, the version, the fields kept as loaded, and
// the settings and placement the model says the program ended with.
bool CheckSavedConfiguration(StormContext& context, const StormStartSettings& start);
