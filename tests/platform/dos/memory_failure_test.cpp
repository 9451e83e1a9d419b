#include "platform/dos/memory_failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using testing::AllOf;
using testing::ExitedWithCode;
using testing::HasSubstr;
using testing::Not;

TEST(MemoryFailure, TellsOnceAndEndsWithCodeOne) {
  EXPECT_EXIT(FailForMemory(), ExitedWithCode(1), HasSubstr("out of memory\n"))
      << "without a report, one line";
  EXPECT_EXIT(
      {
        SetMemoryFailureReport([] { std::fputs("told\n", stderr); });
        FailForMemory();
      },
      ExitedWithCode(1), AllOf(HasSubstr("told\n"), Not(HasSubstr("out of memory"))));
  // The report itself runs out of memory: the process ends there, without telling twice
  // and without going on with the report.
  EXPECT_EXIT(
      {
        SetMemoryFailureReport([] {
          std::fputs("told\n", stderr);
          FailForMemory();
          std::fputs("went on\n", stderr);
        });
        FailForMemory();
      },
      ExitedWithCode(1), AllOf(HasSubstr("told\n"), Not(HasSubstr("went on"))));
  // Another thread runs out while the report is up: the report is not cut short.
  EXPECT_EXIT(
      {
        SetMemoryFailureReport([] {
          std::thread([] { FailForMemory(); }).detach();
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          std::fputs("told to the end\n", stderr);
        });
        FailForMemory();
      },
      ExitedWithCode(1), HasSubstr("told to the end\n"));
}

}  // namespace
