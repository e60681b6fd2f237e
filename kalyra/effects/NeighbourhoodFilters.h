// Photo effects that compute each pixel from several source pixels: an unsharp mask, sharpening
// and smoothing kernels, a pencil sketch, an emboss, a random diffusion and a left-right mirror.
// Same contract as the per-pixel effects: (destination, source) of the source's size, and what
// a filter does not write keeps the destination's content. The interior is 1..width-2 by
// 1..height-2; pictures without one are handled as each line says.
#pragma once
#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// A copy of the source, sharpened against an unnormalised 11 x 11 Gaussian (sigma 2) where the
// difference exceeds 2; the five outermost rows and columns are only sharpened against themselves.
void EffectUnsharpMask(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// A copy of the source with 5 - 4 neighbours on the interior.
void EffectSharpen(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// 1 2 1 / 2 4 2 / 1 2 1 div 16 on the interior; border and alpha stay the destination's.
void EffectSmooth3x3(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// Grey edges on white, smoothed; interior alpha 255, a white border keeping its alpha.
void EffectPencilSketch(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// |v - lower-right neighbour + 128|; the last row and column grey 128; alpha not written.
void EffectEmboss(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// A copy of the source, each pixel's colour taken from 0..2 pixels down and right (one draw of
// the shared generator per pixel, not reseeded).
void EffectDiffuse(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// Destination (width - 1 - x, y) gets the colour of source (x, y); alpha not written.
void EffectMirror(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);

namespace photofx {

// Pixel-buffer forms: packed rows (stride width * 4), bytes B, G, R, A.
void UnsharpMask(BYTE* destination, const BYTE* source, int width, int height);
void Sharpen(BYTE* destination, const BYTE* source, int width, int height);
void PencilSketch(BYTE* destination, const BYTE* source, int width, int height);
void Emboss(BYTE* destination, const BYTE* source, int width, int height);
void Diffuse(BYTE* destination, const BYTE* source, int width, int height);
void Mirror(BYTE* destination, const BYTE* source, int width, int height);

}  // namespace photofx
