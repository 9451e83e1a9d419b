// Handing freed memory back: what a worker thread allocated, touched and freed (with one block
// after it still held, so that the allocator cannot simply shrink its heap) leaves the
// process's resident memory once ReturnFreedMemory runs.
#include "platform/dos/freed_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Resident bytes of this process, from the second field of /proc/self/statm.
size_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

TEST(FreedMemory, WhatAWorkerFreedLeavesTheResidentMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator keeps freed memory in quarantine";
#endif
  constexpr size_t BlockBytes = 64 * 1024;  // below the size the allocator maps on its own
  constexpr size_t Blocks = 256;            // 16 MiB in all
  void* held = nullptr;
  size_t before = 0;
  std::thread worker([&] {
    std::vector<void*> blocks;
    for (size_t i = 0; i < Blocks; ++i) {
      void* block = std::malloc(BlockBytes);
      ASSERT_NE(block, nullptr);
      std::memset(block, 0x5A, BlockBytes);
      blocks.push_back(block);
    }
    held = std::malloc(BlockBytes);  // after the others: the heap's top stays in use
    ASSERT_NE(held, nullptr);
    std::memset(held, 0x5A, BlockBytes);
    for (void* block : blocks) std::free(block);
    before = ResidentBytes();
  });
  worker.join();
  ASSERT_GT(before, 0u);
  ReturnFreedMemory();
  const size_t after = ResidentBytes();
  std::free(held);
  EXPECT_LT(after + Blocks * BlockBytes / 2, before)
      << "resident before " << before << " bytes, after " << after;
}

}  // namespace
