#include "render/render_memory.h"

#include <cstdio>
#include <cstdlib>

#include "shell/messages.h"

namespace {

constexpr int32_t MemoryErrorCode = 40;

}  // namespace

void FailRenderAllocation() {
  ReportError(MemoryErrorCode, 0, nullptr);
  std::fflush(nullptr);
  // No destructors and no configuration save: other threads may still be running.
  std::_Exit(1);
}
