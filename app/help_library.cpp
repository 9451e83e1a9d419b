/*
 * Looks for the help library in the working directory, then in the program's own folder, then in
 * the share folder next to that one; the first regular file wins.
 */
#include "app/help_library.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The folder of the running program's file, with a trailing slash; empty when unknown.
std::string ProgramFolder(const char* programPath) {
  char own[PATH_MAX];
  // readlink writes no terminating zero, so the returned length bounds the string; when it fails,
  // programPath stands in.
  const ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  std::string path = length > 0 ? std::string(own, static_cast<size_t>(length))
                                : std::string(programPath ? programPath : "");
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string FindHelpLibrary(const char* programPath) {
  if (IsRegularFile(HelpLibraryName)) return HelpLibraryName;
  const std::string folder = ProgramFolder(programPath);
  if (!folder.empty()) {
    for (const std::string& candidate :
         {folder + HelpLibraryName, folder + "../share/quorb/" + HelpLibraryName}) {
      if (IsRegularFile(candidate)) return candidate;
    }
  }
  // Found nowhere, the bare name is returned, so a result does not prove that the file exists.
  return HelpLibraryName;
}
