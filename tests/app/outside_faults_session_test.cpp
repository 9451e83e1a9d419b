// Faults from outside the program: a configuration that is no file or cannot take the
// settings, and help libraries that are empty, damaged or huge.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_windows.h"
#include "geom/light.h"
#include "platform/win/win.h"
#include "tests/app/session_fixture.h"

namespace {

namespace fs = std::filesystem;

enum class ConfigPlace { directory, nullDevice, fullDevice, namedPipe };

struct PlaceCase {
  ConfigPlace place;
  int exitCode;  // of the write at the end
};

void MakePlace(ConfigPlace place) {
  switch (place) {
    case ConfigPlace::directory:
      fs::create_directory("quorb.CFG");
      break;
    case ConfigPlace::nullDevice:
      fs::create_symlink("/dev/null", "quorb.CFG");
      break;
    case ConfigPlace::fullDevice:
      fs::create_symlink("/dev/full", "quorb.CFG");
      break;
    case ConfigPlace::namedPipe:
      ASSERT_EQ(mkfifo("quorb.CFG", 0600), 0);
      break;
  }
}

class ConfigurationThatIsNoFile : public testing::TestWithParam<PlaceCase> {};

// Nothing is read from such a place and nothing waits for it; the write at the end reports
// what became of the settings. A link is replaced by the settings file, never written
// through; a folder or a pipe stays as it is.
TEST_P(ConfigurationThatIsNoFile, IsIgnoredAtTheStartAndTheWriteTellsItsFate) {
  const PlaceCase c = GetParam();
  InChildProcess(TestDirectory(), [c] {
    MakePlace(c.place);
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    EXPECT_EQ(LoadBackgroundColour(), 0x00807060u);
    EXPECT_EQ(session.quitWithF3(), c.exitCode);
    const fs::file_status left = fs::symlink_status("quorb.CFG");
    if (c.exitCode == 0) {
      EXPECT_TRUE(fs::is_regular_file(left));
      EXPECT_EQ(fs::file_size("quorb.CFG"), 52u);
    } else {
      EXPECT_FALSE(fs::is_regular_file(left));
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null") && fs::is_character_file("/dev/full"));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Places, ConfigurationThatIsNoFile,
    testing::Values(PlaceCase{ConfigPlace::directory, 1}, PlaceCase{ConfigPlace::nullDevice, 0},
                    PlaceCase{ConfigPlace::fullDevice, 0}, PlaceCase{ConfigPlace::namedPipe, 1}));

enum class Library { empty, damaged, huge };

class HelpLibraryContents : public testing::TestWithParam<Library> {};

TEST_P(HelpLibraryContents, TheProgramRunsOnWithWhatCouldBeRead) {
  const Library library = GetParam();
  InChildProcess(TestDirectory(), [library] {
    {
      std::ofstream out("MARLOX.HLP", std::ios::binary);
      if (library == Library::damaged) {
        out << ".panel\n.panel x\n\xff\xfe\x00garbage\n.panel 10321 Kept panel\ntext\n.panel 99999999999999999999\n";
      } else if (library == Library::huge) {
        out << ".panel 10321 First\n";
        const std::string line(1023, 'x');
        for (int i = 0; i < 64 * 1024; ++i) out << line << '\n';  // 64 MiB
      }
    }
    Session session;
    ASSERT_TRUE(session.waitForFirstFrame());
    session.syncWindowThread();
    for (ULONG command = 10321; command <= 10324; ++command) {
      WinPostMsg(TheProgram.mainClient, WM_COMMAND, command, CMDSRC_OTHER);
    }
    session.syncWindowThread();
    session.tick();
    EXPECT_EQ(session.field(0), "10:00:00") << "the clock stopped";
    EXPECT_TRUE(session.host().messageBoxes().empty());
    EXPECT_EQ(session.quitWithF3(), 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Libraries, HelpLibraryContents,
                         testing::Values(Library::empty, Library::damaged, Library::huge));

}  // namespace
