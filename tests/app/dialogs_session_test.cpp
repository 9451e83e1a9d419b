// The lighting dialog and its reading of what the person types.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/drawing_thread.h"
#include "geom/light.h"
#include "platform/win/win.h"
#include "shell/redraw_requests.h"
#include "tests/app/session_fixture.h"

namespace {

// One use of the dialog: the two texts to type, then the brightness and colour expected in the
// settings afterwards. UseDialog reads only the texts; the caller compares the stored values.
struct Typed {
  std::string brightness;
  std::string colour;
  float storedBrightness;
  uint32_t storedColour;
};

// Opens the dialog from the menu, types both fields and presses the button. The dialog's
// own first texts come back in initial when asked for.
void UseDialog(Session& session, const Typed& typed, ULONG button,
               std::vector<std::string>* initial = nullptr) {
  // A failed ASSERT here returns from this helper only, so the calling test goes on to its own
  // checks.
  ASSERT_TRUE(session.host().chooseMenuItem(session.frame(), 340));
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    dialog = session.host().findWindow(HostWindowKind::dialog, 201);
    return dialog != nullptr;
  }));
  // Read before typing, while the fields still hold what the dialog itself put there.
  if (initial) {
    for (ULONG id : {100u, 101u}) {
      char text[96] = {};
      WinQueryDlgItemText(dialog, id, sizeof text, text);
      initial->push_back(text);
    }
  }
  ASSERT_TRUE(session.host().typeText(dialog, 100, typed.brightness));
  ASSERT_TRUE(session.host().typeText(dialog, 101, typed.colour));
  ASSERT_TRUE(session.host().pressButton(dialog, button));
  // The dialog must be gone and the window thread caught up before the caller reads the settings
  // or opens the next dialog.
  ASSERT_TRUE(WaitFor([&] { return !WinIsWindow(nullptr, dialog); }));
  session.syncWindowThread();
}

TEST(DialogsSession, LightingDialogShowsTheSettingsAndStoresClampedValues) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    std::vector<std::string> initial;
    // The first empty brightness gives the dialog's starting value, 10.
    UseDialog(session, {"", "ffffff", 10.0f, 0xFFFFFF}, 1, &initial);
    EXPECT_EQ(initial, (std::vector<std::string>{"1.000", "807060"}));
    EXPECT_EQ(LoadLampBrightness(), 10.0f);
    EXPECT_EQ(LoadBackgroundColour(), 0xFFFFFFu);

    // The rows share one session and their order matters: the row with two empty fields expects
    // 2.5 and 0xABC from the row above it. Brightness ends between 0.001 and 255, so -5 gives
    // 0.001 and 1000 gives 255. A colour of zero or below becomes 1, and one above FFFFFF, such as
    // 1000000, becomes 0x101010.
    const Typed cases[] = {
        {"0", "0", 0.001f, 1},
        {"-5", "1000000", 0.001f, 0x101010},
        {"1000", "-7", 255.0f, 1},
        {"2.5", "abc", 2.5f, 0xABC},
        {"", "", 2.5f, 0xABC},  // empty fields keep the last values read
        {"nan", "123456789", 0.001f, 0x101010},
        {" 7.25kg", "0x1f", 7.25f, 0x1F},
        {"7,5", "0x1f", 7.5f, 0x1F},  // a decimal comma reads as the point
        {std::string(120, '9'), std::string(90, 'f'), 255.0f, 0x101010},
    };
    for (const Typed& typed : cases) {
      SCOPED_TRACE("typed \"" + typed.brightness + "\" and \"" + typed.colour + "\"");
      UseDialog(session, typed, 1);
      EXPECT_EQ(LoadLampBrightness(), typed.storedBrightness);
      EXPECT_EQ(LoadBackgroundColour(), typed.storedColour);
    }
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

TEST(DialogsSession, CancelStoresNothingButStillRedraws) {
  InChildProcess(TestDirectory(), [] {
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    // Taken before the dialog opens, so a redraw that finishes before the wait below still counts.
    const uint64_t passes = ReadDrawingRecord().passes;
    // Button 2 cancels. The two zeros are never compared; the checks expect the starting values
    // instead.
    UseDialog(session, {"3", "123", 0, 0}, 2);
    EXPECT_EQ(LoadLampBrightness(), 1.0f);
    EXPECT_EQ(LoadBackgroundColour(), 0x807060u);
    ASSERT_TRUE(session.waitForPassesAbove(passes));
    // All three low bits must be set; higher flags are ignored.
    EXPECT_EQ(ReadDrawingRecord().lastPassFlags & 0x07u, 0x07u);
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

// The value counts only when scans is true.
struct ScanCase {
  const char* text;
  bool scans;
  int32_t value;
};

// Eight digits fill 32 bits, so ffffffff reads as -1; 100000000 no longer fits and stops at
// INT32_MAX.
TEST(LightingDialogScan, ColourTextsReadAsHexadecimalWithDefinedLimits) {
  const ScanCase cases[] = {
      {"ff", true, 0xFF},           {"  10", true, 0x10},     {"0x10", true, 0x10},
      {"0x", true, 0},              {"-1", true, -1},         {"+a", true, 10},
      {"ffffffff", true, -1},       {"100000000", true, INT32_MAX},
      {"-100000000", true, INT32_MIN}, {"g", false, 0},      {"", false, 0},
      {"-", false, 0},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<int32_t> scanned = ScanColour(c.text);
    // Fatal, so an empty result is never dereferenced below.
    ASSERT_EQ(scanned.has_value(), c.scans);
    if (c.scans) {
      EXPECT_EQ(*scanned, c.value);
    }
  }
}

TEST(LightingDialogScan, BrightnessTextsReadAsFloats) {
  EXPECT_EQ(ScanBrightness("2.5"), 2.5f);
  // Scanning stops at the x, and -300 comes back unclamped: the limits apply only later, when the
  // dialog stores.
  EXPECT_EQ(ScanBrightness("  -3e2x"), -300.0f);
  // Too large for a float, yet it still scans, as infinity.
  EXPECT_TRUE(std::isinf(*ScanBrightness("1e99")));
  EXPECT_FALSE(ScanBrightness("x1").has_value());
  EXPECT_FALSE(ScanBrightness("").has_value());
}

// Only the first comma is the point: 3,5,7 stops at the second and gives 3.5.
TEST(LightingDialogScan, BrightnessTakesACommaForTheDecimalPoint) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"7,5", 7.5f}, {"2,5", 2.5f}, {" -0,25", -0.25f}, {"1,5e1", 15.0f}, {"3,5,7", 3.5f},
      {"7.5", 7.5f}, {",5", 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScanBrightness(c.text), c.value);
  }
  // A comma without any digit is no number.
  EXPECT_FALSE(ScanBrightness(",").has_value());
}

}  // namespace
