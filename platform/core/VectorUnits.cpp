/*
 * Combines a processor check made once with a ceiling that can change at run time; a unit must
 * pass both. The comparisons rely on VectorUnit being declared narrowest first.
 */
#include "platform/core/VectorUnits.h"

#include <atomic>

namespace platform {
namespace {

VectorUnit Widest() {
#if PLATFORM_X86_VECTORS
  __builtin_cpu_init();
  // Tested first, so a processor without AVX2 gets the portable loops whatever else it reports.
  if (!__builtin_cpu_supports("avx2")) return VectorUnit::kPortable;
  if (!(__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")))
    return VectorUnit::kAvx2;
  return __builtin_cpu_supports("avx512vbmi") ? VectorUnit::kAvx512Vbmi : VectorUnit::kAvx512;
#else
  return VectorUnit::kPortable;
#endif
}

// Starts at the widest unit, leaving the choice to the processor.
std::atomic<VectorUnit> g_ceiling{VectorUnit::kAvx512Vbmi};

}  // namespace

bool VectorUnitAllowed(VectorUnit unit) {
  static const VectorUnit widest = Widest();
  return unit <= widest && unit <= g_ceiling.load(std::memory_order_relaxed);
}

void SetVectorCeiling(VectorUnit ceiling) { g_ceiling.store(ceiling, std::memory_order_relaxed); }

VectorUnit VectorCeiling() { return g_ceiling.load(std::memory_order_relaxed); }

}  // namespace platform
