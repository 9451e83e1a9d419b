// Memory-resident files behind ordinary FILE* streams (glibc's fopencookie), so that the
// code reading and writing them uses fread, fwrite, fseek, ftell and fclose as for disk files.
#include "platform/files/file_store.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/files/disk_file.h"

namespace {

struct MemoryFile {
  std::mutex mutex;
  std::vector<char> bytes;
};

std::mutex& StoreMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, std::shared_ptr<MemoryFile>>& Store() {
  static std::map<std::string, std::shared_ptr<MemoryFile>> store;
  return store;
}

// One open stream on a memory file; each stream has its own position.
struct MemoryStream {
  std::shared_ptr<MemoryFile> file;
  off64_t position = 0;
  bool writable = false;
};

ssize_t ReadStream(void* cookie, char* buffer, size_t size) {
  auto* stream = static_cast<MemoryStream*>(cookie);
  std::lock_guard<std::mutex> guard(stream->file->mutex);
  const auto length = static_cast<off64_t>(stream->file->bytes.size());
  if (stream->position >= length) return 0;
  const size_t count = std::min<size_t>(size, static_cast<size_t>(length - stream->position));
  std::memcpy(buffer, stream->file->bytes.data() + stream->position, count);
  stream->position += static_cast<off64_t>(count);
  return static_cast<ssize_t>(count);
}

ssize_t WriteStream(void* cookie, const char* buffer, size_t size) {
  auto* stream = static_cast<MemoryStream*>(cookie);
  if (!stream->writable) {
    errno = EBADF;
    return -1;
  }
  std::lock_guard<std::mutex> guard(stream->file->mutex);
  std::vector<char>& bytes = stream->file->bytes;
  // The position may lie anywhere a seek put it; the file never grows beyond its limit.
  const auto room = static_cast<uint64_t>(MemoryFileMaxBytes);
  const auto position = static_cast<uint64_t>(stream->position);
  if (position > room || size > room - position) {
    errno = EFBIG;
    return -1;
  }
  const size_t end = static_cast<size_t>(position + size);
  if (end > bytes.size()) {
    // An allocation failure must fail this write, not unwind through the C library's stream.
    try {
      bytes.resize(end);
    } catch (const std::bad_alloc&) {
      errno = ENOMEM;
      return -1;
    }
  }
  std::memcpy(bytes.data() + position, buffer, size);
  stream->position = static_cast<off64_t>(end);
  return static_cast<ssize_t>(size);
}

int SeekStream(void* cookie, off64_t* offset, int whence) {
  auto* stream = static_cast<MemoryStream*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) {
    base = stream->position;
  } else if (whence == SEEK_END) {
    std::lock_guard<std::mutex> guard(stream->file->mutex);
    base = static_cast<off64_t>(stream->file->bytes.size());
  } else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  off64_t target = 0;
  if (__builtin_add_overflow(base, *offset, &target)) {
    errno = EOVERFLOW;
    return -1;
  }
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  stream->position = target;
  *offset = target;
  return 0;
}

int CloseStream(void* cookie) {
  delete static_cast<MemoryStream*>(cookie);
  return 0;
}

// The mode without its ", type= memory" part, and whether that part was there.
bool SplitMode(const char* mode, std::string& plain) {
  const std::string full(mode);
  const size_t comma = full.find(',');
  plain = full.substr(0, comma);
  while (!plain.empty() && plain.back() == ' ') plain.pop_back();
  if (comma == std::string::npos) return false;
  std::string rest = full.substr(comma + 1);
  std::string compact;
  for (char c : rest) {
    if (c != ' ') compact += c;
  }
  return compact == "type=memory";
}

FILE* OpenMemoryStream(std::shared_ptr<MemoryFile> file, const std::string& mode, bool writable) {
  auto* stream = new MemoryStream{std::move(file), 0, writable};
  if (mode.find('a') != std::string::npos) {
    std::lock_guard<std::mutex> guard(stream->file->mutex);
    stream->position = static_cast<off64_t>(stream->file->bytes.size());
  }
  cookie_io_functions_t functions{ReadStream, WriteStream, SeekStream, CloseStream};
  FILE* opened = fopencookie(stream, mode.c_str(), functions);
  if (!opened) delete stream;
  return opened;
}

}  // namespace

FILE* OpenFile(const char* name, const char* mode) {
  if (!name || !mode || !*name) {
    errno = EINVAL;
    return nullptr;
  }
  std::string plain;
  const bool memory = SplitMode(mode, plain);
  if (plain.empty()) {
    errno = EINVAL;
    return nullptr;
  }
  const bool writes = plain.find_first_of("wa+") != std::string::npos;
  std::shared_ptr<MemoryFile> file;
  {
    std::lock_guard<std::mutex> guard(StoreMutex());
    auto found = Store().find(name);
    if (memory && plain[0] == 'w') {
      // Creating truncates: a new file replaces the old one, whose open readers keep theirs.
      file = std::make_shared<MemoryFile>();
      Store()[name] = file;
    } else if (found != Store().end() && (memory || plain[0] == 'r')) {
      // A plain read finds the memory file of that name first; plain writes go to disk.
      file = found->second;
    } else if (memory && plain[0] == 'a') {
      file = std::make_shared<MemoryFile>();
      Store()[name] = file;
    }
  }
  if (file) return OpenMemoryStream(std::move(file), plain, writes);
  if (memory) {
    errno = ENOENT;
    return nullptr;
  }
  return OpenDiskFile(name, plain.c_str(), plain[0] == 'r');
}

bool MemoryFileExists(const std::string& name) {
  std::lock_guard<std::mutex> guard(StoreMutex());
  return Store().count(name) != 0;
}

bool RemoveMemoryFile(const std::string& name) {
  std::lock_guard<std::mutex> guard(StoreMutex());
  return Store().erase(name) != 0;
}
