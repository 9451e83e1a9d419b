// Opening people's model files: each is read and made into a scene on a worker thread of its
// own, off the window thread, and then shown in place of what the view shows, between two
// render cycles. The way back to the clock takes the same road, so requests take effect in
// the order they were made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"
#include "scene/voxel_model.h"

// Reads a model file; false with a reason that names the file.
using ModelFileReader =
    std::function<bool(const std::string& path, VoxelModel& model, std::string& reason)>;
// The reader the loads use (the program's: ReadModelFile with its default options). Set before
// the first load.
void SetModelFileReader(ModelFileReader reader);

// Sent to the main client window when a load or the way back has ended; the window thread
// then takes the outcomes.
constexpr ULONG WM_MODEL_LOADED = 0x1000 + 19;

// The window that WM_MODEL_LOADED goes to (the main client window, as it is created).
void SetModelOutcomeWindow(HWND window);

struct ModelLoadOutcome {
  std::string path;  // empty: the clock came back
  bool shown = false;
  std::string reason;  // when not shown: why, naming the file
};

// Asks for the model file to be shown. Returns at once; false when no worker could be started.
// A request made while a load runs waits for it and replaces any request still waiting: the
// running load is then finished but not shown, so that the newest request wins.
bool RequestModel(const std::string& path);
// Asks for the clock to come back, in the same order as the model requests.
bool RequestClock();
// The model file to open as the start-up worker builds the scene (empty: none).
void SetStartupModel(const std::string& path);
// Called by the start-up worker after the clock is built and its view composed: loads the
// start-up model, if there is one, and shows it in that first frame. Start-up worker only.
void LoadStartupModel();

// Takes the oldest outcome not yet taken; false when there is none. Any thread.
[[nodiscard]] bool TakeModelLoadOutcome(ModelLoadOutcome* outcome);
// True while a load or the way back is pending or running.
bool ModelLoadBusy();
