// What the storm's child process tells the supervising parent while it runs: shared memory
// that survives the child's crash, so that the parent can name the event that was being
// played.
#pragma once

#include <atomic>
#include <cstdint>

// The stage the child is in.
enum class StormPhase : int32_t { starting, playing, ending, done };

// Counts of what the child checked; final once the phase is done.
struct StormTally {
  int64_t eventsServed = 0;
  int64_t toolEnds = 0;  // tools that ended, each followed by the store and feedback checks
  int64_t stills = 0;    // still pictures compared with a fresh pass
  int64_t dialogsClosed = 0;
  int64_t questionsAnswered = 0;
  int64_t resizes = 0;
  int64_t clockJumps = 0;
  int64_t longestServeMs = 0;  // the longest time the window thread took to serve an event
  int64_t longestStillMs = 0;  // the longest time the drawing side took to fall idle
};

struct StormRecord {
  std::atomic<int64_t> event{-1};      // the event being played, -1 before the first
  char eventText[160] = {};            // what it is
  std::atomic<uint64_t> heartbeat{0};  // rises whenever the child makes progress
  std::atomic<int32_t> phase{static_cast<int32_t>(StormPhase::starting)};
  std::atomic<int32_t> sanitizerReports{0};
  std::atomic<int64_t> firstReportEvent{-1};
  std::atomic<bool> failed{false};
  int64_t failedEvent = -1;
  char failure[1024] = {};
  StormTally tally;
};

// A record in memory shared with child processes forked afterwards; null on failure.
StormRecord* CreateSharedStormRecord();
// The record of this process (set by the child when it starts), or null.
StormRecord* CurrentStormRecord();
void SetCurrentStormRecord(StormRecord* record);

// Notes progress: the event being played now (and what it is), and a beat for the watchdog.
void NoteStormEvent(int64_t event, const char* text);
void NoteStormBeat();
// Records the first failure (later ones are dropped) with the event it happened at.
void NoteStormFailure(const char* text);
