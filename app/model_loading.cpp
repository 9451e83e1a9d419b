#include "app/model_loading.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "app/startup_worker.h"
#include "geom/view_composition.h"
#include "geom/view_lock.h"
#include "geom/view_state.h"
#include "platform/dos/threads.h"
#include "platform/win/win.h"
#include "scene/model_display.h"
#include "scene/model_scene.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"

namespace {

constexpr int ProgressField = 3;
// The model's largest side spans this share of the render window's smaller side.
constexpr double FitShare = 2.0 / 3.0;
constexpr uint32_t FullRedraw = RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL;

struct Request {
  bool clock = false;
  std::string path;
};

struct LoaderState {
  std::mutex lock;
  ModelFileReader reader;
  std::optional<Request> waiting;
  bool running = false;  // a loader worker has been started and not yet finished its queue
  std::deque<ModelLoadOutcome> outcomes;
  std::string startupModel;
};

LoaderState& State() {
  static LoaderState state;
  return state;
}

// What is shown and what was in view before the first model came; the worker that shows or
// takes away a scene holds showLock, so that only one does at a time.
std::atomic<HWND> outcomeWindow{nullptr};
std::mutex showLock;
std::unique_ptr<ModelScene> shownModel;
ModelScene* arriving = nullptr;
Mat4 clockView = MatIdentity();

void Post(const ModelLoadOutcome& outcome) {
  {
    std::lock_guard<std::mutex> guard(State().lock);
    State().outcomes.push_back(outcome);
  }
  if (HWND window = outcomeWindow.load(std::memory_order_acquire)) {
    WinPostMsg(window, WM_MODEL_LOADED, 0, 0);
  }
}

void ShowProgress(void*, int32_t percent) {
  char text[32];
  std::snprintf(text, sizeof text, "Please wait... %d%%", static_cast<int>(percent));
  SetStatusText(nullptr, text, ProgressField);
}

// The fitted view of the arriving model, on the render window.
void ComposeFit(const ModelScene& scene) {
  RECTL rect{0, 0, 0, 0};
  if (!RenderWindow() || !WinQueryWindowRect(RenderWindow(), &rect)) return;
  const double side = std::min(rect.xRight - rect.xLeft, rect.yTop - rect.yBottom);
  const double zoom = scene.extent > 0.0f && side > 0.0 ? FitShare * side / scene.extent : 1.0;
  ComposeViewAtZoom(rect, StartupViewAngles, static_cast<float>(zoom));
}

// Between render cycles: the arriving model replaces what is shown.
void ShowArriving() {
  if (!ModelSceneShown()) {
    std::lock_guard<std::mutex> guard(ViewLock());
    clockView = TheViewState.requestedMatrix;
  }
  ShowModelScene(*arriving);
  if (shownModel) ReleaseModelScene(shownModel.get());
  shownModel.reset(arriving);
  arriving = nullptr;
  ComposeFit(*shownModel);
}

// Between render cycles: the clock comes back in the view it was left in.
void ShowClock() {
  if (!ModelSceneShown()) return;
  ShowClockScene();
  if (shownModel) ReleaseModelScene(shownModel.get());
  shownModel.reset();
  std::lock_guard<std::mutex> guard(ViewLock());
  TheViewState.requestedMatrix = clockView;
}

bool Superseded() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().waiting.has_value();
}

// Reads and builds the model; null with the reason on failure.
std::unique_ptr<ModelScene> Load(const std::string& path, std::string* reason) {
  ModelFileReader reader;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    reader = State().reader;
  }
  SetStatusText(nullptr, "Please wait...", ProgressField);
  VoxelModel model;
  std::unique_ptr<ModelScene> scene;
  if (!reader) {
    *reason = "The file " + path + " cannot be opened: this program has no model reader.";
  } else if (reader(path, model, *reason)) {
    scene = std::make_unique<ModelScene>();
    std::string why;
    if (!BuildModelScene(model, scene.get(), &why, ShowProgress, nullptr)) {
      *reason = "The file " + path + " cannot be shown: " + why + ".";
      scene.reset();
    }
  }
  SetStatusText(nullptr, "", ProgressField);
  return scene;
}

ModelLoadOutcome Perform(const Request& request) {
  if (request.clock) {
    std::lock_guard<std::mutex> guard(showLock);
    RunBetweenCycles(ShowClock);
    RequestRedraw(FullRedraw);
    return ModelLoadOutcome{"", true, ""};
  }
  ModelLoadOutcome outcome{request.path, false, ""};
  std::unique_ptr<ModelScene> scene = Load(request.path, &outcome.reason);
  // A newer request waits: this one's picture would only flash by.
  if (!scene || Superseded()) {
    if (scene) ReleaseModelScene(scene.get());
    return outcome;
  }
  std::lock_guard<std::mutex> guard(showLock);
  // Handed over through arriving: ShowArriving makes shownModel its owner, and when it cannot
  // run the scene comes back here to be released.
  arriving = scene.release();
  if (RunBetweenCycles(ShowArriving)) {
    outcome.shown = true;
    RequestRedraw(FullRedraw);
  } else {
    scene.reset(arriving);
    arriving = nullptr;
    ReleaseModelScene(scene.get());
  }
  return outcome;
}

void LoaderWorker(void*) {
  if (!WorkerBegins()) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().running = false;
    State().waiting.reset();
    return;
  }
  HAB hab = WinInitialize(0);
  HMQ queue = WinCreateMsgQueue(hab, 0);
  MaskFloatingPointUnderflow();
  for (;;) {
    Request request;
    {
      std::lock_guard<std::mutex> guard(State().lock);
      if (!State().waiting) {
        State().running = false;
        break;
      }
      request = *State().waiting;
      State().waiting.reset();
    }
    Post(Perform(request));
  }
  WinDestroyMsgQueue(queue);
  WinTerminate(hab);
  WorkerEnded();
}

bool Enqueue(Request request) {
  {
    std::lock_guard<std::mutex> guard(State().lock);
    State().waiting = std::move(request);
    if (State().running) return true;
    State().running = true;
  }
  if (BeginThread(LoaderWorker, WorkerStackSize, nullptr) > 0) return true;
  std::lock_guard<std::mutex> guard(State().lock);
  State().running = false;
  State().waiting.reset();
  return false;
}

}  // namespace

void SetModelOutcomeWindow(HWND window) { outcomeWindow.store(window, std::memory_order_release); }

void SetModelFileReader(ModelFileReader reader) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().reader = std::move(reader);
}

bool RequestModel(const std::string& path) { return Enqueue(Request{false, path}); }

bool RequestClock() { return Enqueue(Request{true, ""}); }

void SetStartupModel(const std::string& path) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().startupModel = path;
}

void LoadStartupModel() {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    path = State().startupModel;
  }
  if (path.empty()) return;
  ModelLoadOutcome outcome{path, false, ""};
  std::unique_ptr<ModelScene> scene = Load(path, &outcome.reason);
  if (scene) {
    // The start-up worker runs this inside its first cycle: no pass can run meanwhile.
    std::lock_guard<std::mutex> guard(showLock);
    arriving = scene.release();
    ShowArriving();
    outcome.shown = true;
  }
  Post(outcome);
}

bool TakeModelLoadOutcome(ModelLoadOutcome* outcome) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (State().outcomes.empty()) return false;
  *outcome = std::move(State().outcomes.front());
  State().outcomes.pop_front();
  return true;
}

bool ModelLoadBusy() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().running || State().waiting.has_value();
}
