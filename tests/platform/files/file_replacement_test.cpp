/*
 * Checks that a file is replaced as a whole or not at all. BeginFileReplacement opens a stream on
 * a temporary file beside the old one, CommitFileReplacement puts it in the name's place, and
 * abandoning the replacement or letting it go out of scope removes it. The fixture's folder holds
 * just the file being replaced, so a listing of it shows at once whether a temporary was left. The
 * cases vary what stands at the name, what goes wrong on the way, and the owner and permissions
 * carried over.
 */
#include "platform/files/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "tests/platform/files/file_size_limit.h"
#include "tests/platform/files/named_pipe.h"

namespace {

namespace fs = std::filesystem;

// Follows links, and gives an empty string for a file that cannot be opened as well as for an
// empty one.
std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes in place and through links, unlike a replacement; it only prepares the cases.
void Put(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A set, because a directory is listed in no particular order.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Writes text through a whole replacement of name.
ReplaceResult Replace(const std::string& name, const std::string& text) {
  FileReplacement replacement;
  // A refused start and a failed commit give the same result here; tests that need the reason call
  // BeginFileReplacement themselves and read errno.
  if (!BeginFileReplacement(name, &replacement)) return ReplaceResult::notReplaced;
  // The count written is not looked at, as the commit reports lost bytes with notWritten.
  std::fwrite(text.data(), 1, text.size(), replacement.stream);
  return CommitFileReplacement(&replacement);
}

class FileReplacementTest : public testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, since mkdtemp writes the name it chose over the Xs.
    char pattern[] = "/tmp/file_replacement_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    folder_ = root_ / "folder";
    fs::create_directory(folder_);
    name_ = (folder_ / "test.CFG").string();
  }
  // Removes links without following them, so the targets outside, such as /dev/null, are
  // untouched.
  void TearDown() override { fs::remove_all(root_); }

  // Holds folder_ and, next to it, whatever the links point to.
  fs::path root_;
  fs::path folder_;  // holds the file replaced and nothing else
  std::string name_;
};

