// The fused passes for radii 1..14.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS
namespace gaussian::passes {
template FusedFn FusedRadii<1, 14>(int r, int C);
}  // namespace gaussian::passes
#endif
