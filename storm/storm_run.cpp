#include "storm/storm_run.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/drawing_thread.h"
#include "app/program_windows.h"
#include "app/test_support/headless_session.h"
#include "app/wait_until.h"
#include "geom/light.h"
#include "platform/win/win.h"
#include "storm/storm_checks.h"
#include "storm/storm_context.h"
#include "storm/storm_generator.h"
#include "storm/storm_player.h"
#include "storm/storm_settings.h"

namespace {

// Start-up builds the scene before the first frame: slow in a sanitizer build.
constexpr std::chrono::seconds StartLimit{180};

std::tm UniversalTime(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm time{};
  gmtime_r(&t, &time);
  return time;
}

bool Start(StormContext& context, const StormStartSettings& start) {
  if (!WaitForStartupFrame(StartLimit) || !WaitUntil(DrawingIsIdle, StartLimit)) {
    return context.fail("the first frame did not come within " +
                        std::to_string(StartLimit.count()) + " s");
  }
  if (!ServeEvent(context)) return false;
  ObserveStart(context);
  return CheckStartSettings(context, start);
}

// One event: played, then the store checked, and a tool that ended followed to its frame.
bool Step(StormContext& context, const StormEvent& event) {
  if (event.action == StormAction::still) {
    if (!CheckStill(context)) return false;
    // The host's records of boxes and menus would grow for ever; nothing is open to lose.
    if (context.model.modal != StormModal::question && !context.model.popupOpen) {
      context.host().clearRecords();
    }
    return true;
  }
  const ToolStoreState before = ReadToolStore();
  if (!PlayStormEvent(context, event)) return false;
  const ToolStoreState after = ReadToolStore();
  if (!CheckToolStore(context, after)) return false;
  if (before.kind != 0 && after.kind == 0) return CheckToolEnded(context);
  return true;
}

// Whatever is open is closed the way a person would, and a last look is taken.
bool Settle(StormContext& context) {
  StormEvent close;
  if (context.model.modal == StormModal::question) {
    close.action = StormAction::answerNo;
  } else if (context.model.modal != StormModal::none) {
    close.action = StormAction::dialogButton;
    close.id = context.model.modal == StormModal::lightingDialog ? 2 : 1;
  }
  if (context.model.modal != StormModal::none && !Step(context, close)) return false;
  StormEvent look;
  look.action = StormAction::still;
  return Step(context, look);
}

bool Quit(StormContext& context, const StormStartSettings& start) {
  StormEvent f3;
  f3.action = StormAction::key;
  f3.id = VK_F3;
  f3.target = KeyTarget::frame;
  if (!Step(context, f3)) return false;
  // The light as the program holds it now is what it must save.
  context.model.light = CopyLightDirection();
  if (!context.host().answerOpenMessageBox(MBID_YES))
    return context.fail("no question to answer Yes");
  int exitCode = -1;
  if (!context.session.waitForExit(StormLimit, &exitCode)) {
    return context.fail("the program did not end within " + std::to_string(StormLimit.count()) +
                        " s of the answer Yes");
  }
  if (exitCode != 0)
    return context.fail("the program ended with exit code " + std::to_string(exitCode));
  return CheckSavedConfiguration(context, start);
}

// The failure goes to the record, and the process ends at once: the program may still run,
// or hang, and nothing of it may be waited for or destroyed.
[[noreturn]] void Fail(const StormContext& context, const std::string& event = "") {
  NoteStormFailure(
      (event.empty() ? context.failure : context.failure + " (" + event + ")").c_str());
  std::fflush(nullptr);
  std::_Exit(1);
}

bool SanitizersQuiet(StormContext& context, const StormRecord& record) {
  return record.sanitizerReports.load() == 0 || context.fail("a sanitizer reported an error");
}

}  // namespace

int RunStormChild(const StormOptions& options, StormRecord& record) {
  SetCurrentStormRecord(&record);
  StormRandom random(options.seed);
  const StormStartSettings start = WriteStartConfiguration(random);
  StormModel model;
  model.clockSeconds = random.between(0, 4102444800);
  StormTally& tally = record.tally;

  HeadlessHost& host = DefaultHeadlessHost();
  // Every box stays open until the storm answers it, so that no box is ever answered by chance.
  host.holdMessageBoxes(true);
  SessionOptions session;
  HeadlessSession program(host, session, StormProgramPath, UniversalTime(model.clockSeconds));
  StormContext context{program, model, tally, {}};
  if (!Start(context, start)) Fail(context);

  record.phase.store(static_cast<int32_t>(StormPhase::playing));
  for (int64_t i = 0; i < options.events; ++i) {
    const StormEvent event = NextStormEvent(random, model);
    NoteStormEvent(i, DescribeStormEvent(event).c_str());
    if (options.trace) {
      std::fprintf(stderr, "storm: event %lld: %s\n", static_cast<long long>(i),
                   DescribeStormEvent(event).c_str());
    }
    if (!Step(context, event) || !SanitizersQuiet(context, record)) {
      Fail(context, DescribeStormEvent(event));
    }
    ++tally.eventsServed;
  }

  NoteStormEvent(options.events, "the end: F3 answered Yes");
  record.phase.store(static_cast<int32_t>(StormPhase::ending));
  if (!Settle(context) || !Quit(context, start) || !SanitizersQuiet(context, record)) {
    Fail(context);
  }
  record.phase.store(static_cast<int32_t>(StormPhase::done));
  return 0;
}
