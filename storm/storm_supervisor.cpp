/*
 * Runs one storm in a forked child and turns its end into a single line and an exit code. The
 * shared record and the temporary directory are made before the fork; the child writes its
 * progress and failures into the record while Watch polls its heartbeat. Once the child has been
 * waited for, SuperviseStorm weighs the wait status together with the record, and Held or Failed
 * words the result. The directory is removed before the line is printed.
 */
#include "storm/storm_supervisor.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "storm/sanitizer_reports.h"
#include "storm/storm_context.h"
#include "storm/storm_record.h"
#include "storm/storm_run.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// The child checks its own waits against StormLimit; this catches a child that cannot even
// do that (a deadlock on the way into the window services, a loop that never returns).
constexpr auto SilenceLimit = StormLimit * 2 + std::chrono::seconds(60);

// Returns an empty string on failure. mkdtemp replaces the six X characters in the string itself,
// so pattern holds the real name afterwards. An empty TMPDIR counts as unset.
std::string MakeDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorb-storm-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Leaves the process on both paths and never returns; otherwise the child would run on into the
// parent's code in SuperviseStorm and remove the directory and report as well.
[[noreturn]] void RunChild(const StormOptions& options, StormRecord& record,
                           const std::string& directory) {
  if (chdir(directory.c_str()) != 0) {
    // NoteStormFailure is not told which record to use, so this one has to be made current first.
    SetCurrentStormRecord(&record);
    NoteStormFailure("the storm's directory could not be entered");
    std::_Exit(1);
  }
  const int code = RunStormChild(options, record);
  // Written out before the static objects are destroyed, so that the output survives a crash
  // during their destruction.
  std::fflush(nullptr);
  // The program's static objects go as at the end of the viewer: that must not crash either.
  std::exit(code);
}

// The watchdog's SIGKILL looks like any other fatal signal in the status, so silent is needed to
// tell a hang from a crash.
struct ChildEnd {
  bool silent = false;  // killed by the watchdog
  int status = 0;
};

