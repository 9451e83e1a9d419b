// Threads started in the manner of the C library's thread start, and floating-point control.
#pragma once

#include <cstdint>

// Starts proc(argument) on a new detached thread with a stack of at least stackSize bytes.
// Returns the new thread's id (greater than 0), or -1 when it cannot be started.
int BeginThread(void (*proc)(void*), uint32_t stackSize, void* argument);

// Makes floating-point underflow of the calling thread never trap.
void MaskFloatingPointUnderflow();
