// Masks and block copy. They keep no state: callable on any thread with bitmaps of the caller's
// own. Bitmap results are new 32-bit ARGB bitmaps owned by the caller; inputs are never deleted.
#pragma once
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/BlockPlacement.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

// layer alpha × mask alpha / 255 in place; false (nothing changed) for differing sizes. True
// when any alpha stays.
bool MultiplyAlphaByMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer);
// Alpha 255 inside the region, 0 elsewhere; true when any pixel is inside.
bool MaskFromRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region);
// The photo's copy whose alpha is the face region softened across its edge: what the refined
// face edge lets the makeup through. Null without a photo or region.
Gdiplus::Bitmap* SoftFaceMask(const Gdiplus::Bitmap* photo, Gdiplus::Region* face);
// Alpha 0 inside the region; true when something outside it is still visible.
bool ClearAlphaInRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region);
// A copy of the layer, transparent wherever the mask has any alpha.
Gdiplus::Bitmap* SubtractMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer);
// A copy of the layer taking the mask's alpha where the layer is transparent.
Gdiplus::Bitmap* UnionMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer);
// A copy of the base with the layer composed over it.
Gdiplus::Bitmap* AlphaOverComposite(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base);
// A copy of the target with the source's block written into it at its place; null unless the
// block lies wholly inside both.
Gdiplus::Bitmap* CopyBitmapBlock(Gdiplus::Bitmap* source, Gdiplus::Bitmap* target, const BlockPlacement& block,
                                 BlockCopyMode mode);
