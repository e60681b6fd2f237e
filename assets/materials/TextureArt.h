// Effect textures (screened over photos, so black leaves a photo as it is and light adds), the
// double-eyelid crease template and the waiting animation.
#pragma once
#include <vector>

#include "assets/materials/Canvas.h"
#include "assets/skins/GifWriter.h"

namespace assets::art {

enum class TextureKind {
  WarmLeak,     // a warm light leak from one corner, fine grain
  RainDrops,    // drops on glass
  LeakOrange,   // light leak from the left edge
  LeakMagenta,  // flare from the top right
  Bokeh,        // scattered soft discs
  BokehWarm,    // large warm out-of-focus lights
  Sparkle,      // small star glints
  Dust,         // dust and scratches of an old print
  FadedSepia,   // faded warm haze with grain
  Paper,        // paper fibres
  Canvas,       // canvas weave
};

Canvas EffectTexture(TextureKind kind, int w, int h, std::uint64_t seed);

// Crease template: grey 150 everywhere except a crease whose darkest pixels, grey 48, run along
// the top rows and fade down and towards both ends back to 150; no grey leaves 48..150. The crease
// is drawn on a canvas enlarged by ceil(template width / layer width) with a band of a fixed
// height in canvas pixels, so a narrow template keeps the band a few pixels tall on the photo.
inline constexpr int kCreaseWidth = 128;
inline constexpr int kCreaseHeight = 40;
Canvas CreaseTemplate();

// Spinner frames on the grey the full-makeup panel draws behind the animation.
std::vector<skins::GifFrame> WaitingFrames(int size, int count);

}  // namespace assets::art
