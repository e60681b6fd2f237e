#include "kalyra/ui/SkinResources.h"

using Gdiplus::Color;

Gdiplus::Font *font8, *font11, *font12, *font13, *font15;
Gdiplus::Pen *penSilver1, *penWhite1, *penGrey1, *penOrange2, *penBlack2, *penShadow4, *penPink2, *penSky1, *penSky2,
    *penAmber2;
Gdiplus::SolidBrush *brushBlack, *brushShade, *brushWhite, *brushTeal, *brushPale, *brushGrey, *brushMidGrey,
    *brushLime, *brushRed, *brushDarkGrey, *brushAmber;
Gdiplus::StringFormat *formatNear, *formatCenter, *formatFar;

Gdiplus::Font* MakeSkinFont(const wchar_t* family, float pixels) {
  Gdiplus::FontFamily wanted(family);
  const Gdiplus::FontFamily* use = wanted.IsAvailable() ? &wanted : Gdiplus::FontFamily::GenericSansSerif();
  return new Gdiplus::Font(use, pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
}

namespace {
Gdiplus::StringFormat* MakeFormat(Gdiplus::StringAlignment alignment) {
  auto* f = new Gdiplus::StringFormat(0, 0);
  f->SetAlignment(alignment);
  return f;
}
}  // namespace

void CreateSkinResources() {
  if (font12) return;  // the entries are made once and live for the whole run
  font8 = MakeSkinFont(L"新宋", 8);
  font11 = MakeSkinFont(L"新宋", 11);
  font12 = MakeSkinFont(L"宋体", 12);
  font13 = MakeSkinFont(L"新宋", 13);
  font15 = MakeSkinFont(L"新宋", 15);
  penSilver1 = new Gdiplus::Pen(Color(255, 200, 200, 200), 1);
  penWhite1 = new Gdiplus::Pen(Color(255, 255, 255, 255), 1);
  penGrey1 = new Gdiplus::Pen(Color(255, 195, 195, 195), 1);
  penOrange2 = new Gdiplus::Pen(Color(255, 255, 128, 0), 2);
  penBlack2 = new Gdiplus::Pen(Color(255, 0, 0, 0), 2);
  penShadow4 = new Gdiplus::Pen(Color(128, 95, 95, 95), 4);
  penPink2 = new Gdiplus::Pen(Color(188, 240, 40, 115), 2);
  penSky1 = new Gdiplus::Pen(Color(255, 109, 205, 238), 1);
  penSky2 = new Gdiplus::Pen(Color(255, 109, 205, 238), 2);
  penAmber2 = new Gdiplus::Pen(Color(255, 255, 102, 0), 2);
  brushBlack = new Gdiplus::SolidBrush(Color(255, 0, 0, 0));
  brushShade = new Gdiplus::SolidBrush(Color(100, 0, 0, 0));
  brushWhite = new Gdiplus::SolidBrush(Color(255, 255, 255, 255));
  brushTeal = new Gdiplus::SolidBrush(Color(255, 10, 120, 150));
  brushPale = new Gdiplus::SolidBrush(Color(255, 236, 236, 236));
  brushGrey = new Gdiplus::SolidBrush(Color(255, 153, 153, 153));
  brushMidGrey = new Gdiplus::SolidBrush(Color(255, 128, 128, 128));
  brushLime = new Gdiplus::SolidBrush(Color(255, 196, 251, 39));
  brushRed = new Gdiplus::SolidBrush(Color(255, 255, 0, 0));
  brushDarkGrey = new Gdiplus::SolidBrush(Color(255, 95, 95, 95));
  brushAmber = new Gdiplus::SolidBrush(Color(255, 255, 102, 0));
  formatNear = MakeFormat(Gdiplus::StringAlignmentNear);
  formatCenter = MakeFormat(Gdiplus::StringAlignmentCenter);
  formatFar = MakeFormat(Gdiplus::StringAlignmentFar);
}