TEST_F(FileReplacementTest, ReplacesAFileOrALinkAndNeverWritesThroughTheLink) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& name, const fs::path& outside)> prepare;
  };
  const Case cases[] = {
      {"nothing there", [](const fs::path&, const fs::path&) {}},
      {"a file", [](const fs::path& name, const fs::path&) { Put(name, "old settings"); }},
      {"a link to someone's file",
       [](const fs::path& name, const fs::path& outside) {
         Put(outside, "precious");
         fs::create_symlink(outside, name);
       }},
      {"a link to nothing",
       [](const fs::path& name, const fs::path& outside) { fs::create_symlink(outside, name); }},
      {"a link to a folder",
       [](const fs::path& name, const fs::path& outside) {
         fs::create_directory(outside);
         fs::create_symlink(outside, name);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path outside = root_ / "outside";
    // The cases share both paths, so what the one before left is cleared first; this removes a
    // dangling link as well.
    fs::remove_all(outside);
    fs::remove_all(name_);
    c.prepare(name_, outside);
    // False for the link to nothing: writing through that link would create the target, which the
    // check after the replacement would notice.
    const bool hadOutside = fs::exists(outside);
    const std::string before = hadOutside && fs::is_regular_file(outside) ? Contents(outside) : "";

    EXPECT_EQ(Replace(name_, "new settings"), ReplaceResult::replaced);
    // symlink_status looks at the name itself; a plain status would follow a surviving link and
    // accept its target.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name_))) << "the name is a file now";
    EXPECT_EQ(Contents(name_), "new settings");
    EXPECT_EQ(Names(folder_), std::set<std::string>{"test.CFG"}) << "a temporary file is left";
    EXPECT_EQ(fs::exists(outside), hadOutside);
    if (hadOutside && fs::is_regular_file(outside)) {
      EXPECT_EQ(Contents(outside), before);
    }
    if (hadOutside && fs::is_directory(outside)) {
      // The new file must take the link's place and not land inside the folder the link points to.
      EXPECT_TRUE(fs::is_empty(outside));
    }
  }
}

TEST_F(FileReplacementTest, NeverReplacesAFolderAPipeOrADevice) {
  NamedPipeFolder pipes;
  ASSERT_FALSE(pipes.pipe().empty());
  // A folder with something in it, so that the check below can tell that it was neither removed
  // nor emptied.
  fs::create_directory(name_);
  Put(fs::path(name_) / "inside", "kept");
  const std::string streamLink = (root_ / "stream").string();
  fs::create_symlink("/dev/null", streamLink);
  // Like /dev/stdout with the output sent to a file: a regular file, reached through /proc.
  const std::string processLink = (root_ / "output").string();
  Put(root_ / "regular", "someone's output");
  // Kept open until the checks are done, because the link through /proc/self/fd resolves only
  // while the descriptor exists.
  const int output = open((root_ / "regular").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(output, 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(output), processLink);
  // The folder, the pipe and the device are refused even where links may be replaced; the two
  // links are refused only because StreamLink::refuse asks for it.
  const struct {
    std::string name;
    StreamLink streamLink;
    int reason;
  } cases[] = {{name_, StreamLink::replace, EISDIR},
               {pipes.pipe(), StreamLink::replace, EINVAL},
               {"/dev/null", StreamLink::replace, EINVAL},
               {streamLink, StreamLink::refuse, EINVAL},
               {processLink, StreamLink::refuse, EINVAL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileReplacement replacement;
    errno = 0;
    EXPECT_FALSE(BeginFileReplacement(c.name, &replacement, c.streamLink));
    EXPECT_EQ(errno, c.reason);
    EXPECT_EQ(replacement.stream, nullptr);
  }
  EXPECT_EQ(Contents(fs::path(name_) / "inside"), "kept");
  EXPECT_EQ(Names(folder_), std::set<std::string>{"test.CFG"});
  EXPECT_EQ(Names(pipes.folder()), std::set<std::string>{"pipe"});
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(streamLink));
  EXPECT_TRUE(fs::is_symlink(processLink));
  EXPECT_EQ(Contents(root_ / "regular"), "someone's output");
  close(output);
  // Unless refused, a link to a stream is replaced like any other.
  EXPECT_EQ(Replace(streamLink, "settings"), ReplaceResult::replaced);
  EXPECT_EQ(Contents(streamLink), "settings");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  FileReplacement replacement;
  EXPECT_FALSE(BeginFileReplacement((folder_ / "no such folder" / "x").string(), &replacement));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(BeginFileReplacement("", &replacement));
  // A name ending in a slash can only mean a folder, so there is no file to replace.
  EXPECT_FALSE(BeginFileReplacement(folder_.string() + "/", &replacement));
}

TEST_F(FileReplacementTest, BytesThatCannotAllReachTheDiskLeaveTheOldFile) {
  // These 12 bytes fit within the limit of 16 set below, while the 4096 of the new text do not.
  Put(name_, "old settings");
  // Room for the old file, not for the new one.
  const int result = RunWithFileSizeLimit(16, [this] {
    // The helper hands back a plain int, so the result is converted on both sides of the
    // comparison.
    return static_cast<int>(Replace(name_, std::string(4096, 'n')));
  });
  EXPECT_EQ(result, static_cast<int>(ReplaceResult::notWritten));
  EXPECT_EQ(Contents(name_), "old settings");
  EXPECT_EQ(Names(folder_), std::set<std::string>{"test.CFG"});
}

TEST_F(FileReplacementTest, AnEndedOrFailedReplacementLeavesTheOldFileAndNoTemporary) {
  Put(name_, "old settings");
  {
    FileReplacement abandoned;
    ASSERT_TRUE(BeginFileReplacement(name_, &abandoned));
    std::fputs("half", abandoned.stream);
    // Ends the replacement and clears its stream; a commit after that is answered with notReplaced
    // and does nothing to the file.
    AbandonFileReplacement(&abandoned);
    EXPECT_EQ(abandoned.stream, nullptr);
    EXPECT_EQ(CommitFileReplacement(&abandoned), ReplaceResult::notReplaced) << "ended";
  }
  {
    // Neither committed nor abandoned: leaving the block has to remove the temporary, as the
    // listing after it confirms.
    FileReplacement forgotten;
    ASSERT_TRUE(BeginFileReplacement(name_, &forgotten));
    std::fputs("half", forgotten.stream);
    EXPECT_EQ(Names(folder_).size(), 2u) << "the temporary file sits beside the old one";
  }
  EXPECT_EQ(Contents(name_), "old settings");
  EXPECT_EQ(Names(folder_), std::set<std::string>{"test.CFG"});

  // Something that cannot be renamed over comes into the name's place during the write.
  fs::remove(name_);
  // The name is free when the replacement begins, so only the commit can meet the folder; it must
  // then fail, leave the folder alone and still remove its temporary.
  FileReplacement late;
  ASSERT_TRUE(BeginFileReplacement(name_, &late));
  std::fputs("new", late.stream);
  fs::create_directory(name_);
  Put(fs::path(name_) / "inside", "kept");
  EXPECT_EQ(CommitFileReplacement(&late), ReplaceResult::notReplaced);
  EXPECT_EQ(Contents(fs::path(name_) / "inside"), "kept");
  EXPECT_EQ(Names(folder_), std::set<std::string>{"test.CFG"});
}

TEST_F(FileReplacementTest, KeepsThePermissionsOfTheFileItReplaces) {
  Put(name_, "old");
  // This is 0640, which a plain create under a mask of 022 would not give, so the mode must come
  // from the old file.
  fs::permissions(name_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(Replace(name_, "new"), ReplaceResult::replaced);
  EXPECT_EQ(fs::status(name_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A new file gets what a plain create gives it.
  fs::remove(name_);
  // The mask belongs to the whole process: it is fixed at 022 so that 0666 becomes 0644 wherever
  // the test runs, and then put back.
  const mode_t mask = umask(022);
  ASSERT_EQ(Replace(name_, "new"), ReplaceResult::replaced);
  umask(mask);
  EXPECT_EQ(static_cast<int>(fs::status(name_).permissions() & fs::perms::all), 0644);
}

TEST_F(FileReplacementTest, KeepsTheOwnerOfTheFileItReplacesWhereItMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  Put(name_, "old");
  // An id other than root's 0: a file newly made by this process and not handed over would show up
  // as root's.
  ASSERT_EQ(chown(name_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(Replace(name_, "new"), ReplaceResult::replaced);
  struct stat status;
  ASSERT_EQ(stat(name_.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
}

TEST_F(FileReplacementTest, AFileThatMayNotBeWrittenStaysAsItIs) {
  Put(name_, "read only");
  fs::permissions(name_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Anyone may reach the folder and write in it: only the file itself refuses.
  fs::permissions(root_, fs::perms::others_exec, fs::perm_options::add);
  // Write permission on the folder is enough for a rename over a read-only file, so the refusal
  // has to come from a check of the file's own permissions.
  fs::permissions(folder_, fs::perms::all);
  // Rights given up cannot be regained, hence the child. It returns 0 for the expected EACCES, 1
  // if the replacement began, 2 for another errno and 100 if the rights could not be dropped. The
  // group goes first, because after setuid the process may no longer change it.
  const int result = RunInChild([this] {
    // Root may write any file: the child gives up its rights first.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
    FileReplacement replacement;
    if (BeginFileReplacement(name_, &replacement)) return 1;
    return errno == EACCES ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Contents(name_), "read only");
  EXPECT_EQ(Names(folder_), std::set<std::string>{"test.CFG"});
}

}  // namespace
