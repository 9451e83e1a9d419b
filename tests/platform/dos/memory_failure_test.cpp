#include "platform/dos/memory_failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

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
}

}  // namespace
