// The Qt 6 host: real windows, menus, dialogs and message boxes with Qt Widgets, and the
// person's input fed back to the window services. This header is free of Qt; the host's
// workings are in qt_host_impl.h.
#pragma once

#include <memory>
#include <string>

#include "platform/host/host.h"

// Opens the Qt host on the calling thread, which becomes Qt's GUI thread and the window
// thread: install the host there with WinSetHost. argc and argv are handed to Qt and must
// outlive the host. When no display can be reached (no X server or Wayland compositor), it
// returns null and *error says so in a sentence; nothing is printed.
// To close it, remove it (WinSetHost(nullptr)) and then destroy it on the same thread.
std::unique_ptr<Host> OpenQtHost(int& argc, char** argv, std::string* error);

// What the program does when something outside it ends it, each on the GUI thread.
struct QtHostEndings {
  // The session manager asks for everything to be saved; the session may still go on.
  void (*save)() = nullptr;
  // The desktop session ends: the program should end now, without asking anything.
  void (*quit)() = nullptr;
  // Nothing can be shown any more: the X server ended or broke the connection, or destroyed
  // a frame window. When this returns after a broken connection, Qt ends the process with
  // exit code 1 at once, so it should end the process itself.
  void (*displayLost)() = nullptr;
};

// Has the host call the endings from now on, in place of what Qt does itself (asking every
// window to close at the session's end). host is the one OpenQtHost gave; the endings stop
// with it.
void SetQtHostEndings(Host& host, const QtHostEndings& endings);
