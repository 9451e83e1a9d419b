// The storm's events: a seed replays exactly, and over a run the person does everything the
// storm is meant to do.
#include "storm/storm_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/win/win_types.h"
#include "storm/storm_options.h"

namespace {

// Builds the state of the program that events are chosen from. The popup menu counts as open only
// when no modal box is up. The frame measures 624 by 474, which leaves room for the picture of 600
// by 400.
StormModel ModelIn(StormModal modal) {
  StormModel model;
  model.modal = modal;
  model.popupOpen = modal == StormModal::none;
  model.renderWidth = 600;
  model.renderHeight = 400;
  model.renderOrigin = POINTL{10, 40};
  model.screen = SIZEL{1280, 1024};
  model.frame = RECTL{6, 6, 630, 480};
  model.normalFrame = model.frame;
  return model;
}

// Turns the events into text so that whole sequences can be compared. The model does not change
// between events, so the seed is the only source of variety.
std::vector<std::string> Events(uint64_t seed, const StormModel& model, int count) {
  StormRandom random(seed);
  std::vector<std::string> events;
  for (int i = 0; i < count; ++i)
    events.push_back(DescribeStormEvent(NextStormEvent(random, model)));
  return events;
}

TEST(StormGenerator, ASeedReplaysTheSameEventsAndAnotherSeedOthers) {
  const StormModel model = ModelIn(StormModal::none);
  // Each call starts a new StormRandom, so equality shows that nothing is carried over from one
  // run to the next.
  EXPECT_EQ(Events(7, model, 500), Events(7, model, 500));
  EXPECT_NE(Events(7, model, 500), Events(8, model, 500));
}

TEST(StormGenerator, EveryActionAndTheTextsThatMakeReadersFailOccur) {
  std::set<StormAction> actions;
  std::set<ULONG> menuItems, keys;
  bool empty = false, beyondEighty = false, hexadecimal = false, negative = false;
  bool huge = false, tiny = false, minimised = false, maximised = false;
  // The fixed seed makes every run the same: an event that is missing points to a changed
  // generator and not to bad luck. The sequence runs on through all four modal states.
  StormRandom random(1);
  for (StormModal modal : {StormModal::none, StormModal::lightingDialog, StormModal::productDialog,
                           StormModal::question}) {
    StormModel model = ModelIn(modal);
    for (int i = 0; i < 20000; ++i) {
      // Offers both button states equally, since which events can come may depend on it.
      model.button1Down = i % 2 == 0;
      const StormEvent e = NextStormEvent(random, model);
      actions.insert(e.action);
      if (e.action == StormAction::menuCommand) menuItems.insert(e.id);
      if (e.action == StormAction::key) keys.insert(e.id);
      if (e.action == StormAction::typeText) {
        empty |= e.text.empty();
        beyondEighty |= e.text.size() > 80;
        // One letter from a to f is enough, in either case.
        hexadecimal |= e.text.find_first_of("abcdefABCDEF") != std::string::npos;
        negative |= !e.text.empty() && e.text[0] == '-';
      }
      if (e.action == StormAction::placeFrame) {
        // Both sides must be at the limit in the same event; the top has the larger y, hence top
        // minus bottom.
        huge |= e.rect.xRight - e.rect.xLeft == LargestFrameSide &&
                e.rect.yTop - e.rect.yBottom == LargestFrameSide;
        tiny |= e.rect.xRight == e.rect.xLeft && e.rect.yTop == e.rect.yBottom;
        minimised |= e.placement == HostPlacement::minimized;
        maximised |= e.placement == HostPlacement::maximized;
      }
    }
  }
  // Works as a count only while still is the last action and the values run from 0 without gaps,
  // so a new action belongs before it.
  EXPECT_EQ(actions.size(), static_cast<size_t>(StormAction::still) + 1) << "an action never came";
  // The number of different commands the generator can choose; it changes with the menu.
  EXPECT_EQ(menuItems.size(), 24u) << "a menu item never came";
  EXPECT_EQ(keys, (std::set<ULONG>{VK_F1, VK_F3, VK_ENTER, VK_ESC, VK_CONTEXTMENU}));
  EXPECT_TRUE(empty && beyondEighty && hexadecimal && negative);
  EXPECT_TRUE(huge && tiny && minimised && maximised);
}

TEST(StormOptions, SeedAndEventsAreWholeNumbersWithinTheirRange) {
  StormOptions options;
  std::string error;
  // The seed is the largest value of 64 bits, 2 to the power 64 less 1, and 0 events is allowed.
  const char* good[] = {"--seed", "18446744073709551615", "--events", "0", "--trace"};
  ASSERT_TRUE(ParseStormOptions(5, good, &options, &error)) << error;
  EXPECT_EQ(options.seed, UINT64_MAX);
  EXPECT_EQ(options.events, 0);
  EXPECT_TRUE(options.trace);
  // The fourth text is one above the largest seed. The last has 20 digits, as many as the largest
  // seed, so counting digits would not be enough to refuse it.
  for (const char* bad : {"-1", "", "1e3", "18446744073709551616", "99999999999999999999"}) {
    const char* argv[] = {"--seed", bad};
    EXPECT_FALSE(ParseStormOptions(2, argv, &options, &error)) << bad;
  }
  const char* tooMany[] = {"--events", "1000000001"};
  EXPECT_FALSE(ParseStormOptions(2, tooMany, &options, &error));
  // The option is the last argument, so the parser must notice the missing value and not read past
  // the count of 1.
  const char* missing[] = {"--events"};
  EXPECT_FALSE(ParseStormOptions(1, missing, &options, &error));
}

}  // namespace
