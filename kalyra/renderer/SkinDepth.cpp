#include "kalyra/renderer/SkinDepth.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

double Luma(double b, double g, double r) { return 0.114 * b + 0.587 * g + 0.299 * r; }

// Where a layer's alpha is not 0, grown by `grow` and clipped to [x0, x1) x [y0, y1); empty when
// all is clear.
struct Box {
  int left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
};

Box PaintedBox(const BYTE* pixels, int w, Box within, int grow) {
  Box box{within.right, within.bottom, within.left, within.top};
  for (int y = within.top; y < within.bottom; ++y)
    for (int x = within.left; x < within.right; ++x)
      if (pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
      }
  if (box.empty()) return box;
  return {std::max(within.left, box.left - grow), std::max(within.top, box.top - grow),
          std::min(within.right, box.right + grow), std::min(within.bottom, box.bottom + grow)};
}

}  // namespace

double LightestOverSkin(double skinBrightness) { return 1.25 * skinBrightness + 12.0; }

namespace {

// The skin's colour under the painted part of a layer at (left, top), averaged over `reach`
// pixels, one plane a channel (B, G, R); empty when nothing is painted over the photo.
struct SkinUnder {
  Box part{0, 0, 0, 0};
  std::vector<BYTE> planes[3];
  int width = 0;
  const BYTE* At(int c, int x, int y) const { return &planes[c][static_cast<size_t>(y - part.top) * width + x - part.left]; }
};

SkinUnder SkinUnderLayer(const Gdiplus::Bitmap* layer, int left, int top, const Gdiplus::Bitmap* photo, double reach) {
  SkinUnder under;
  const int w = static_cast<int>(layer->GetWidth()), h = static_cast<int>(layer->GetHeight());
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  const Box over{std::max(0, -left), std::max(0, -top), std::min(w, pw - left), std::min(h, ph - top)};
  if (over.empty()) return under;
  const int grow = reach > 0 ? runlength::MakeCurve(reach).L : 0;
  under.part = PaintedBox(layer->PixelBytes(), w, over, grow);
  if (under.part.empty()) return under;
  const int cw = under.part.right - under.part.left, ch = under.part.bottom - under.part.top;
  under.width = cw;
  for (std::vector<BYTE>& plane : under.planes) plane.resize(static_cast<size_t>(cw) * ch);
  const BYTE* pixels = photo->PixelBytes();
  for (int y = 0; y < ch; ++y) {
    const BYTE* from = pixels + (static_cast<size_t>(y + under.part.top + top) * pw + under.part.left + left) * 4;
    for (int x = 0; x < cw; ++x)
      for (int c = 0; c < 3; ++c) under.planes[c][static_cast<size_t>(y) * cw + x] = from[4 * x + c];
  }
  if (reach > 0)
    for (std::vector<BYTE>& plane : under.planes) runlength::BlurAlphaPlane(plane.data(), cw, ch, reach, reach);
  return under;
}

}  // namespace

void KeepSkinDepth(Gdiplus::Bitmap* layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                   DepthHue hue) {
  if (!layer || !photo || layer == photo) return;
  const SkinUnder skin = SkinUnderLayer(layer, left, top, photo, reach);
  if (skin.part.empty()) return;
  const int w = static_cast<int>(layer->GetWidth());
  BYTE* const out = layer->PixelBytes();
  for (int y = skin.part.top; y < skin.part.bottom; ++y) {
    for (int x = skin.part.left; x < skin.part.right; ++x) {
      BYTE* q = out + (static_cast<size_t>(y) * w + x) * 4;
      if (q[3] == 0) continue;
      const double s[3] = {static_cast<double>(*skin.At(0, x, y)), static_cast<double>(*skin.At(1, x, y)),
                           static_cast<double>(*skin.At(2, x, y))};
      const double l = Luma(q[0], q[1], q[2]), most = LightestOverSkin(Luma(s[0], s[1], s[2]));
      if (l <= most) continue;
      const double scale = most / l;
      const double skinLuma = std::max(Luma(s[0], s[1], s[2]), 1.0);
      for (int c = 0; c < 3; ++c) {
        // Each channel as a share of the luma, taken towards the skin's by as much as the colour
        // is darkened when the hue follows the skin.
        double share = q[c] / l;
        if (hue == DepthHue::Skin) share = s[c] / skinLuma + scale * (share - s[c] / skinLuma);
        q[c] = static_cast<BYTE>(std::clamp(share * most + 0.5, 0.0, 255.0));
      }
    }
  }
}

