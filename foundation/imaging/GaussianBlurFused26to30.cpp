// The fused passes for radii 26..30.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS && GAUSSIAN_FUSED
namespace gaussian::passes {
template FusedFn FusedRadii<26, 30>(int r, int C);
}  // namespace gaussian::passes
#endif
