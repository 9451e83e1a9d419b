/*
 * Maps the start of an open regular file read-only and hands address and length to a move-only
 * owner. MapFileStart empties the mapping it is given before any check, so each failure leaves it
 * empty, and fills it only once mmap has succeeded. Address and length change together: a null
 * address goes with size 0.
 */
#include "platform/files/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

FileMapping::FileMapping(FileMapping&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

FileMapping::~FileMapping() { Release(); }

void FileMapping::Release() {
  // munmap needs the length that was mapped, so size_ is cleared afterwards; a second Release
  // finds null and does nothing.
  if (bytes_ != nullptr) munmap(const_cast<uint8_t*>(bytes_), size_);
  bytes_ = nullptr;
  size_ = 0;
}

bool MapFileStart(FILE* file, size_t size, FileMapping& mapping) {
  mapping.Release();
  const int descriptor = file != nullptr ? fileno(file) : -1;
  if (descriptor < 0) {
    errno = EBADF;
    return false;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0) return false;
  if (!S_ISREG(status.st_mode) || size == 0) {
    errno = EINVAL;
    return false;
  }
  // The sign is tested first: a negative size cast to uint64_t would look huge and pass.
  if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) < size) {
    errno = EIO;
    return false;
  }
  int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
  // The reader touches every page: one call sets them all up instead of a fault per few.
  flags |= MAP_POPULATE;
#endif
  void* start = mmap(nullptr, size, PROT_READ, flags, descriptor, 0);
  if (start == MAP_FAILED) return false;
  mapping.bytes_ = static_cast<const uint8_t*>(start);
  mapping.size_ = size;
  return true;
}
