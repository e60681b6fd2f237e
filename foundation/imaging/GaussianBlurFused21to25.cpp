// The fused passes for radii 21..25.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS && GAUSSIAN_FUSED
namespace gaussian::passes {
template FusedFn FusedRadii<21, 25>(int r, int C);
}  // namespace gaussian::passes
#endif
