// --blush MODE (1 single colour, 2 two-colour gradient): blush on both cheeks, each outlined by
// its cheek's six makeup anchors, as the program makes a new blush: one colour halved, the
// gradient in the colour bar's first two blush colours. --blush-angle sets the blush panel's
// gradient-angle slider (0 to 360) and --blush-strength the history list's strength in percent
// (default 50, what the program gives a new blush) for the blush that follows.
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

int g_strength = 50;

bool Strength(MakeupSession&, const std::string& value) { return ParseInt(value, 0, 100, g_strength); }
bool CheckStrength(const std::string& value) {
  int v;
  return ParseInt(value, 0, 100, v);
}
bool CheckAngle(const std::string& value) {
  int v;
  return ParseInt(value, 0, 360, v);
}
bool CheckMode(const std::string& value) {
  int v;
  return ParseInt(value, 1, 2, v);
}

// The history list's strength slider: each alpha of the image is its source's times the percent.
void ApplyStrength(MakeupLayer& layer, int percent) {
  if (!layer.image || !layer.sourceImage) return;
  imaging::BitmapLock image(layer.image.get()), source(layer.sourceImage.get());
  if (!image.ok() || !source.ok()) return;
  const int w = static_cast<int>(layer.image->GetWidth()), h = static_cast<int>(layer.image->GetHeight());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.bits()[y * image.stride() + x * 4 + 3] =
          static_cast<BYTE>(source.bits()[y * source.stride() + x * 4 + 3] * percent / 100);
}

bool Angle(MakeupSession& s, const std::string& value) {
  int angle = 0;
  if (!ParseInt(value, 0, 360, angle)) return false;
  s.blushPanel.angleSlider.SetPos(angle);
  return true;
}

bool Blush(MakeupSession& s, const std::string& value) {
  int mode = 0;
  if (!ParseInt(value, 1, 2, mode)) return false;
  s.bar.blush.SetBlushColorMode(static_cast<BlushFill>(mode));  // the number of colours
  POINT anchors[kMakeupAnchorCount];
  s.bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
  // Anchors 0-5 lie on the left cheek, 6-11 on the right one; the blush takes the apple of the
  // cheek, their outline drawn in to 70 % about its centre.
  auto cheek = [](const POINT* a) {
    int cx = 0, cy = 0;
    for (int i = 0; i < 6; ++i) cx += a[i].x, cy += a[i].y;
    cx /= 6;
    cy /= 6;
    std::vector<POINT> points;
    for (int i = 0; i < 6; ++i) points.push_back({cx + (a[i].x - cx) * 7 / 10, cy + (a[i].y - cy) * 7 / 10});
    return points;
  };
  s.view.blushLayer[0].points = cheek(anchors + anchor::kLeftCheek);
  s.view.blushLayer[1].points = cheek(anchors + anchor::kRightCheek);
  if (mode == 2)
    for (MakeupLayer& cheek : s.view.blushLayer) {
      cheek.colors[0] = RGB(244, 111, 110);
      cheek.colors[1] = RGB(214, 146, 161);
    }
  s.bar.blush.BuildBlushLayerLeft();
  s.bar.blush.BuildBlushLayerRight();
  if (mode == 1)
    for (MakeupLayer& cheek : s.view.blushLayer) {
      CKalyraView::ScaleAlpha(cheek.image.get(), 0.5);
      CKalyraView::ScaleAlpha(cheek.sourceImage.get(), 0.5);
    }
  ApplyStrength(s.view.blushLayer[0], g_strength);
  ApplyStrength(s.view.blushLayer[1], g_strength);
  s.AddOverlay(s.view.blushLayer[0]);
  s.AddOverlay(s.view.blushLayer[1]);
  return true;
}

const RegisterMakeupOption kAngle{
    {"--blush-angle", "DEGREES", "gradient angle of the blush (0 to 360)", Angle, true, CheckAngle}};
const RegisterMakeupOption kStrength{{"--blush-strength", "PERCENT", "history strength of the blush (default 50)",
                                      Strength, true, CheckStrength}};
const RegisterMakeupOption kBlush{
    {"--blush", "MODE", "blush on both cheeks: 1 single colour, 2 gradient", Blush, false, CheckMode}};

}  // namespace
