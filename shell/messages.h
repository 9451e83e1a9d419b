// Message boxes of the program: start-up errors and error reports.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The window caption (string 10), title of every box. Starts as "Quorb".
extern char Caption[60];

// Sounds the note alarm and shows a system-modal box with the text, an OK button and the
// information icon. Returns the box's answer.
ULONG ShowStartupError(const char* text);

// Shows a system-modal error box and returns passThrough. The text is the code's text (none
// for a code of 0 or less), then, when extra is given and not empty, a blank and extra, all cut
// to 127 characters (never inside a character). Codes of 0 and above sound the error alarm.
int32_t ReportError(int32_t code, int32_t passThrough, const char* extra);
