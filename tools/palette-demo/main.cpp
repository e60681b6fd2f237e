// palette-demo [PREFIX]: the main frame with the default model photo on the in-memory desktop.
// Writes the colour bar with each feature's palette (PREFIX-palette-NAME.png), the frame with the
// bar docked (PREFIX-frame.png), and the view before and after a swatch click recolours the blush
// (PREFIX-before.png, PREFIX-after.png).
#include <cstdio>
#include <cstring>
#include <string>

#include "LeftBarDemo.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/core/CodePage.h"

namespace {

// Shrinks the six-point outline starting at a to 7/10 of its size around its centre, so the blush
// stays inside the anchors. The caller must pass a pointer with six consecutive points behind it.
// The centre is the mean of the six, in whole pixels; with the centre at x = 100, a corner at x =
// 130 moves to 100 + 30 * 7 / 10 = 121.
std::vector<POINT> Cheek(const POINT* a) {
  int cx = 0, cy = 0;
  for (int i = 0; i < 6; ++i) cx += a[i].x, cy += a[i].y;
  cx /= 6;
  cy /= 6;
  std::vector<POINT> points;
  // Multiplying before dividing matters in integer arithmetic: 7 / 10 on its own is 0 and would
  // collapse each point onto the centre.
  for (int i = 0; i < 6; ++i) points.push_back({cx + (a[i].x - cx) * 7 / 10, cy + (a[i].y - cy) * 7 / 10});
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  // Any first argument with a leading dash ends the run here, so a prefix cannot start with one;
  // only --help returns 0.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || argv[1][0] == '-')) {
    std::printf("usage: palette-demo [PREFIX]\n");
    return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "palette-demo");
  leftbardemo::BarSession session(LEFTBAR_DEMO_RUNTIME, true);
  if (!session.Ready()) return 1;
  auto& bars = *dynamic_cast<BarServices*>(theApp.frameServices);
  CBarLeft& bar = bars.leftBar;
  CBarColor& colors = bars.colorBar;
  CKalyraView* view = session.Frame().view;
  auto& desk = session.Desk();
  // Puts the colour bar directly on top of the bottom bar, equally wide and as high as its
  // background image.
  auto dock = [&] {
    CRect b;
    bars.bottomBar.GetWindowRect(&b);
    const int h = SkinHeight(skinImages.tcck_bg);
    colors.MoveWindow(b.left, b.top - h, b.Width(), h);
    colors.ShowBar(true);
  };
  int written = 0;
  // The count is the number of colours the bar shows: three for eye shadow, two for blush. The
  // variant picks the palette within a tab and, for tab 2, the foundation mode as well.
  const struct {
    int tab, variant, count;
    const char* name;
  } shots[] = {{1, 0, 1, "hair"},        {2, 0, 1, "foundation-liquid"}, {2, 1, 1, "foundation-powder"},
               {3, 0, 1, "pupils"},      {4, 0, 3, "eye-shadow"},        {5, 0, 1, "eyeliner"},
               {6, 0, 1, "eyelashes"},   {7, 0, 1, "eyebrows"},          {8, 0, 1, "lips"},
               {9, 0, 2, "blush"}};
  for (const auto& s : shots) {
    bar.SelectFeatureTab(s.tab);
    if (s.tab == 2) bar.SelectFoundationMode(s.variant);
    dock();
    colors.SetPalette(s.tab, s.variant);
    // Set directly, after SetPalette and before the paint, so the shot shows this state. The last
    // colour is the active one, for eye shadow index 2 of 0 to 2.
    colors.colorCount = s.count;
    colors.activeColor = s.count - 1;
    colors.markedSwatch = 2;
    colors.OnPaint();
    desk.Pump();
    const std::wstring path = prefix + L"-palette-" + platform::Utf8ToWide(s.name) + L".png";
    if (desk.SaveWindowShot(colors.m_hWnd, path)) ++written;
  }
  // The blush on both cheeks, single colour, at half strength as applied, listed in the history.
  bar.SelectFeatureTab(9);
  bar.blush.SetBlushColorMode(BlushFill::Single);
  POINT anchors[kMakeupAnchorCount];
  bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
  // The outlines and the colour must be in the layers before the two build calls below.
  view->blushLayer[0].points = Cheek(anchors + anchor::kLeftCheek);
  view->blushLayer[1].points = Cheek(anchors + anchor::kRightCheek);
  for (MakeupLayer& cheek : view->blushLayer) cheek.colors[0] = colors.CurrentColor(0);
  bar.blush.BuildBlushLayerLeft();
  bar.blush.BuildBlushLayerRight();
  view->blushLayer[0].name = L"左腮红";
  view->blushLayer[1].name = L"右腮红";
  for (MakeupLayer& cheek : view->blushLayer) {
    // Both images get the same factor, so the picture shown and its source keep matching strength.
    CKalyraView::ScaleAlpha(cheek.image.get(), 0.5);
    CKalyraView::ScaleAlpha(cheek.sourceImage.get(), 0.5);
  }
  bars.rightBar.recordList.AddRecord(&view->blushLayer[0]);
  bars.rightBar.recordList.AddRecord(&view->blushLayer[1]);
  view->ComposeMakeupLayers();
  view->Invalidate(FALSE);
  bar.SelectFeatureTab(9);
  dock();
  colors.SetPalette(9, 0);
  desk.Pump();
  written += desk.SaveWindowShot(view->m_hWnd, prefix + L"-before.png");
  // A click on swatch 4 (240, 124, 168), the active colour being the first.
  const Gdiplus::Color beforeCheek = [&] {
    // Read before the click and kept by value, since the click changes the layer.
    Gdiplus::Color c;
    view->blushLayer[0].image->GetPixel(view->blushLayer[0].image->GetWidth() / 2,
                                        view->blushLayer[0].image->GetHeight() / 2, &c);
    return c;
  }();
  // The swatch rectangle is in the bar's client coordinates, while the desktop takes its pointer
  // position in screen coordinates.
  POINT p = SwatchRect(4).CenterPoint();
  colors.ClientToScreen(&p);
  desk.MoveTo(p.x, p.y);
  desk.Click(p.x, p.y);
  desk.Pump();
  written += desk.SaveWindowShot(view->m_hWnd, prefix + L"-after.png");
  written += desk.SaveScreenshot(prefix + L"-frame.png");
  Gdiplus::Color afterCheek;
  // Goes through the layer again instead of keeping an image pointer from before the click, which
  // a recolour could replace.
  view->blushLayer[0].image->GetPixel(view->blushLayer[0].image->GetWidth() / 2,
                                      view->blushLayer[0].image->GetHeight() / 2, &afterCheek);
  std::printf("left cheek centre (%d, %d, %d, %d) -> (%d, %d, %d, %d)\n", beforeCheek.GetR(), beforeCheek.GetG(),
              beforeCheek.GetB(), beforeCheek.GetA(), afterCheek.GetR(), afterCheek.GetG(), afterCheek.GetB(),
              afterCheek.GetA());
  std::printf("marked swatch %d, colour 0 = (%d, %d, %d), %d files\n", colors.markedSwatch, colors.currentRed[0],
              colors.currentGreen[0], colors.currentBlue[0], written);
  // Ten palette shots plus before, after and frame make 13; a single failed save turns the exit
  // code to 1.
  return written == 13 ? 0 : 1;
}
