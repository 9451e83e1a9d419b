// The end of the process when memory runs out for what it cannot go on without: a window's
// pixels, the render buffers. The program says how the person is told; the code that finds
// the failure only reports it here.
#pragma once

// Tells the person that memory ran out; the process ends with exit code 1 once it returns.
using MemoryFailureReport = void (*)();

// Installs the report; null: one line on the standard error output.
void SetMemoryFailureReport(MemoryFailureReport report);

// Runs the report and ends the process with exit code 1, without destructors and without
// saving anything: other threads may still be running. A failure on another thread while the
// report is up waits for it (30 seconds at the most) instead of cutting it short; one in the
// report itself ends the process at once. Call it with no lock of the services held: the
// report may show a message box. Any thread.
[[noreturn]] void FailForMemory();
