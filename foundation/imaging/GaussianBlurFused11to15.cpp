// The fused passes for radii 11..15.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS && GAUSSIAN_FUSED
namespace gaussian::passes {
template FusedFn FusedRadii<11, 15>(int r, int C);
}  // namespace gaussian::passes
#endif
