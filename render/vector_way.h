// Whether the renderer uses the vector instructions of this machine (AVX-512) or the plain
// way that every x86-64 machine has. Both ways give the same pixels.
#pragma once

// True when the machine (and the operating system) support AVX-512 (its F, BW, VL and DQ parts)
// and the plain way is not forced. Any thread.
bool UseAvx512();

// Test and benchmark seam: true makes every later pass take the plain way, false lets the
// machine decide again.
void ForcePlainWay(bool plain);
