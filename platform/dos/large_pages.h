// Asking the system to back a large buffer with large pages, so that its first touch costs
// one fault per large page instead of one per small page.
#pragma once

#include <cstddef>
#include <cstdint>

// The whole large pages (of 2 MiB) that lie within bytes from start: begin..end, end
// exclusive, both multiples of a large page; begin == end when there are none.
struct LargePageSpan {
  uintptr_t begin;
  uintptr_t end;
};
LargePageSpan LargePagesWithin(const void* start, size_t bytes);

// Advises the whole large pages within bytes from start; a buffer smaller than one large page,
// or a system that does not take the advice, is left as it is. Call it before the buffer is
// first written: what is written already stays. Any thread.
void AdviseLargePages(void* start, size_t bytes);
