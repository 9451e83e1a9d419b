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
