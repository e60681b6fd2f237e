// Eye materials in the 71 x 47 eye box (one pixel per eye unit) of the image-left eye: outer
// corner at x 26, inner corner at x 62, upper lid middle at y 19, lower lid middle at y 35.
// The right eye gets the mirror, so the outer side (left) has the room for wings and fall-off.
#pragma once
#include <vector>

#include "assets/materials/Canvas.h"

namespace assets::art {

inline constexpr int kEyeBoxWidth = 71;
inline constexpr int kEyeBoxHeight = 47;

// y of the upper lid line at x (between the corners; the corners' height outside).
float UpperLidY(float x);

enum class ShadowZone { LidWash, Lid, OuterV, Shimmer };

// One colour part of an eye-shadow template: the zone's soft blob in its colour, straight alpha.
Canvas EyeShadowPart(ShadowZone zone, Rgb colour, bool pearl, std::uint64_t seed);

enum class LinerStyle { Natural, Slim, CatEye, Puppy, Bold, Soft, FullFrame, Flick, Smudged, Retro };
// Stack picture k (1..4) of an eyeliner: each adds to the ones below it (longer, wider).
Canvas EyelinerStack(LinerStyle style, int k, Rgb colour);

enum class LashStyle { Natural, Curl, Defined, Doll, Winged, Cross, Sunflower, Fairy, Devil, Lower, Stage };
// Stack picture k (1..4) of a lash template: base lashes, then longer and denser layers.
Canvas LashStack(LashStyle style, int k, Rgb colour, std::uint64_t seed);

// A painted eye (skin, the given eye layer under the lid, eyeball, iris, lash line) cropped from
// the eye box into a w x h picture; `over` layers are drawn over the eyeball (liner, lashes).
Canvas EyePreview(int w, int h, const Canvas* under, const Canvas* over, float zoom, Rgb iris = {92, 62, 44});

}  // namespace assets::art
