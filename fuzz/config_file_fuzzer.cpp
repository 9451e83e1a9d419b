// The configuration file reader: the bytes after the first become the file, read as the
// start-up reads it (the record's own version as the expected prefix); the first byte chooses
// which differences are accepted (bits 0x10 and 0x20) and whether a record made of the file's
// bytes is first written and read back (bit 0x01).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/config_file.h"
#include "shell/config_record.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "config_file: %s\n", what);
  std::abort();
}

char Folder[] = "/tmp/quorb-fuzz-config-XXXXXX";

// The file in a temporary folder of the process's own, both removed when it ends.
const std::string& FileName() {
  static const std::string name = [] {
    Require(mkdtemp(Folder) != nullptr, "no temporary folder");
    std::atexit([] {
      unlink((std::string(Folder) + "/fuzz.CFG").c_str());
      rmdir(Folder);
    });
    return std::string(Folder) + "/fuzz.CFG";
  }();
  return name;
}

void WriteFile(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(FileName().c_str(), "wb");
  Require(file != nullptr && std::fwrite(data, 1, size, file) == size, "file not written");
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  constexpr size_t RecordSize = sizeof(ConfigRecord);

  if ((choice & 0x01) != 0) {
    unsigned char written[RecordSize] = {};
    std::memcpy(written, body, length < RecordSize ? length : RecordSize);
    Require(AccessConfigFile(FileName().c_str(), written, RecordSize, nullptr, 0, ConfigWrite) == 0, "write failed");
    unsigned char read[RecordSize] = {};
    Require(AccessConfigFile(FileName().c_str(), read, RecordSize, written, 8, 0) == 0, "written record not read");
    Require(std::memcmp(read, written, RecordSize) == 0, "record read back differs");
  }

  WriteFile(body, length);
  const uint8_t flags = choice & (ConfigAcceptLength | ConfigAcceptPrefix);
  ConfigRecord record = DefaultConfig;
  const uint32_t result = AccessConfigFile(FileName().c_str(), &record, RecordSize, DefaultConfig.version, 8, flags);
  Require((result & ~uint32_t{ConfigLengthDiffers | ConfigPrefixDiffers | ConfigShortRead}) == 0, "result bits");
  Require(((result & ConfigLengthDiffers) != 0) == (length != RecordSize), "length bit");

  // The record is either left as it was or replaced by the file's bytes, cut or zero-filled.
  unsigned char expected[RecordSize] = {};
  std::memcpy(expected, body, length < RecordSize ? length : RecordSize);
  const bool unchanged = std::memcmp(&record, &DefaultConfig, RecordSize) == 0;
  const bool loaded = std::memcmp(&record, expected, RecordSize) == 0;
  Require(unchanged || loaded, "record neither kept nor loaded");
  const bool acceptable = (length == RecordSize || (flags & ConfigAcceptLength) != 0) &&
                          (std::memcmp(expected, DefaultConfig.version, 8) == 0 || (flags & ConfigAcceptPrefix) != 0);
  Require(loaded == acceptable || (unchanged && loaded), "loaded exactly when acceptable");
  return 0;
}
