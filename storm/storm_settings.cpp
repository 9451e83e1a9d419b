/*
 * Prepares the configuration file for a storm and judges what the program made of it.
 * WriteStartConfiguration draws a record, may damage it, and leaves a good, absent or unusable
 * file; it returns the settings the program must then hold. That result goes to CheckStartSettings
 * once the program is up and to CheckSavedConfiguration once it has ended, and both compare
 * against the model in the StormContext. The file name is relative, so the three must run in the
 * same current directory.
 */
#include "storm/storm_settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/win/win.h"

namespace {

// Exclusive upper bound for a stored x: TakesPlacement accepts 1 to 1999. RandomRecord draws its
// ordinary x from the same constant, so the two must change together.
constexpr LONG PlacementLimit = 2000;

// Picks one of the steps of 1/2^20 between low and high. The counts up to 2^20 fit a float
// exactly; from -50 to 50, a draw of 524288 gives -50 + 100 * 0.5 = 0.
float Between(StormRandom& random, float low, float high) {
  return low + (high - low) * static_cast<float>(random.between(0, 1 << 20)) / (1 << 20);
}

// Starts from DefaultConfig so that the version stays one the program accepts, then draws the
// other fields. The order of the draws is part of what a seed means: moving one changes every
// later value of a replay.
ConfigRecord RandomRecord(StormRandom& random) {
  ConfigRecord record = DefaultConfig;
  // Any 32-bit value will do, because CheckSavedConfiguration expects this field back unchanged.
  record.reserved = static_cast<int32_t>(random.between(INT32_MIN, INT32_MAX));
  record.optionFlag = static_cast<int32_t>(random.between(-2, 2));
  record.backgroundColour = static_cast<uint32_t>(random.between(1, 0xFFFFFF));
  record.lampBrightness = random.oneIn(4) ? 1.0f : Between(random, 0.001f, 255.0f);
  for (float& component : record.lightDirection) component = Between(random, -50.0f, 50.0f);
  // Replaces the z drawn in the loop by one of at least 1. The vector then has a length of at
  // least 1, and CheckStartSettings can divide by it.
  record.lightDirection[2] = Between(random, 1.0f, 50.0f);
  // Mostly a placement the start takes; sometimes one whose x makes it keep its own.
  const LONG xs[] = {0, -5, PlacementLimit, 2500};
  // The four special values, 0, -5, 2000 and 2500, all fail the x test in TakesPlacement.
  record.frameX = random.oneIn(5) ? xs[random.between(0, 3)]
                                  : static_cast<int32_t>(random.between(1, PlacementLimit - 1));
  // Reaches below and above the screen, so that a frame with a good x can still be out of sight
  // and be refused.
  record.frameY = static_cast<int32_t>(random.between(-300, 1500));
  record.frameWidth =
      static_cast<int32_t>(random.oneIn(10) ? random.between(0, 40) : random.between(40, 1800));
  record.frameHeight =
      static_cast<int32_t>(random.oneIn(10) ? random.between(0, 40) : random.between(40, 1400));
  return record;
}

// Now and then what only a damaged file holds: a brightness or colour the dialog never
// sets, a size no window can have.
void DamageRecord(StormRandom& random, ConfigRecord* record) {
  // Leaves the record as it is about three times in four; otherwise exactly one field is damaged.
  if (!random.oneIn(4)) return;
  const float brightnesses[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), -1.0f, 0.0f, 1000.0f};
  // Zero and 0xFFFFFFFF, which is -1 when read as signed, become 1 in BringIntoDialogRange;
  // 0x01000000 is one above the largest colour and becomes 0x101010.
  const uint32_t colours[] = {0, 0x01000000, 0xFFFFFFFF};
  // LargestWindowSide + 1 is the nearest size that TakesPlacement refuses.
  const int32_t sides[] = {0, -500, 100000, INT32_MAX, LargestWindowSide + 1};
  switch (random.between(0, 2)) {
    case 0:
      record->lampBrightness = brightnesses[random.between(0, 4)];
      break;
    case 1:
      record->backgroundColour = colours[random.between(0, 2)];
      break;
    default:
      (random.oneIn(2) ? record->frameWidth : record->frameHeight) = sides[random.between(0, 4)];
      break;
  }
}

