#include "shell/config_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "platform/files/disk_file.h"
#include "platform/files/file_replacement.h"

namespace {

// Made on first use: a static constructor elsewhere may keep a path before this file's own
// statics are constructed.
std::string& KeptProgramPath() {
  static std::string path;
  return path;
}

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

uint32_t WriteConfig(const std::string& name, const void* record, int32_t recordSize) {
  // The record goes to a new file that replaces the old one whole, so that an end at any
  // moment leaves the old settings or the new ones. What cannot be replaced (a folder, a pipe,
  // a device, a file that may not be written) counts as not opened.
  FileReplacement replacement;
  if (!BeginFileReplacement(name, &replacement)) return ConfigNotOpened;
  const size_t size = static_cast<size_t>(recordSize);
  if (std::fwrite(record, 1, size, replacement.stream) < size) {
    AbandonFileReplacement(&replacement);
    return ConfigShortWrite;
  }
  switch (CommitFileReplacement(&replacement)) {
    case ReplaceResult::replaced:
      return 0;
    case ReplaceResult::notWritten:
      return ConfigShortWrite;
    case ReplaceResult::notReplaced:
      break;
  }
  return ConfigNotOpened;
}

uint32_t ReadConfig(const std::string& name, void* record, int32_t recordSize,
                    const void* expectedPrefix, int32_t prefixLength, uint8_t flags) {
  File file(OpenDiskFile(name.c_str(), "rb", true));
  if (!file) return ConfigNotOpened;
  struct stat status;
  if (fstat(fileno(file.get()), &status) != 0) return ConfigNotOpened;
  uint32_t result = 0;
  long long length = status.st_size;
  if (length != recordSize) {
    result |= ConfigLengthDiffers;
    if ((flags & ConfigAcceptLength) == 0) return result;
  }
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[recordSize]());
  if (!buffer) return result | ConfigNoMemory;
  size_t wanted = static_cast<size_t>(length < recordSize ? length : recordSize);
  if (std::fread(buffer.get(), 1, wanted, file.get()) < wanted) return result | ConfigShortRead;
  const unsigned char* prefix = static_cast<const unsigned char*>(expectedPrefix);
  for (int32_t i = 0; i < prefixLength; ++i) {
    if (buffer[i] != prefix[i]) {
      result |= ConfigPrefixDiffers;
      if ((flags & ConfigAcceptPrefix) == 0) return result;
      break;
    }
  }
  std::memcpy(record, buffer.get(), static_cast<size_t>(recordSize));
  return result;
}

}  // namespace

uint32_t AccessConfigFile(const char* path, void* record, int32_t recordSize,
                          const void* expectedPrefix, int32_t prefixLength, uint8_t flags) {
  bool writing = (flags & 0x0F) != 0;
  if (record == nullptr || recordSize <= 0) return ConfigBadArguments;
  if (!writing && (prefixLength < 0 || prefixLength > recordSize ||
                   (prefixLength > 0 && expectedPrefix == nullptr))) {
    return ConfigBadArguments;
  }
  std::string name = path != nullptr ? std::string(path) : ConfigFileName(KeptProgramPath().c_str());
  if (writing) return WriteConfig(name, record, recordSize);
  return ReadConfig(name, record, recordSize, expectedPrefix, prefixLength, flags);
}

std::string ConfigFileName(const char* programPath) {
  std::string_view rest = programPath != nullptr ? programPath : "";
  std::string_view drive;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    drive = rest.substr(0, 2);
    rest.remove_prefix(2);
  }
  size_t separator = rest.find_last_of("/\\");
  if (separator != std::string_view::npos) rest.remove_prefix(separator + 1);
  // The extension starts at the last dot, unless that dot begins the name (".profile").
  size_t dot = rest.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) rest = rest.substr(0, dot);
  if (rest.find_first_not_of('.') == std::string_view::npos) {
    return std::string(drive) + FallbackConfigName;
  }
  return std::string(drive) + std::string(rest) + ".CFG";
}

void SetProgramPath(const char* programPath) {
  KeptProgramPath() = programPath != nullptr ? programPath : "";
}
