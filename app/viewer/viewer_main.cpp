// quorb: the viewer, on the Qt host.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/drawing_thread.h"
#include "app/model_loading.h"
#include "app/program_end.h"
#include "app/startup.h"
#include "platform/dos/end_signals.h"
#include "platform/host/qt/qt_host.h"
#include "platform/win/win.h"
#include "scene/voxel_model.h"

namespace {

// Without a display the program cannot show anything; 1 and 2 are the configuration write's.
constexpr int NoDisplayExitCode = 3;

constexpr const char* Usage =
    "usage: quorb [--help] [--version] [FILE]\n"
    "The Quorb voxel viewer: a clock face of four voxel objects that you turn, zoom and pan\n"
    "with the mouse tools of its popup menu, or the voxel model in FILE (a .vox file or a\n"
    "voxel image), which File > Open... and a drop on the window open too. Its settings are\n"
    "kept in quorb.CFG in the current directory, the recent files in quorb.RECENT. Without a\n"
    "display, quorb-snapshot renders the clock or a model into a PNG file.";

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts its threads: a signal to end then reaches the program's own watcher.
  BlockEndSignals();
  // Only these two and a file are read; any other option is ignored, as the program always
  // did. The first argument that is no option names the model file.
  SessionOptions session;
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
  SetModelFileReader([](const std::string& path, VoxelModel& model, std::string& reason) {
    return ReadModelFile(path, ModelReadOptions{}, model, reason);
  });
  std::string error;
  std::unique_ptr<Host> host = OpenQtHost(argc, argv, &error);
  if (!host) {
    std::fprintf(stderr,
                 "quorb: cannot open a display (%s); quorb-snapshot renders the clock into a "
                 "PNG file without one\n",
                 error.c_str());
    return NoDisplayExitCode;
  }
  // Qt has taken its own options out of the arguments by now.
  for (int i = 1; i < argc; ++i) {
    if (session.modelFile.empty() && argv[i][0] != '-') session.modelFile = argv[i];
  }
  WinSetHost(host.get());
  SetQtHostEndings(*host, QtHostEndings{SaveSettingsNow, RequestEnd, EndAfterDisplayLost});
  // The render window's surface is the picture the person sees; nothing else reads one.
  KeepPictureInWindowOnly();
  const int exitCode = QuorbMain(argc, argv, session);
  // No thread reaches the host once it is removed; then its windows go.
  WinSetHost(nullptr);
  host.reset();
  return exitCode;
}
