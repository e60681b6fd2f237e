// The fused passes for radii 27..30.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS
namespace gaussian::passes {
template FusedFn FusedRadii<27, 30>(int r, int C);
}  // namespace gaussian::passes
#endif
