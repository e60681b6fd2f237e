// What a palette colour does to the painted hair, apart from the colour bar's window (the template
// features' layers are recoloured by the document's verbs, kalyra/document/LayerRecolor.h).
#pragma once
#include "kalyra/document/LayerRecolor.h"
#include "kalyra/renderer/MakeupLayer.h"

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
