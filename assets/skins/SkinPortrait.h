// A drawn portrait for the example and preview pictures of the wizards: a soft illustrated
// face whose pose, light and framing show what a good or a bad photo looks like.
#pragma once
#include "assets/skins/SkinCanvas.h"

namespace assets::skins {

struct PortraitLook {
  float scale = 1.0f;    // face size relative to the picture
  float turn = 0.0f;     // -1..1: the face turned aside (a profile at +-1)
  float light = 1.0f;    // < 1 darkens the whole picture
  bool covered = false;  // a hand over the lower face
  bool outline = false;  // the detected outline in the guide orange
  Color background{255, 226, 236, 246};
};

void DrawPortrait(SkinCanvas& c, const RectF& box, const PortraitLook& look);

// The sample face with one of six looks (0 bright, 1 levels, 2 vivid, 3 lighter, 4 deeper,
// 5 soft): the effect tiles of both wizards.
void EffectTile(SkinCanvas& c, int effect);

// Darkens (factor < 1) or lightens the pixels of the canvas inside the box.
void ShadeBox(SkinCanvas& c, const RectF& box, float factor);

}  // namespace assets::skins