// Polls about every 10 ms until the child has ended by itself or has been killed for silence. On
// return the child has been reaped in both cases, so its status is final.
ChildEnd Watch(pid_t child, const StormRecord& record) {
  ChildEnd end;
  uint64_t beat = record.heartbeat.load();
  auto lastBeat = steady_clock::now();
  for (;;) {
    // Asked before the heartbeat is looked at, so a child that has just ended is not taken for a
    // silent one. With WNOHANG the call returns 0 while the child still runs.
    if (waitpid(child, &end.status, WNOHANG) == child) return end;
    const uint64_t now = record.heartbeat.load();
    // Any change counts as life; the value itself has no meaning here.
    if (now != beat) {
      beat = now;
      lastBeat = steady_clock::now();
    } else if (steady_clock::now() - lastBeat > SilenceLimit) {
      kill(child, SIGKILL);
      // Waits without WNOHANG, because the kill takes effect a little later and the child must
      // still be reaped.
      waitpid(child, &end.status, 0);
      end.silent = true;
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Events count from 0, so with 100 events the last one is 99 and a value of 100 means that all
// were played.
std::string EventName(int64_t event, int64_t events) {
  if (event < 0) return "at the start";
  if (event >= events) return "at the end";
  return "at event " + std::to_string(event);
}

// The event being played, for a child that could not say what went wrong itself.
std::string PlayedEvent(const StormRecord& record, int64_t events) {
  const int64_t at = record.event.load();
  // Outside the range of events there is no event for eventText to describe, so the name alone is
  // given.
  if (at < 0 || at >= events) return EventName(at, events);
  return "at event " + std::to_string(at) + " (" + record.eventText + ")";
}

// What held, for the one line of a run that passed.
std::string Held(const StormRecord& record) {
  const StormTally& t = record.tally;
  const char* sanitizers = SanitizersInBuild();
  // SanitizersInBuild gives null when none is built in; the line then says so instead of claiming
  // that there was no report.
  const std::string quiet =
      sanitizers ? std::string("no ") + sanitizers + " report" : "no sanitizer in this build";
  char text[900];
  std::snprintf(
      text, sizeof text,
      "no crash; no hang (every event served within %lld s, the longest in %lld ms; the "
      "drawing side idle within %lld s, the longest wait %lld ms); %s; the tool store empty and "
      "no feedback left after every tool end (%lld ends); still pictures equal to fresh passes "
      "(%lld stills); dialogs closed: %lld, questions answered No: %lld, placements: %lld, "
      "clock jumps: %lld; F3 answered Yes: exit code 0 and 52 bytes saved holding the last "
      "placement, light, brightness and colour",
      static_cast<long long>(StormLimit.count()), static_cast<long long>(t.longestServeMs),
      static_cast<long long>(StormLimit.count()), static_cast<long long>(t.longestStillMs),
      quiet.c_str(), static_cast<long long>(t.toolEnds), static_cast<long long>(t.stills),
      static_cast<long long>(t.dialogsClosed), static_cast<long long>(t.questionsAnswered),
      static_cast<long long>(t.resizes), static_cast<long long>(t.clockJumps));
  return text;
}

// The order of the tests matters. A hang comes first because its kill also leaves a signal in the
// status, and a crash comes before the reports and failures the child may have noted earlier.
std::string Failed(const StormRecord& record, const ChildEnd& end, const StormOptions& options) {
  std::string what;
  if (end.silent) {
    what = "hang: the storm made no progress for " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(SilenceLimit).count()) +
           " s " + PlayedEvent(record, options.events);
  } else if (WIFSIGNALED(end.status)) {
    what = std::string("crash: signal ") + std::to_string(WTERMSIG(end.status)) + " (" +
           strsignal(WTERMSIG(end.status)) + ") " + PlayedEvent(record, options.events);
  } else if (record.sanitizerReports.load() > 0) {
    // The record keeps the text of the latest event only. A report first seen at event 40, with
    // the storm now at 57, is therefore named by its number without a text.
    const int64_t reported = record.firstReportEvent.load();
    what = "sanitizer report (printed above) " + (reported == record.event.load()
                                                      ? PlayedEvent(record, options.events)
                                                      : EventName(reported, options.events));
  } else if (record.failed.load()) {
    what = std::string(record.failure) + " " + EventName(record.failedEvent, options.events);
  } else {
    // Reached when the child exited without noting anything, for example with code 0 before its
    // phase was done.
    what = "the storm ended with exit status " + std::to_string(WEXITSTATUS(end.status)) + " " +
           PlayedEvent(record, options.events);
  }
  return "FAILED: " + what + "; replay with quorb-storm --seed " + std::to_string(options.seed) +
         " --events " + std::to_string(options.events);
}

}  // namespace

int SuperviseStorm(const StormOptions& options) {
  StormRecord* record = CreateSharedStormRecord();
  const std::string directory = MakeDirectory();
  std::string line;
  bool passed = false;
  if (!record || directory.empty()) {
    line = "FAILED: no shared memory or temporary directory for the storm";
  } else {
    // Output still in the buffers would be copied by the fork and printed by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) RunChild(options, *record, directory);
    if (child < 0) {
      line = "FAILED: the storm's process could not be started";
    } else {
      const ChildEnd end = Watch(child, *record);
      // Exit code 0 alone proves little, since the program could leave early with it. The phase
      // must also be done, and neither a failure nor a sanitizer report may be in the record.
      passed = !end.silent && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0 &&
               record->phase.load() == static_cast<int32_t>(StormPhase::done) &&
               !record->failed.load() && record->sanitizerReports.load() == 0;
      line = passed ? Held(*record) : Failed(*record, end, options);
    }
    // With an error code remove_all does not throw, and a directory that stays behind does not
    // change the verdict.
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
  std::printf("storm: %lld events, seed %llu: %s\n", static_cast<long long>(options.events),
              static_cast<unsigned long long>(options.seed), line.c_str());
  return passed ? 0 : 1;
}