// The start brings the brightness and the colour into the lighting dialog's range.
void BringIntoDialogRange(ConfigRecord* record) {
  // Written as a negated comparison to catch NaN as well: NaN > 0.001 is false, so NaN becomes
  // 0.001. A plain "less than" test would let it through. Infinity is brought down to 255 by the
  // next line.
  if (!(record->lampBrightness > 0.001f)) record->lampBrightness = 0.001f;
  if (record->lampBrightness > 255.0f) record->lampBrightness = 255.0f;
  // The range test is a signed one, so colours with the top bit set count as negative and end up
  // as 1, not as 0x101010.
  const int32_t colour = static_cast<int32_t>(record->backgroundColour);
  record->backgroundColour = colour <= 1 ? 1u : colour > 0xFFFFFF ? 0x101010u : record->backgroundColour;
}

// The start takes a placement whose x is above 0 and below the limit, whose size a window
// can have, and which shows some of itself on the screen.
bool TakesPlacement(const ConfigRecord& r, SIZEL screen) {
  // Widened to 64 bits so that the sums below cannot overflow. The frame's y is its bottom edge: y
  // -300 with height 200 ends at -100 and is refused, while height 400 ends at 100 and is taken.
  const int64_t left = r.frameX, bottom = r.frameY, width = r.frameWidth, height = r.frameHeight;
  return left > 0 && left < PlacementLimit && width > 0 && width <= LargestWindowSide &&
         height > 0 && height <= LargestWindowSide && left < screen.cx && left + width > 0 &&
         bottom < screen.cy && bottom + height > 0;
}

// Truncates first, so nothing of an earlier file remains behind a shorter one.
bool WriteBytes(const void* bytes, size_t size) {
  std::ofstream file(StormConfigurationFile, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(file);
}

std::string PlacementText(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  // Four 32-bit numbers of at most 11 characters and 13 fixed characters make 57, which fits with
  // the closing zero.
  char text[96];
  std::snprintf(text, sizeof text, "(%d, %d) size %d x %d", x, y, cx, cy);
  return text;
}

}  // namespace

StormStartSettings WriteStartConfiguration(StormRandom& random) {
  StormStartSettings start;
  start.record = RandomRecord(random);
  DamageRecord(random, &start.record);
  // The weights add up to 11, so a whole record is written in about 6 of 11 storms. Only that case
  // can set loaded; the others leave it false and so lead to the defaults below.
  switch (random.weighted({6, 2, 1, 1, 1})) {
    case 0:
      start.loaded = WriteBytes(&start.record, sizeof start.record);
      break;
    case 1:
      std::remove(StormConfigurationFile);
      break;
    case 2: {
      // One byte short or long: ignored whole.
      std::vector<char> bytes(sizeof start.record + (random.oneIn(2) ? 1 : -1), '\0');
      // The smaller size bounds the copy: the short file gets 51 bytes of the record, the long one
      // all 52 and a zero after them.
      std::memcpy(bytes.data(), &start.record, std::min(bytes.size(), sizeof start.record));
      WriteBytes(bytes.data(), bytes.size());
      break;
    }
    case 3: {
      ConfigRecord other = start.record;
      // The size is right and only the version differs, so the program has to look at the version
      // to ignore this file. The literal spells out its padding zeros to fill the whole field.
      std::memcpy(other.version, "1.00.4\0\0", sizeof other.version);
      WriteBytes(&other, sizeof other);
      break;
    }
    default:
      WriteBytes("", 0);
      break;
  }
  // Must come before the range step, so that the defaults pass through the same limits as a loaded
  // record.
  if (!start.loaded) start.record = DefaultConfig;
  BringIntoDialogRange(&start.record);
  return start;
}

