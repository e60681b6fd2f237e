/*
 * Builds and tears down the one set of GDI+ objects that painting code shares. CreateSkinPens
 * fills a SkinPens, taking its fonts from MakeSkinFont and its text layouts from MakeFormat, and
 * FreeSkinPens deletes the same entries and nulls their pointers, so a set can be filled again
 * afterwards. The set owns its objects through raw pointers; whoever paints with them only borrows
 * them. GDI+ must be started before the first call and still be running when the objects are
 * deleted.
 */
#include "kalyra/ui/SkinResources.h"

#include <initializer_list>

using Gdiplus::Color;

// The caller owns the returned font. UnitPixel ties the size to pixels, so the font does not grow
// with the device's DPI.
Gdiplus::Font* MakeSkinFont(const wchar_t* family, float pixels) {
  Gdiplus::FontFamily wanted(family);
  const Gdiplus::FontFamily* use = wanted.IsAvailable() ? &wanted : Gdiplus::FontFamily::GenericSansSerif();
  return new Gdiplus::Font(use, pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
}

namespace {
// Only the horizontal alignment is set; the line alignment keeps its default, so text starts at
// the top of its layout rectangle.
Gdiplus::StringFormat* MakeFormat(Gdiplus::StringAlignment alignment) {
  auto* f = new Gdiplus::StringFormat(0, 0);
  f->SetAlignment(alignment);
  return f;
}
}  // namespace

void CreateSkinPens(SkinPens& p) {
  // font12 stands for the whole set. FreeSkinPens nulls it too, which is what lets a later call
  // create everything again.
  if (p.font12) return;  // the entries are made once and live for the whole run
  p.font8 = MakeSkinFont(L"新宋", 8);
  p.font11 = MakeSkinFont(L"新宋", 11);
  p.font12 = MakeSkinFont(L"宋体", 12);
  p.font13 = MakeSkinFont(L"新宋", 13);
  p.font15 = MakeSkinFont(L"新宋", 15);
  p.penSilver1 = new Gdiplus::Pen(Color(255, 200, 200, 200), 1);
  p.penWhite1 = new Gdiplus::Pen(Color(255, 255, 255, 255), 1);
  p.penGrey1 = new Gdiplus::Pen(Color(255, 195, 195, 195), 1);
  p.penOrange2 = new Gdiplus::Pen(Color(255, 255, 128, 0), 2);
  p.penBlack2 = new Gdiplus::Pen(Color(255, 0, 0, 0), 2);
  // Alpha comes first in Color: 128 of 255 lets about half of the background through.
  p.penShadow4 = new Gdiplus::Pen(Color(128, 95, 95, 95), 4);
  p.penPink2 = new Gdiplus::Pen(Color(188, 240, 40, 115), 2);
  p.penSky1 = new Gdiplus::Pen(Color(255, 109, 205, 238), 1);
  p.penSky2 = new Gdiplus::Pen(Color(255, 109, 205, 238), 2);
  p.penAmber2 = new Gdiplus::Pen(Color(255, 255, 102, 0), 2);
  p.brushBlack = new Gdiplus::SolidBrush(Color(255, 0, 0, 0));
  p.brushShade = new Gdiplus::SolidBrush(Color(100, 0, 0, 0));
  p.brushWhite = new Gdiplus::SolidBrush(Color(255, 255, 255, 255));
  p.brushTeal = new Gdiplus::SolidBrush(Color(255, 10, 120, 150));
  p.brushPale = new Gdiplus::SolidBrush(Color(255, 236, 236, 236));
  p.brushGrey = new Gdiplus::SolidBrush(Color(255, 153, 153, 153));
  p.brushMidGrey = new Gdiplus::SolidBrush(Color(255, 128, 128, 128));
  p.brushLime = new Gdiplus::SolidBrush(Color(255, 196, 251, 39));
  p.brushRed = new Gdiplus::SolidBrush(Color(255, 255, 0, 0));
  p.brushDarkGrey = new Gdiplus::SolidBrush(Color(255, 95, 95, 95));
  p.brushAmber = new Gdiplus::SolidBrush(Color(255, 255, 102, 0));
  p.formatNear = MakeFormat(Gdiplus::StringAlignmentNear);
  p.formatCenter = MakeFormat(Gdiplus::StringAlignmentCenter);
  p.formatFar = MakeFormat(Gdiplus::StringAlignmentFar);
}

void FreeSkinPens(SkinPens& p) {
  // The lists hold the addresses of the members, so the nulling reaches the set itself. Deleting
  // null does nothing, so an unfilled or already freed set passes. An entry added to
  // CreateSkinPens must be added here as well.
  for (Gdiplus::Font** f : {&p.font8, &p.font11, &p.font12, &p.font13, &p.font15}) {
    delete *f;
    *f = nullptr;
  }
  for (Gdiplus::Pen** q : {&p.penSilver1, &p.penWhite1, &p.penGrey1, &p.penOrange2, &p.penBlack2, &p.penShadow4,
                           &p.penPink2, &p.penSky1, &p.penSky2, &p.penAmber2}) {
    delete *q;
    *q = nullptr;
  }
  for (Gdiplus::SolidBrush** b : {&p.brushBlack, &p.brushShade, &p.brushWhite, &p.brushTeal, &p.brushPale, &p.brushGrey,
                                  &p.brushMidGrey, &p.brushLime, &p.brushRed, &p.brushDarkGrey, &p.brushAmber}) {
    delete *b;
    *b = nullptr;
  }
  for (Gdiplus::StringFormat** f : {&p.formatNear, &p.formatCenter, &p.formatFar}) {
    delete *f;
    *f = nullptr;
  }
}
