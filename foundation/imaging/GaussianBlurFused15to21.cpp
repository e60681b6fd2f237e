// The fused passes for radii 15..21.
#include "foundation/imaging/GaussianBlurFused.h"

#if PLATFORM_X86_VECTORS
namespace gaussian::passes {
template FusedFn FusedRadii<15, 21>(int r, int C);
}  // namespace gaussian::passes
#endif
