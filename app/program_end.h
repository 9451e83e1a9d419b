// The end of the program, whichever way it comes: the settings are written at every end.
// Besides the close question (which posts WM_QUIT), the end comes from outside the program:
// a signal or the desktop session's end asks for it, the session manager asks for a save
// first, or the display goes away under it.
#pragma once

// The exit code after the display was lost (the X server ended or closed the connection, or
// destroyed the main window) and the settings were written; 1 and 2 stay the write's.
constexpr int DisplayLostExitCode = 4;

// Whether the session keeps its settings in the file; set once, before the start.
void UseSettingsFile(bool used);

// Stores the frame window's place in the settings, when there is a frame window.
void StoreFramePlacement();
// Writes the settings: the write's result (0 written, 1 not opened, 2 short), or 0 when the
// session keeps no file.
[[nodiscard]] int WriteSettings();
// Stops the drawing for good, waiting at most 10 s: whether it stopped.
bool ParkDrawing();
// Writes the settings and ends the process here, destroying nothing a running thread may use:
// with codeIfWritten, or the write's failure code.
[[noreturn]] void WriteSettingsAndExit(int codeIfWritten);

// From here on, ends from outside reach the program: the signals of end_signals.h (when the
// caller of QuorbMain blocked them) and the requests below. Window thread, once the windows
// and the drawing thread are made.
void BeginOutsideEnds();
// The shut-down has begun: from here on, the requests below do nothing.
void EndOutsideEnds();

// Ends the message loop without the question, as if it had been answered Yes, so that the
// normal shut-down follows. Any thread.
void RequestEnd();
// Writes the settings now, with the frame window's place, and the program runs on (a session
// manager saves before it may end the session). Window thread.
void SaveSettingsNow();
// Nothing can be shown any more: stops the drawing for good, writes the settings and ends the
// process here with DisplayLostExitCode (or the write's failure code). Returns at once, doing
// nothing, outside the message loop's run. Window thread.
void EndAfterDisplayLost();
