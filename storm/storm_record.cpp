/*
 * Keeps the child's progress and first failure in an anonymous shared mapping, reached through one
 * pointer per process. The mapping must exist before the fork, and notes do nothing until
 * SetCurrentStormRecord is called.
 */
#include "storm/storm_record.h"

#include <sys/mman.h>

#include <cstdio>
#include <new>

namespace {

StormRecord* Current = nullptr;

}  // namespace

StormRecord* CreateSharedStormRecord() {
  void* memory =
      mmap(nullptr, sizeof(StormRecord), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  static_assert(std::atomic<int64_t>::is_always_lock_free, "atomics shared between processes");
  return new (memory) StormRecord;
}

StormRecord* CurrentStormRecord() { return Current; }

void SetCurrentStormRecord(StormRecord* record) { Current = record; }

void NoteStormEvent(int64_t event, const char* text) {
  if (!Current) return;
  std::snprintf(Current->eventText, sizeof Current->eventText, "%s", text);
  // Stored before the beat, so whoever sees the new beat finds this event's number.
  Current->event.store(event);
  Current->heartbeat.fetch_add(1);
}

void NoteStormBeat() {
  if (Current) Current->heartbeat.fetch_add(1);
}

void NoteStormFailure(const char* text) {
  // exchange returns the old value, so only the first call gets past.
  if (!Current || Current->failed.exchange(true)) return;
  Current->failedEvent = Current->event.load();
  std::snprintf(Current->failure, sizeof Current->failure, "%s", text);
}
