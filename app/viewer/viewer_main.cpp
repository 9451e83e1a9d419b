// quorb: the viewer, on the Qt host.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/program_end.h"
#include "app/startup.h"
#include "platform/dos/end_signals.h"
#include "platform/host/qt/qt_host.h"
#include "platform/win/win.h"

namespace {

// Without a display the program cannot show anything; 1 and 2 are the configuration write's.
constexpr int NoDisplayExitCode = 3;

constexpr const char* Usage =
    "usage: quorb [--help] [--version]\n"
    "The Quorb voxel viewer: a clock face of four voxel objects that you turn, zoom and pan\n"
    "with the mouse tools of its popup menu. Its settings are kept in quorb.CFG in the\n"
    "current directory. Without a display, quorb-snapshot renders the clock into a PNG file.";

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts its threads: a signal to end then reaches the program's own watcher.
  BlockEndSignals();
  // Only these two are read; any other argument is ignored, as the program always did.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s\n", Usage);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("quorb 1.00.3\n");
      return 0;
    }
  }
  std::string error;
  std::unique_ptr<Host> host = OpenQtHost(argc, argv, &error);
  if (!host) {
    std::fprintf(stderr,
                 "quorb: cannot open a display (%s); quorb-snapshot renders the clock into a "
                 "PNG file without one\n",
                 error.c_str());
    return NoDisplayExitCode;
  }
  WinSetHost(host.get());
  SetQtHostEndings(*host, QtHostEndings{SaveSettingsNow, RequestEnd, EndAfterDisplayLost});
  const int exitCode = QuorbMain(argc, argv);
  // No thread reaches the host once it is removed; then its windows go.
  WinSetHost(nullptr);
  host.reset();
  return exitCode;
}
