// quorb-first-frame: starts the viewer on the headless host, as a person starts it, and prints
// the microseconds from the start of its main routine to the first frame's pixels in the render
// window. Used by quorb-bench's Startup/FirstFrame; one start per process, since the program's
// state lives for the process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/drawing_thread.h"
#include "app/startup.h"
#include "platform/host/headless/headless_host.h"
#include "platform/win/win.h"

int main() {
  WinSetHost(&DefaultHeadlessHost());
  const auto start = std::chrono::steady_clock::now();
  std::thread watcher([start] {
    if (!WaitForStartupFrame(std::chrono::seconds(60))) {
      std::fprintf(stderr, "quorb-first-frame: no frame within a minute\n");
      std::_Exit(1);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%lld\n", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
    std::fflush(stdout);
    // Nothing else is measured: the process ends without closing the program.
    std::_Exit(0);
  });
  SessionOptions options;
  options.configurationFile = false;
  char name[] = "quorb-first-frame";
  char* argv[] = {name, nullptr};
  QuorbMain(1, argv, options);
  watcher.join();
  return 1;
}
