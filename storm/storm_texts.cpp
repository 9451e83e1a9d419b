/*
 * Makes the texts typed into the dialog's fields. StormFieldText picks one of four sources by
 * weight: generated numbers, a fixed list of odd texts, very long texts and raw bytes. All choices
 * come from the StormRandom passed in, so the same random sequence gives the same texts.
 */
#include "storm/storm_texts.h"

#include <cstdio>

namespace {

// Several entries sit on either side of a limit: 0.0005 and 0.001, 255 and 255.01, and, read as
// hexadecimal, ffffff and 1000000.
constexpr const char* Odd[] = {
    "",
    " ",
    "-",
    "+",
    "0x",
    ".",
    "e5",
    "abc",
    "nan",
    "-nan",
    "inf",
    "-inf",
    "x1",
    "--5",
    "1e99",
    "-1e99",
    "1e-99",
    "0",
    "-0",
    "0.0005",
    "0.001",
    "255",
    "255.01",
    "ffffff",
    "1000000",
    "0x1f",
    " 7.25kg",
    "  10",
    "-1",
    "ffffffff",
    "100000000",
    "FfFfFf",
    "deadbeef",
    "0x0",
    "1,5",
    "\t3",
    "\xd0\xaf\xd1\x80\xd0\xba",  // Cyrillic
    "%s%s%n",
    "\xff\xfe",
};

std::string RandomNumber(StormRandom& random) {
  char text[64];
  switch (random.between(0, 4)) {
    case 0:
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(random.between(-1000, 1000)));
      break;
    case 1:
      // Gives -100.000 to 300.000, which covers both ends of the brightness range and some way
      // beyond.
      std::snprintf(text, sizeof text, "%.3f", random.between(-100000, 300000) / 1000.0);
      break;
    case 2:
      // Reaches twice the largest colour, so about half of these are too large for one.
      std::snprintf(text, sizeof text, "%llx",
                    static_cast<unsigned long long>(random.between(0, 0x1FFFFFF)));
      break;
    case 3:
      std::snprintf(text, sizeof text, "-%llx",
                    static_cast<unsigned long long>(random.between(0, 0xFFFF)));
      break;
    default:
      std::snprintf(text, sizeof text, "%g", random.between(-1000000, 1000000) / 7.0);
      break;
  }
  return text;
}

// Around and far beyond the 80 characters the dialog reads.
std::string LongText(StormRandom& random) {
  static constexpr const char* Alphabets[] = {"0123456789", "0123456789abcdef", "9", "f",
                                              "0123456789.-+eExX abcz"};
  const char* alphabet = Alphabets[random.between(0, 4)];
  const size_t letters = std::char_traits<char>::length(alphabet);
  const size_t lengths[] = {79, 80, 81, 82, 120, 1000};
  size_t length = lengths[random.between(0, 5)];
  // About one text in twenty gets a far greater length in place of the one just drawn.
  if (random.oneIn(20)) length = static_cast<size_t>(random.between(5000, 100000));
  std::string text;
  text.reserve(length);
  for (size_t i = 0; i < length; ++i) text += alphabet[random.between(0, letters - 1)];
  return text;
}

// Any bytes but the zero, which would end the text.
std::string RandomBytes(StormRandom& random) {
  std::string text(static_cast<size_t>(random.between(1, 40)), ' ');
  for (char& c : text) c = static_cast<char>(random.between(1, 255));
  return text;
}

}  // namespace

std::string StormFieldText(StormRandom& random) {
  // Out of 12 draws, about 5 are numbers, 4 odd texts, 2 long ones and 1 raw bytes.
  switch (random.weighted({5, 4, 2, 1})) {
    case 0:
      return RandomNumber(random);
    case 1:
      return Odd[random.between(0, std::size(Odd) - 1)];
    case 2:
      return LongText(random);
    default:
      return RandomBytes(random);
  }
}
