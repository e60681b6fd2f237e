// Light makeup over darker skin: a colour much lighter than the skin under it lifts that skin to
// a flat, greyish patch. The layer's colour is darkened to at most a little lighter than the skin
// it lies on, so powder and eye shadow keep the skin's depth on dark skin and stay as they are on
// light skin.
#pragma once

#include <memory>

namespace Gdiplus {
class Bitmap;
}  // namespace Gdiplus
struct MakeupLayer;

// The lightest a layer colour may be over skin of the given brightness (0 to 255, luma).
inline double LightestOverSkin(double skinBrightness) { return 1.25 * skinBrightness + 12.0; }

// What the colour of a darkened pixel keeps: its own hue (eye shadow, whose colour is the point),
// or, as far as it was darkened, the hue of the skin under it (powder, meant to match the skin),
// or that three times as fast (foundation: over the whole face a trace of a far lighter colour's
// hue is a tinted mask).
enum class DepthHue { Own, Skin, SkinFirmly };

// Darkens each pixel of a layer placed at (left, top) on the photo whose luma is above what
// LightestOverSkin allows for the photo under it, its colour averaged over `reach` pixels (0: the
// pixel's own). Alpha is kept; off the photo nothing changes.
void KeepSkinDepth(Gdiplus::Bitmap* layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                   DepthHue hue);
// The same for a layer's image and its source image.
void KeepLayerSkinDepth(MakeupLayer& layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                        DepthHue hue);
// KeepSkinDepth for a large layer of one colour written row by row (a liquid foundation): the skin
// under the painted part of its alpha plane (w x h bytes, the layer at (left, top)) is averaged
// once, and each cell of it darkens the layer's colour as KeepSkinDepth darkens a pixel. The cells
// are a few pixels wide over skin averaged far wider: no step shows, and a face costs little.
class SkinDepthRows {
 public:
  SkinDepthRows(const unsigned char* alpha, int w, int h, int left, int top, const Gdiplus::Bitmap* photo,
                double reach, DepthHue hue);
  ~SkinDepthRows();
  SkinDepthRows(const SkinDepthRows&) = delete;
  SkinDepthRows& operator=(const SkinDepthRows&) = delete;
  // Row y of the layer (w pixels, 4 bytes a pixel), its colours darkened in place.
  void Darken(unsigned char* row, int y);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
// How far (in pixels) powder's edges fall off.
constexpr double kPowderEdgeSoftening = 20.0;

// Lets a layer's edges fall off softly over about `reach` pixels: each alpha becomes its blurred
// value squared over the layer's strongest alpha where that is less, so the middle keeps its
// alpha and nothing spreads beyond the paint. A thin area's fall-off is shortened to keep its
// middle.
void SoftenLayerEdges(Gdiplus::Bitmap* layer, double reach);
// The same for a layer's image and its source image.
void SoftenLayerEdges(MakeupLayer& layer, double reach);
