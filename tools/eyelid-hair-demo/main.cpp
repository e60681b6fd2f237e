// eyelid-hair-demo [PREFIX]: the main frame with the default model photo on the in-memory
// desktop. On the double-eyelid tab the drawing switch is clicked and five points are clicked
// along each upper lid (PREFIX-eyelid-frame.png, PREFIX-eyelid.png: the made-up photo around the
// eyes). On the hair-dye tab the dye brush paints the hair in one palette colour, the dye is
// saved, and a second colour is painted (PREFIX-hair-frame.png, PREFIX-hair.png).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LeftBarDemo.h"
#include "foundation/imaging/BrushStroke.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using Desk = platform::headless::HeadlessDesktop;

// A photo pixel in the view's client area.
POINT ViewClient(CKalyraView& view, POINT photo) {
  const CRect& d = view.displayRect;
  const int w = static_cast<int>(view.workPhoto->GetWidth()), h = static_cast<int>(view.workPhoto->GetHeight());
  return POINT{d.left + (2 * photo.x + 1) * d.Width() / (2 * w), d.top + (2 * photo.y + 1) * d.Height() / (2 * h)};
}

POINT ViewPoint(CKalyraView& view, POINT photo) {
  POINT p = ViewClient(view, photo);
  view.ClientToScreen(&p);
  return p;
}

void ClickWindow(Desk& desk, CWnd& w, POINT client) {
  w.ClientToScreen(&client);
  desk.MoveTo(client.x, client.y);
  desk.Click(client.x, client.y);
  desk.Advance(600);
}

// A brush stroke through photo points, as the pointer would draw it.
void Drag(Desk& desk, CKalyraView& view, const std::vector<POINT>& photoPoints) {
  POINT s = ViewPoint(view, photoPoints.front());
  desk.MoveTo(s.x, s.y);
  desk.Press(s.x, s.y);
  for (size_t i = 1; i < photoPoints.size(); ++i) {
    const POINT a = photoPoints[i - 1], b = photoPoints[i];
    for (int k = 1; k <= 8; ++k) {
      const POINT q = ViewPoint(view, {a.x + (b.x - a.x) * k / 8, a.y + (b.y - a.y) * k / 8});
      desk.MoveTo(q.x, q.y);
      desk.Advance(15);
    }
  }
  const POINT e = ViewPoint(view, photoPoints.back());
  desk.Release(e.x, e.y);
  desk.Advance(600);
}