void LimitSkinDifference(Gdiplus::Bitmap* layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                         double most) {
  if (!layer || !photo || layer == photo || !(most > 0)) return;
  const SkinUnder skin = SkinUnderLayer(layer, left, top, photo, reach);
  if (skin.part.empty()) return;
  const int w = static_cast<int>(layer->GetWidth());
  BYTE* const out = layer->PixelBytes();
  for (int y = skin.part.top; y < skin.part.bottom; ++y)
    for (int x = skin.part.left; x < skin.part.right; ++x) {
      BYTE* q = out + (static_cast<size_t>(y) * w + x) * 4;
      if (q[3] == 0) continue;
      double difference = 0;
      for (int c = 0; c < 3; ++c) difference += std::abs(q[c] - *skin.At(c, x, y));
      difference /= 3;
      if (difference > most) q[3] = static_cast<BYTE>(q[3] * most / difference + 0.5);
    }
}

void LimitLayerSkinDifference(MakeupLayer& layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                              double most) {
  LimitSkinDifference(layer.image.get(), left, top, photo, reach, most);
  LimitSkinDifference(layer.sourceImage.get(), left, top, photo, reach, most);
}

void KeepLayerSkinDepth(MakeupLayer& layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                        DepthHue hue) {
  KeepSkinDepth(layer.image.get(), left, top, photo, reach, hue);
  KeepSkinDepth(layer.sourceImage.get(), left, top, photo, reach, hue);
}

void SoftenLayerEdges(Gdiplus::Bitmap* layer, double reach) {
  if (!layer || reach <= 0) return;
  const int w = static_cast<int>(layer->GetWidth()), h = static_cast<int>(layer->GetHeight());
  if (w <= 0 || h <= 0) return;
  BYTE* const pixels = layer->PixelBytes();
  std::vector<BYTE> alpha(static_cast<size_t>(w) * h);
  int strongest = 0;
  for (size_t i = 0; i < alpha.size(); ++i) strongest = std::max<int>(strongest, alpha[i] = pixels[i * 4 + 3]);
  if (strongest == 0) return;
  // A thin area (a band under the eye) would lose its middle: the fall-off reaches at most a
  // third of its thickness, twice the area painted at half the strongest alpha or more over the
  // length of its edge (a band's thickness, a disc's radius).
  size_t painted = 0, edge = 0;
  auto strong = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && 2 * alpha[static_cast<size_t>(y) * w + x] >= strongest;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (strong(x, y)) {
        ++painted;
        edge += !strong(x - 1, y) || !strong(x + 1, y) || !strong(x, y - 1) || !strong(x, y + 1);
      }
  if (edge == 0) return;
  reach = std::min(reach, 2.0 * static_cast<double>(painted) / static_cast<double>(edge) / 3.0);
  if (reach <= 0) return;
  runlength::BlurAlphaPlane(alpha.data(), w, h, reach, reach);
  for (size_t i = 0; i < alpha.size(); ++i)
    pixels[i * 4 + 3] = static_cast<BYTE>(std::min<int>((alpha[i] * alpha[i] + strongest / 2) / strongest, pixels[i * 4 + 3]));
}

void SoftenLayerEdges(MakeupLayer& layer, double reach) {
  SoftenLayerEdges(layer.image.get(), reach);
  SoftenLayerEdges(layer.sourceImage.get(), reach);
}
