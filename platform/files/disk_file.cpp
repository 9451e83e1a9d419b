#include "platform/files/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The open(2) access flags of an fopen mode; -1 for a mode fopen would refuse.
int AccessFlags(const char* mode) {
  const bool both = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      return both ? O_RDWR : O_RDONLY;
    case 'w':
      return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
      return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
      return -1;
  }
}

}  // namespace

FILE* OpenDiskFile(const char* name, const char* mode, bool regularOnly) {
  const int access = name != nullptr && mode != nullptr ? AccessFlags(mode) : -1;
  if (access == -1) {
    errno = EINVAL;
    return nullptr;
  }
  const int descriptor = open(name, access | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  // Only the open must not wait: the transfers block again as for any stream.
  struct stat status;
  const int statusFlags = fcntl(descriptor, F_GETFL);
  bool usable = fstat(descriptor, &status) == 0 && statusFlags != -1 &&
                fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) == 0;
  if (usable && regularOnly && !S_ISREG(status.st_mode)) {
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    usable = false;
  }
  FILE* file = usable ? fdopen(descriptor, mode) : nullptr;
  if (file == nullptr) {
    const int reason = errno;
    close(descriptor);
    errno = reason;
  }
  return file;
}
