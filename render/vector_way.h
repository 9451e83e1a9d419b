// Which vector instructions the renderer uses: AVX-512, AVX2, or the plain way that every
// x86-64 machine has. Every way gives the same pixels.
#pragma once

enum class VectorWay { Plain, Avx2, Avx512 };

// The ways from the plain one up, for tests and benchmarks that run each.
inline constexpr VectorWay AllVectorWays[] = {VectorWay::Plain, VectorWay::Avx2,
                                              VectorWay::Avx512};

// Whether the machine (and the operating system, which must save the wider registers) can run
// the way. The plain way always can.
bool MachineHasVectorWay(VectorWay way);

// The way every pass takes now: the forced one, else the best the machine has. Any thread.
VectorWay CurrentVectorWay();
inline bool UseAvx512() { return CurrentVectorWay() == VectorWay::Avx512; }
inline bool UseAvx2() { return CurrentVectorWay() == VectorWay::Avx2; }

// Test and benchmark seam: every later pass takes the way, which the machine must have (false,
// and nothing changes, where it has not).
bool ForceVectorWay(VectorWay way);
// Lets the machine decide again.
void StopForcingVectorWay();

// "plain", "avx2" or "avx512": the suffixes of the benchmarks and the names of the tests.
const char* VectorWayName(VectorWay way);
