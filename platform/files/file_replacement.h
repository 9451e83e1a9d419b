// Replacing a disk file whole. The new bytes go to a temporary file beside it, created afresh
// (never through a link), are flushed to the disk and renamed over the name, and then the
// folder is flushed: a process ended at any moment leaves the old file or the new one, never a
// part of either. A symbolic link in the name's place is replaced itself, never written
// through.
#pragma once

#include <cstdio>
#include <string>

// One replacement under way. Destroying it before the commit abandons it.
struct FileReplacement {
  std::string name;       // the file that is replaced
  std::string temporary;  // the temporary file beside it; empty when there is none
  std::FILE* stream = nullptr;  // writes into the temporary file

  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();
};

enum class ReplaceResult {
  replaced,    // the name holds the new bytes
  notReplaced, // the name could not be replaced; it is as it was
  notWritten,  // the bytes could not all reach the disk; the name is as it was
};

// What a symbolic link to a pipe, terminal, device or socket in the name's place becomes:
// replaced like any other link, or refused, for a name a person gave on purpose that names a
// stream rather than a file (/dev/stdout), and whose link is not the program's to replace.
// Refused too is a link into /proc or /dev, whatever it leads to now.
enum class StreamLink { replace, refuse };

// Starts replacing name: opens a new temporary file in the same folder for binary writing.
// False (errno says why, nothing is left behind) when that file cannot be made, or when the
// name's place holds what is never replaced: a directory, a pipe, a device, a socket, a
// regular file the process may not write (as a plain open for writing would refuse it), or
// with StreamLink::refuse a link to a stream. The new file gets the permissions of the regular
// file it replaces, and its owner and group where the process may give them; without one,
// those of a new file.
[[nodiscard]] bool BeginFileReplacement(const std::string& name, FileReplacement* replacement,
                                        StreamLink streamLink = StreamLink::replace);

// Flushes the written bytes to the disk and renames the temporary file over the name. Any
// failure removes the temporary file and keeps the old one. Ends the replacement.
[[nodiscard]] ReplaceResult CommitFileReplacement(FileReplacement* replacement);

// Closes and removes the temporary file; the name is as it was. Ends the replacement.
void AbandonFileReplacement(FileReplacement* replacement);
