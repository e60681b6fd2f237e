// lips-demo [PREFIX] [RUNTIME]: the lips tab of the main frame on the in-memory desktop. Lip
// colour with its first three templates, a liner and a lipstick are applied by clicking their
// thumbnails, each shown with the gloss off and full, then the lip colour and the lipstick again
// with the mouth opening left free (the inner outline button); every state gives PREFIX-NAME.png (the
// window) and PREFIX-NAME-mouth.png (the made-up mouth enlarged three times). For each state it
// prints how many overlay pixels lie away from the lips (more than 6 pixels outside them).
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "LeftBarDemo.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"
#include "tools/common/DemoArgs.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

bool SavePng(Gdiplus::Bitmap* b, const std::wstring& path) {
  Gdiplus::CLSID png{};
  return b && Gdiplus::FindEncoderByMime(L"image/png", &png) && b->Save(path.c_str(), &png) == Gdiplus::Ok;
}

// The made-up photo around the mouth, three times enlarged.
bool SaveMouth(CKalyraView& v, const std::wstring& path) {
  if (!v.workPhoto || !v.makeupOverlay) return false;
  const LipBox box = LipBoxOf(std::vector<POINT>(&v.controlPoints[control::kMouth], &v.controlPoints[control::kMouth] + 8));
  const int w = box.maxX - box.minX, h = box.maxY - box.minY;
  const int x = std::max(0, box.minX - w / 3), y = std::max(0, box.minY - h);
  const int cw = std::min(static_cast<int>(v.workPhoto->GetWidth()) - x, w + 2 * (w / 3));
  const int ch = std::min(static_cast<int>(v.workPhoto->GetHeight()) - y, 3 * h);
  BitmapPtr crop(v.workPhoto->Clone(x, y, cw, ch, PixelFormat32bppARGB));
  BitmapPtr over(v.makeupOverlay->Clone(x, y, cw, ch, PixelFormat32bppARGB));
  if (!crop || !over) return false;
  {
    Gdiplus::Graphics g(crop.get());
    g.DrawImage(over.get(), 0, 0, cw, ch);
  }
  BitmapPtr big(ResampleBitmap(3 * cw, 3 * ch, crop.get()));
  return SavePng(big.get(), path);
}

// Overlay pixels of visible alpha more than 6 pixels outside the outer lip curve.
int StrayPixels(CKalyraView& v) {
  PackedPixels p;
  if (!ReadPixels(v.makeupOverlay.get(), p)) return -1;
  const POINT* mouth = &v.controlPoints[control::kMouth];
  std::unique_ptr<Gdiplus::Region> near(ClosedCurveRegion(mouth, 8));
  std::unique_ptr<Gdiplus::Region> band(ClosedCurveBandRegion(mouth, 8, 12.0f));
  near->Union(band.get());
  const auto inside = RegionInsideMask(near.get(), 0, 0, p.width, p.height);
  int stray = 0;
  for (size_t i = 0; i < p.Count(); ++i)
    if (p.bytes[i * 4 + 3] > 24 && !inside[i]) ++stray;
  return stray;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = AnswerDemoOptions(argc, argv, "usage: lips-demo [PREFIX] [RUNTIME]\n"); code >= 0) return code;
  const std::filesystem::path runtime = argc > 2 ? argv[2] : LIPS_DEMO_RUNTIME;
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "lips-demo");
  leftbardemo::BarSession session(runtime, true);
  if (!session.Ready() || !session.Frame().view) return 1;
  CBarLeft& bar = session.Bar();
  CKalyraView& view = *session.Frame().view;
  CChildDlgMouth& lips = bar.panelSet.lipsPanel;
  // The session's program folder holds the skins and pictures; the materials come from the runtime.
  const auto demoFolder = std::filesystem::temp_directory_path() / ("kalyra_frame_demo_" + std::to_string(getpid()));
  std::error_code linked;
  std::filesystem::create_symlink(runtime / "Shangzhuang", demoFolder / "Shangzhuang", linked);
  session.Click(bar.window.tabButtons[kTabLips].rect);
  std::printf("lips panel: %d materials, %d per page, window %d\n", lips.grid.Count(), lips.grid.thumbnailsPerPage, lips.m_hWnd != nullptr);

  auto clickThumbnail = [&](int slot) {
    POINT p = lips.grid.thumbnailRects[slot].CenterPoint();
    lips.ClientToScreen(&p);
    session.Desk().MoveTo(p.x, p.y);
    session.Desk().Click(p.x, p.y);
    session.Desk().Advance(1000);
    session.Desk().Pump();
  };
  auto gloss = [&](int position) {
    lips.pearlSlider.SetPos(position);
    lips.OnSliderStrength(nullptr, nullptr);
    lips.pearlStrengthSlider.SetPos(position);
    lips.OnSliderPearlStrength(nullptr, nullptr);
  };
  int written = 0, stray = 0;
  auto shoot = [&](const std::string& name) {
    const std::wstring base = prefix + L"-" + platform::Utf8ToWide(name);
    const bool ok = session.Shot(base + L".png") && SaveMouth(view, base + L"-mouth.png");
    const int s = StrayPixels(view);
    stray += s;
    std::printf("%s: %s, %d overlay pixels away from the lips\n", name.c_str(), ok ? "written" : "not written", s);
    written += ok;
  };
  auto withAndWithoutGloss = [&](const std::string& name) {
    gloss(0);
    shoot(name + "-nogloss");
    gloss(100);
    shoot(name + "-gloss");
  };

  const char* colours[] = {"colour-softlight", "colour-normal", "colour-replace"};
  for (int k = 0; k < 3; ++k) {
    clickThumbnail(k);
    withAndWithoutGloss(colours[k]);
  }
  session.Click(bar.window.lipSubTabs[1].rect);
  clickThumbnail(0);
  withAndWithoutGloss("liner");
  bar.SelectLipMode(2);
  session.Desk().Pump();
  clickThumbnail(0);
  withAndWithoutGloss("lipstick");

  // The inner outline button twice: the mouth opening is left free, the outline handles hidden.
  auto clickButton = [&](const CRect& r) {
    POINT p = r.CenterPoint();
    lips.ClientToScreen(&p);
    session.Desk().MoveTo(p.x, p.y);
    session.Desk().Click(p.x, p.y);
    session.Desk().Advance(1000);
    session.Desk().Pump();
  };
  clickButton(lips.outlineButtons[1].rect);
  clickButton(lips.outlineButtons[1].rect);
  session.Click(bar.window.lipSubTabs[0].rect);
  clickThumbnail(1);
  withAndWithoutGloss("open-colour-normal");
  bar.SelectLipMode(2);
  session.Desk().Pump();
  clickThumbnail(1);
  withAndWithoutGloss("open-lipstick");
  return written == 14 && stray == 0 ? 0 : 1;
}
