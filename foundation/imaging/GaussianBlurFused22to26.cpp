// The fused passes for radii 22..26.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS
namespace gaussian::passes {
template FusedFn FusedRadii<22, 26>(int r, int C);
}  // namespace gaussian::passes
#endif
