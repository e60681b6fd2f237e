// The fused passes for radii 16..20.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS && GAUSSIAN_FUSED
namespace gaussian::passes {
template FusedFn FusedRadii<16, 20>(int r, int C);
}  // namespace gaussian::passes
#endif
