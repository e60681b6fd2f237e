// Which hand-written vector loops may run. Every vectorised file asks here, so that one
// processor check and one switch decide for all of them; tests and benchmarks lower the ceiling
// to compare each path with the portable loops.
#pragma once

// The hand-written x86 loops are built where the compiler takes their intrinsics and target
// attributes as they are written.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PLATFORM_X86_VECTORS 1
#else
#define PLATFORM_X86_VECTORS 0
#endif

namespace platform {

// Instruction sets the loops are written for, narrowest first. kAvx512 is F, BW, VL and DQ;
// kAvx512Vbmi adds VBMI's byte permutes.
enum class VectorUnit { kPortable, kAvx2, kAvx512, kAvx512Vbmi };

// Whether loops written for `unit` may run: the processor has it (and every narrower unit) and
// the ceiling is at least `unit`. kPortable always may.
bool VectorUnitAllowed(VectorUnit unit);

// The widest unit any loop may take; kPortable keeps every file on its portable loops.
// Process-wide: change it only while no loop runs.
void SetVectorCeiling(VectorUnit ceiling);
VectorUnit VectorCeiling();

// Sets the ceiling for a scope and restores the one before.
class ScopedVectorCeiling {
 public:
  explicit ScopedVectorCeiling(VectorUnit ceiling) : saved_(VectorCeiling()) { SetVectorCeiling(ceiling); }
  ~ScopedVectorCeiling() { SetVectorCeiling(saved_); }
  ScopedVectorCeiling(const ScopedVectorCeiling&) = delete;
  ScopedVectorCeiling& operator=(const ScopedVectorCeiling&) = delete;

 private:
  VectorUnit saved_;
};

}  // namespace platform
