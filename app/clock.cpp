#include "app/clock.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/clock_pose.h"
#include "geom/light.h"
#include "scene/model_display.h"
#include "shell/redraw_requests.h"
#include "shell/status_line.h"

namespace {

constexpr uint32_t HandsRequest = RF_REPAINT | RF_RENDER | RF_RESHADE | RF_FULL_DETAIL;
constexpr uint32_t LightRequest = RF_RENDER | RF_RESHADE | RF_KEEP_BUFFER;

LocalTimeSource TimeSource;

// The clock's memory between ticks; the saved time starts as all zeros, so the first tick
// counts as a change of minute unless the minute is 0.
std::tm SavedTime{};
int HandsPending = 1;
int SweepCounter = 0;
int SpinCounter = 0;

// The nine broken-down fields; the C library's extra members are not part of the time.
bool SameTime(const std::tm& a, const std::tm& b) {
  return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
         a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
         a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday && a.tm_isdst == b.tm_isdst;
}

void ShowDate(const std::tm& now) {
  char text[48];
  std::snprintf(text, sizeof text, "%02i/%02i/%02i", now.tm_mday, now.tm_mon + 1, now.tm_year);
  SetStatusText(nullptr, text, 1);
}

void SetHands(const std::tm& now) {
  SetClockHands(now.tm_hour, now.tm_min);
  RequestRedraw(HandsRequest);
}

// One step of the light's turn: a = (0.25 - counter / 30) pi.
void SweepLight(int counter) {
  const double a = (0.25 - counter / 30.0) * std::numbers::pi;
  const double x = 30.0 * std::cos(a);
  const double y = 40.0 * std::sin(a);
  const double length = std::sqrt(x * x + y * y + 10000.0);
  SetLightDirection(static_cast<float>(x / length), static_cast<float>(y / length),
                    static_cast<float>(100.0 / length));
  RequestRedraw(LightRequest);
}

}  // namespace

void SetLocalTimeSource(LocalTimeSource source) { TimeSource = std::move(source); }

std::tm ReadLocalTime() {
  if (TimeSource) return TimeSource();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void ClockTick() {
  const std::tm now = ReadLocalTime();
  char text[48];
  std::snprintf(text, sizeof text, "%02i:%02i:%02i", now.tm_hour, now.tm_min, now.tm_sec);
  SetStatusText(nullptr, text, 0);

  if (ModelSceneShown()) {
    // A model's scene holds none of the clock's objects: the hands, the spin and the sweep
    // rest, and the hands are set to the time once the clock is back.
    if (now.tm_min != SavedTime.tm_min) ShowDate(now);
    HandsPending = 1;
    SweepCounter = 0;
    SpinCounter = 0;
    SavedTime = now;
    return;
  }
  if (HandsPending) {
    SetHands(now);
    HandsPending = 0;
  }
  if (SameTime(now, SavedTime)) return;

  const bool minuteChanged = now.tm_min != SavedTime.tm_min;
  const bool sameSecond = now.tm_sec == SavedTime.tm_sec;
  if (minuteChanged) {
    SetHands(now);
    if (now.tm_min % 2 != 0) SpinCounter = 1;
    ShowDate(now);
  }

  if (minuteChanged && now.tm_min % 2 == 0) {
    // The sweep starts; its first change of the light comes one second later.
    SweepCounter = 1;
  } else if (SweepCounter != 0) {
    if (!sameSecond) {
      if (++SweepCounter == 60) SweepCounter = 0;
      SweepLight(SweepCounter);
    }
  } else if (SpinCounter != 0) {
    if (!sameSecond) {
      if (++SpinCounter == 60) SpinCounter = 0;
      if (now.tm_sec == 59) SpinCounter = 0;
      SpinTickRing(now.tm_sec);
      RequestRedraw(HandsRequest);
    }
  }
  SavedTime = now;
}
