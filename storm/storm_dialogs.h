// The storm's view of the two dialogs: what they must show when they open, and what the
// lighting dialog must have stored once it closed, by its rules for what was typed.
#pragma once

#include "storm/storm_context.h"

// The dialog the model has open, or null when the window system has none of its kind.
HWND OpenStormDialog(StormContext& context);
// After the command that opens it: the dialog is open, showing the settings (the lighting
// dialog) or the version (the product information).
bool ExpectStormDialog(StormContext& context, StormModal modal);
// After a button, key or close box of the open dialog: when it closed, the model takes what
// it stored (with pressedOk, the lighting dialog's reading of its fields; else nothing).
bool SettleStormDialog(StormContext& context, bool pressedOk);
