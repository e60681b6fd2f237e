// The layer slots of the view beyond those the renderer's builders fill: the eye templates placed
// in eye units, the lips panel's shape layer and the custom eye-shadow shapes.
#pragma once
#include "kalyra/renderer/MakeupSlots.h"

struct ViewSlots : MakeupSlots {
  // [0] the eye on the image's left, [1] on its right.
  MakeupLayer eyeShadowLayer[2];
  MakeupLayer eyelinerLayer[2];  // their regions hold the eye outlines
  MakeupLayer eyelashLayer[2];
  MakeupLayer lipShapeLayer;          // images are the base photo's pixels under its rectangle
  MakeupLayer eyeShadowMaskLayer[2];  // custom eye-shadow shapes
};
