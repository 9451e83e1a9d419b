// The "~File" menu: opening a model through the file dialog, the recent files, the way back
// to the clock, and files dropped on the window. Window thread.
#pragma once

#include <string>

#include "platform/types.h"

constexpr ULONG CommandOpenModel = 401;
constexpr ULONG CommandShowClock = 402;
constexpr ULONG CommandRecentFirst = 411;  // to 418, newest first

// How the session keeps its recent files and which model it opens at start: settings false
// keeps the list in memory only; an empty modelFile opens none. Before the windows are made.
void StartModelSession(const char* programPath, bool settings, const std::string& modelFile);

// Handles a command of the menu; false for any other command.
bool FileMenuCommand(HWND window, ULONG command);
// A file dropped on the window (WM_DROPFILE's param1).
void OpenDroppedFile(MPARAM ticket);
// WM_MODEL_LOADED: tells of the loads that failed, adds the shown files to the recent files,
// and brings the menu up to date.
void TakeModelOutcomes(HWND window);
