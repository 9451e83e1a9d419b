// The handles the application keeps for the whole run: made at start-up by the window thread
// (the frame window's creation makes the inner windows), read by every thread afterwards.
#pragma once

#include <atomic>

#include "platform/types.h"

struct ProgramWindows {
  HAB anchor = nullptr;  // the window thread's; other threads start timers with it
  HMQ queue = nullptr;
  HEV redrawEvent = nullptr;
  HWND frame = nullptr;
  HWND mainClient = nullptr;
  HWND innerFrame = nullptr;
  HWND toolMenu = nullptr;
  HWND help = nullptr;
  HMTX paletteMutex = nullptr;
  // The render window's presentation space, made with the window and handed to the drawing
  // side (UseRenderWindowPS).
  HPS renderSpace = nullptr;
  // Published last, once the render window's creation is complete; the drawing thread and the
  // workers read it without the window thread's help.
  std::atomic<HWND> renderWindow{nullptr};
};

extern ProgramWindows TheProgram;

// The render window, or null while it does not exist.
inline HWND RenderWindow() { return TheProgram.renderWindow.load(std::memory_order_acquire); }
