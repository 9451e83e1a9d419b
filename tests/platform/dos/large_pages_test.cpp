// Large-page advice: the span advised never reaches outside the buffer, and a buffer advised
// keeps what it holds and takes what is written to it.
#include "platform/dos/large_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr uintptr_t LargePage = uintptr_t{2} << 20;

// A buffer and the span expected of it: begin is the start rounded up to a large page, end the
// buffer's end rounded down, but not below begin.
struct SpanCase {
  const char* name;
  uintptr_t start;
  size_t bytes;
  uintptr_t begin;
  uintptr_t end;
};

// For example, unaligned_both_ends runs from 5 pages + 16 to 8 pages + 16, which leaves pages 6 to
// 8. In smaller_than_a_page the end rounds down to 5, below begin, so the span is empty at 6.
const SpanCase SpanCases[] = {
    {"empty", 5 * LargePage, 0, 5 * LargePage, 5 * LargePage},
    {"smaller_than_a_page", 5 * LargePage + 16, LargePage - 32, 6 * LargePage, 6 * LargePage},
    {"one_page_exactly", 5 * LargePage, LargePage, 5 * LargePage, 6 * LargePage},
    {"one_page_less_a_byte", 5 * LargePage, LargePage - 1, 5 * LargePage, 5 * LargePage},
    {"straddling_two_without_a_whole_one", 5 * LargePage + 16, LargePage, 6 * LargePage, 6 * LargePage},
    {"unaligned_both_ends", 5 * LargePage + 16, 3 * LargePage, 6 * LargePage, 8 * LargePage},
    {"aligned_start_ragged_end", 5 * LargePage, 2 * LargePage + 4096, 5 * LargePage, 7 * LargePage},
};

class LargePages : public testing::TestWithParam<SpanCase> {};

TEST_P(LargePages, SpanIsTheWholePagesWithinTheBuffer) {
  const SpanCase& c = GetParam();
  // The starts are bare numbers with no memory behind them: the function may calculate with the
  // pointer but not read through it.
  const LargePageSpan span = LargePagesWithin(reinterpret_cast<const void*>(c.start), c.bytes);
  EXPECT_EQ(span.begin, c.begin);
  EXPECT_EQ(span.end, c.end);
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Buffers, LargePages, testing::ValuesIn(SpanCases),
                         [](const testing::TestParamInfo<SpanCase>& info) { return info.param.name; });

TEST(LargePageAdvice, ABufferAdvisedKeepsAndTakesItsBytes) {
  // The first two sizes hold no whole large page; the last holds at least two wherever the buffer
  // starts.
  for (size_t bytes : {size_t{0}, size_t{100}, 3 * size_t{LargePage} + 12345}) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[bytes + 1]);
    for (size_t i = 0; i < bytes / 2; ++i) buffer[i] = static_cast<uint8_t>(i * 7);
    AdviseLargePages(buffer.get(), bytes);
    for (size_t i = bytes / 2; i < bytes; ++i) buffer[i] = static_cast<uint8_t>(i * 7);
    size_t wrong = 0;
    for (size_t i = 0; i < bytes; ++i) wrong += buffer[i] != static_cast<uint8_t>(i * 7);
    EXPECT_EQ(wrong, 0u) << bytes;
  }
}

}  // namespace
