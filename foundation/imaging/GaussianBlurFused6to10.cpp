// The fused passes for radii 6..10.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS && GAUSSIAN_FUSED
namespace gaussian::passes {
template FusedFn FusedRadii<6, 10>(int r, int C);
}  // namespace gaussian::passes
#endif
