// A read-only view of a whole disk file, which a reader parses in place: no copy of the file
// and no fresh zeroed memory to hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A private, read-only mapping; bytes is null when nothing is mapped. Moving hands the
// mapping over; the destructor unmaps it.
class FileMapping {
 public:
  FileMapping() = default;
  FileMapping(FileMapping&& other) noexcept;
  FileMapping& operator=(FileMapping&& other) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  ~FileMapping();

  const uint8_t* bytes() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  friend bool MapFileStart(FILE* file, size_t size, FileMapping& mapping);
  void Release();
  const uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
};

// Maps the first size bytes of the file behind the stream (its position does not matter and
// does not change). Only a regular disk file of at least size bytes is mapped: a stream with
// no descriptor (a memory file of the store), anything but a regular file, size 0 or a file
// now shorter than size give false with errno set (EBADF, EINVAL, EINVAL, EIO), as does a
// failed mapping, and mapping stays empty; the caller then reads the bytes instead.
// A file shortened by someone else while it is mapped makes reading the lost pages fault
// (SIGBUS): map only for a read that ends before the mapping is dropped.
[[nodiscard]] bool MapFileStart(FILE* file, size_t size, FileMapping& mapping);
