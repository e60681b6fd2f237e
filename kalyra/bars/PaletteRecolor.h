// What a palette colour does to the layers of the template features, apart from the colour bar's
// window: the eye-shadow template's parts and the flat-coloured pairs (eyeliner, lashes, brows).
#pragma once
#include "kalyra/renderer/MakeupLayer.h"

// The eye-shadow template's size in eye units.
inline constexpr int kEyeShadowWidth = 71, kEyeShadowHeight = 47;

// Part `part` of the left eye's template takes the colour (alpha kept); the left eye's image is
// drawn anew from every part at 71 x 47, the right eye's becomes its mirror, and both source
// images follow. Colour `part` of both layers = the colour, both marked colour-changed. False, and
// nothing changed, when the template has no such part.
bool RecolorEyeShadowPart(MakeupLayer& left, MakeupLayer& right, int part, COLORREF color);

// Both images take the colour with their alpha kept; colour 0 = the colour, colour-changed set.
// Source images stay, so the strength is applied again from them.
void RecolorLayerPair(MakeupLayer& left, MakeupLayer& right, COLORREF color);

struct PaintedLayerSet;

// The painted hair re-dyed in a palette colour: the whole stroke mask softened by `smoothing`,
// a grey shifts the photo copy toward it, any other colour colorizes it with the colour's hue at
// saturation 50. The layer and its untouched copy become the new dye; the work photo is set back
// to the set's base photo. False, with nothing changed, without a prepared set or when no
// stroke pixel is left.
bool RecolorHairDye(PaintedLayerSet& hair, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int smoothing, COLORREF color);
// The hue of a palette colour in whole degrees (truncated), as colorizing with it takes it.
int PaletteHueDegrees(int red, int green, int blue);
// The dye tint of a photo copy for a colour (a new bitmap, the caller's; null without a photo).
Gdiplus::Bitmap* HairDyeTint(Gdiplus::Bitmap* source, COLORREF color);
