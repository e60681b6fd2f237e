// The slider steps the eyeliner and eyelash panels share: the angle of one eye's templates and
// the stacked-layer strength of the two eye slots.
#pragma once
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/StackedLayers.h"
#include "kalyra/renderer/MakeupLayer.h"

// eye 0 the image's left, 1 the right: the view's eye angle = position degrees, when that eye's
// slot has a picture; `history` brings the history pane forward first.
void EyeAngleStep(CFeaturePanel& panel, MakeupLayer (MakeupDocument::*slots)[2], int eye, int position, bool history);
// The stacked pictures at the position, recoloured in slot 0's first colour, into slot 0 and
// mirrored into slot 1; nothing without a photo or an applied template.
void EyeStackStep(CFeaturePanel& panel, StackedPictures& stack, MakeupLayer (MakeupDocument::*slots)[2], int position);
