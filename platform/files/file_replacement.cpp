#include "platform/files/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>

namespace {

constexpr int NameAttempts = 100;

// The folder part of name: "." for a bare name, "/" for one at the root.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return std::string(".");
  return name.substr(0, slash == 0 ? 1 : slash);
}

// A name for the temporary file beside name that no other replacement of this process, nor
// likely of another, is using.
std::string TemporaryName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%x-%x-%llx", static_cast<unsigned>(getpid()),
                counter.fetch_add(1), static_cast<unsigned long long>(now) & 0xFFFFFFull);
  // A hidden sibling: the folder part stays as it is, the last part gets a dot and the suffix.
  const size_t base = name.rfind('/') + 1;  // 0 for a bare name
  return name.substr(0, base) + "." + name.substr(base) + suffix;
}

// What the new file takes over from the regular file it replaces.
struct KeptStatus {
  bool kept = false;  // false: a new file's permissions and owner
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Whether what is in the name's place may be replaced, and what the new file then keeps.
bool MayReplace(const std::string& name, StreamLink streamLink, KeptStatus* kept) {
  struct stat status;
  if (lstat(name.c_str(), &status) != 0) return errno == ENOENT;
  if (S_ISLNK(status.st_mode)) {
    if (streamLink == StreamLink::replace) return true;
    // /dev/stdout names the process's output through /proc, whatever that output is now.
    char target[PATH_MAX];
    const ssize_t length = readlink(name.c_str(), target, sizeof target - 1);
    const std::string linked(target, length > 0 ? static_cast<size_t>(length) : 0);
    struct stat reached;
    const bool systemLink = linked.rfind("/proc/", 0) == 0 || linked.rfind("/dev/", 0) == 0;
    if (!systemLink && (stat(name.c_str(), &reached) != 0 || S_ISREG(reached.st_mode) ||
                        S_ISDIR(reached.st_mode))) {
      return true;
    }
    errno = EINVAL;
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  // A file its owner made read-only stays as it is, as it did when it was written in place.
  if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return false;
  *kept = KeptStatus{true, static_cast<mode_t>(status.st_mode & 07777), status.st_uid,
                     status.st_gid};
  return true;
}

void RemoveTemporary(FileReplacement* replacement) {
  if (replacement->stream) std::fclose(replacement->stream);
  replacement->stream = nullptr;
  if (!replacement->temporary.empty()) unlink(replacement->temporary.c_str());
  replacement->temporary.clear();
}

// So that the rename itself survives a crash of the system; a folder that cannot be opened
// for reading still holds the new file.
void FlushFolder(const std::string& name) {
  const int descriptor = open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

FileReplacement::~FileReplacement() { RemoveTemporary(this); }

bool BeginFileReplacement(const std::string& name, FileReplacement* replacement,
                          StreamLink streamLink) {
  RemoveTemporary(replacement);
  replacement->name = name;
  KeptStatus kept;
  if (name.empty() || name.back() == '/') {
    errno = name.empty() ? ENOENT : EISDIR;
    return false;
  }
  if (!MayReplace(name, streamLink, &kept)) return false;
  int descriptor = -1;
  std::string temporary;
  for (int attempt = 0; attempt < NameAttempts && descriptor < 0; ++attempt) {
    temporary = TemporaryName(name);
    // O_EXCL: a file or a link already in that place is never opened.
    descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) return false;
  }
  if (descriptor < 0) return false;
  if (kept.kept) {
    // The owner first: a change of owner clears set-id bits that the mode then restores.
    // Only a process that may give files away keeps the owner; for any other the new file is
    // its own, as a new file would be, so a refusal is no failure.
    static_cast<void>(fchown(descriptor, kept.owner, kept.group));
    fchmod(descriptor, kept.mode);
  }
  replacement->stream = fdopen(descriptor, "wb");
  if (!replacement->stream) {
    const int reason = errno;
    close(descriptor);
    unlink(temporary.c_str());
    errno = reason;
    return false;
  }
  replacement->temporary = temporary;
  return true;
}

ReplaceResult CommitFileReplacement(FileReplacement* replacement) {
  if (!replacement->stream) return ReplaceResult::notReplaced;
  std::FILE* stream = replacement->stream;
  replacement->stream = nullptr;
  bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0 && fsync(fileno(stream)) == 0;
  if (std::fclose(stream) != 0) written = false;
  if (!written) {
    RemoveTemporary(replacement);
    return ReplaceResult::notWritten;
  }
  if (rename(replacement->temporary.c_str(), replacement->name.c_str()) != 0) {
    const int reason = errno;
    RemoveTemporary(replacement);
    errno = reason;
    return ReplaceResult::notReplaced;
  }
  replacement->temporary.clear();
  FlushFolder(replacement->name);
  return ReplaceResult::replaced;
}

void AbandonFileReplacement(FileReplacement* replacement) { RemoveTemporary(replacement); }
