// The fused passes for radii 1..5.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS && GAUSSIAN_FUSED
namespace gaussian::passes {
template FusedFn FusedRadii<1, 5>(int r, int C);
}  // namespace gaussian::passes
#endif
