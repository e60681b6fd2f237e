// Recolouring the template features' layers in place: the eye-shadow template's parts and the
// flat-coloured pairs (eyeliner, lashes, brows).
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