// The photo with the makeup over it, cut to the rectangle and enlarged, written as PNG.
bool SaveMadeUp(CKalyraView& view, const CRect& part, int scale, const std::wstring& path) {
  if (!view.workPhoto) return false;
  Gdiplus::Bitmap out(part.Width() * scale, part.Height() * scale, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&out);
    const INT w = static_cast<INT>(view.workPhoto->GetWidth()), h = static_cast<INT>(view.workPhoto->GetHeight());
    g.DrawImage(view.workPhoto.get(), -part.left * scale, -part.top * scale, w * scale, h * scale);
    if (view.makeupOverlay)
      g.DrawImage(view.makeupOverlay.get(), -part.left * scale, -part.top * scale, w * scale, h * scale);
  }
  Gdiplus::CLSID png;
  return Gdiplus::FindEncoderByMime(L"image/png", &png) && out.Save(path.c_str(), &png) == Gdiplus::Ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '-')) {
    std::printf("usage: eyelid-hair-demo [PREFIX]\n");
    return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "eyelid-hair-demo");
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  if (!session.Ready() || !session.Frame().view || !session.Frame().view->workPhoto) return 1;
  auto& bars = *dynamic_cast<BarServices*>(theApp.frameServices);
  CBarLeft& bar = bars.leftBar;
  CBarColor& colors = bars.colorBar;
  CKalyraView& view = *session.Frame().view;
  Desk& desk = session.Desk();
  int written = 0;

  // ---- Double eyelid: five points along each upper lid, a little above it.
  bar.SelectFeatureTab(kTabDoubleEyelid);
  desk.Pump();
  desk.Advance(1200);  // the tip has shown a few frames
  CChildDlgShuangYanPi& eyelid = bar.panelSet.eyelidPanel;
  ClickWindow(desk, eyelid, eyelid.drawButton.rect.CenterPoint());
  CRect eyes(view.workPhoto->GetWidth(), view.workPhoto->GetHeight(), 0, 0);
  for (int first : {control::kLeftEye, control::kRightEye}) {
    const POINT* e = &view.controlPoints[first];
    const int lid = std::max(4, static_cast<int>(e[control::kEyeLowerLid].y - e[control::kEyeUpperLid].y));
    const int order[5] = {0, 7, 6, 5, 4};  // left corner along the upper lid to the right corner
    for (int k = 0; k < 5; ++k) {
      POINT p = e[order[k]];
      // The crease runs just above the lid, closer to it at the corners.
      const int lift = (k == 0 || k == 4) ? lid * 3 / 10 : lid * 2 / 5;
      p.y -= lift;
      p.x += k == 0 ? lid / 3 : k == 4 ? -lid / 3 : 0;
      ClickWindow(desk, view, ViewClient(view, p));
      eyes.left = std::min<LONG>(eyes.left, p.x);
      eyes.right = std::max<LONG>(eyes.right, p.x);
      eyes.top = std::min<LONG>(eyes.top, p.y);
      eyes.bottom = std::max<LONG>(eyes.bottom, p.y);
    }
  }
  // A thinner crease suits this small portrait: the thickness slider rebuilds both.
  eyelid.thicknessSlider.SetPos(6);
  eyelid.OnSliderThickness(nullptr, nullptr);
  eyelid.thicknessSlider.RenderBitmap();
  eyelid.OnPaint();
  std::printf("eyelid points placed %d, creases %s %s\n", eyelid.pointCount, view.eyelidLayer[0] ? "first" : "-",
              view.eyelidLayer[1] ? "second" : "-");
  desk.Pump();
  written += desk.SaveScreenshot(prefix + L"-eyelid-frame.png");
  eyes.InflateRect(30, 30);
  written += SaveMadeUp(view, eyes, 3, prefix + L"-eyelid.png");

  // ---- Hair dye: one colour on the image's left side of the hair, kept, a second on the right.
  bar.SelectFeatureTab(kTabHairDye);
  desk.Pump();
  CChildDlgFaXing& hair = bar.panelSet.hairPanel;
  ClickWindow(desk, hair, hair.dyeBrushButton.rect.CenterPoint());
  hair.brushSizeSlider.SetPos(10);
  hair.OnSliderBrushSize(nullptr, nullptr);
  colors.SetPalette(kTabHairDye, 0);
  const int photoW = static_cast<int>(view.workPhoto->GetWidth());
  // Strokes over the default portrait's hair (400 pixels wide), kept about the smoothing radius
  // inside its outline: rows across the crown, then down beside the temple. The face curve keeps
  // the dye off the face and the fringe below it.
  auto paint = [&](int side) {
    auto at = [&](int x, int y) {
      const int mx = side == 0 ? x : 408 - x;
      return POINT{mx * photoW / 400, y * photoW / 400};
    };
    const int rows[][2] = {{50, 140}, {62, 114}, {76, 98}, {90, 88}};
    for (const auto& r : rows) Drag(desk, view, {at(r[1], r[0]), at((r[1] + 200) / 2, r[0] - 3), at(200, r[0])});
    for (int x : {76, 86, 96}) Drag(desk, view, {at(x, 105), at(x, 160), at(x + 4, 205)});
  };
  // The frame made here has not run the view's first update, which makes the brush engine.
  if (!PaintCoreStroke()) PaintCoreCreate();
  hair.OnSliderBrushSize(nullptr, nullptr);
  colors.ApplyPaletteColor(15, 0);  // a red
  paint(0);
  ClickWindow(desk, hair, hair.saveButton.rect.CenterPoint());
  colors.ApplyPaletteColor(4, 0);  // a violet
  paint(1);
  std::printf("hair: %zu kept layers, dye %d, edit mode %d\n", view.hairPaint.committedLayers.size(),
              view.hairPaint.present, static_cast<int>(view.editMode));
  desk.Pump();
  written += desk.SaveScreenshot(prefix + L"-hair-frame.png");
  const CRect head(0, 0, photoW, static_cast<int>(view.workPhoto->GetHeight()));
  written += SaveMadeUp(view, head, 1, prefix + L"-hair.png");
  std::printf("%d files\n", written);
  return written == 4 ? 0 : 1;
}