bool CheckStartSettings(StormContext& context, const StormStartSettings& start) {
  const ConfigRecord& r = start.record;
  const StormModel& model = context.model;
  // Summed and divided in double and narrowed to float at the end. The comparison below is exact,
  // so a change in the precision used here could make it fail.
  const double length = std::sqrt(double{r.lightDirection[0]} * r.lightDirection[0] +
                                  double{r.lightDirection[1]} * r.lightDirection[1] +
                                  double{r.lightDirection[2]} * r.lightDirection[2]);
  if (model.brightness != r.lampBrightness || model.colour != r.backgroundColour ||
      model.light.x != static_cast<float>(r.lightDirection[0] / length) ||
      model.light.y != static_cast<float>(r.lightDirection[1] / length) ||
      model.light.z != static_cast<float>(r.lightDirection[2] / length)) {
    return context.fail(start.loaded ? "the start did not take the settings of the file"
                                     : "the start did not keep the built-in settings");
  }
  // When no record was loaded or its placement is refused, the frame's position is not judged at
  // all.
  if (!start.loaded || !TakesPlacement(r, model.screen)) return true;
  const RECTL& frame = context.model.frame;
  // TakesPlacement has already bounded x, y and both sizes, which keeps these sums within range.
  const RECTL stored{r.frameX, r.frameY, r.frameX + r.frameWidth, r.frameY + r.frameHeight};
  if (frame.xLeft == stored.xLeft && frame.yBottom == stored.yBottom &&
      frame.xRight == stored.xRight && frame.yTop == stored.yTop) {
    return true;
  }
  return context.fail("the start placed the frame at " +
                      PlacementText(frame.xLeft, frame.yBottom, frame.xRight - frame.xLeft,
                                    frame.yTop - frame.yBottom) +
                      " instead of the stored " +
                      PlacementText(r.frameX, r.frameY, r.frameWidth, r.frameHeight));
}

bool CheckSavedConfiguration(StormContext& context, const StormStartSettings& start) {
  std::ifstream file(StormConfigurationFile, std::ios::binary);
  // Stream buffer iterators read raw bytes without skipping white space. A file that is not there
  // gives an empty vector and is reported as 0 bytes.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  if (bytes.size() != sizeof(ConfigRecord)) {
    return context.fail("the saved configuration has " + std::to_string(bytes.size()) +
                        " bytes instead of 52");
  }
  ConfigRecord saved;
  std::memcpy(&saved, bytes.data(), sizeof saved);
  const StormModel& model = context.model;
  // The version, reserved and optionFlag stay as they were at the start; the fields the program
  // may have changed are then taken from the model.
  ConfigRecord expected = start.record;
  expected.backgroundColour = model.colour;
  expected.lampBrightness = model.brightness;
  expected.lightDirection[0] = model.light.x;
  expected.lightDirection[1] = model.light.y;
  expected.lightDirection[2] = model.light.z;
  expected.frameX = model.frame.xLeft;
  expected.frameY = model.frame.yBottom;
  expected.frameWidth = model.frame.xRight - model.frame.xLeft;
  expected.frameHeight = model.frame.yTop - model.frame.yBottom;
  // Comparing bytes is enough because the fields fill the record without gaps: 8 for the version,
  // 16 for the next four fields, 12 for the light and 16 for the placement make 52. It is stricter
  // than comparing numbers, since 0.0 and -0.0 differ.
  if (std::memcmp(&saved, &expected, sizeof saved) == 0) return true;
  char text[512];
  // The precision in %.8s stops after the version's eight bytes, which need not end in a zero.
  std::snprintf(
      text, sizeof text,
      "the saved configuration holds version \"%.8s\", %d, %d, colour %x, brightness %g, "
      "light (%g, %g, %g), placement %s; expected colour %x, brightness %g, light "
      "(%g, %g, %g), placement %s",
      saved.version, saved.reserved, saved.optionFlag, saved.backgroundColour,
      static_cast<double>(saved.lampBrightness), static_cast<double>(saved.lightDirection[0]),
      static_cast<double>(saved.lightDirection[1]), static_cast<double>(saved.lightDirection[2]),
      PlacementText(saved.frameX, saved.frameY, saved.frameWidth, saved.frameHeight).c_str(),
      expected.backgroundColour, static_cast<double>(expected.lampBrightness),
      static_cast<double>(expected.lightDirection[0]),
      static_cast<double>(expected.lightDirection[1]),
      static_cast<double>(expected.lightDirection[2]),
      PlacementText(expected.frameX, expected.frameY, expected.frameWidth, expected.frameHeight)
          .c_str());
  return context.fail(text);
}
