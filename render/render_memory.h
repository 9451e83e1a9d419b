// The one fatal failure of the renderer: its buffers cannot be allocated.
#pragma once

// Shows the memory error box (code 40) and ends the process with exit code 1, without saving
// anything.
[[noreturn]] void FailRenderAllocation();
