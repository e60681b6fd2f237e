// The fonts, pens, brushes and string formats with which every self-drawn window writes its texts
// and draws its frames. Made once at start-up, never changed or freed.
#pragma once
#include "platform/gdiplus/Gdiplus.h"

struct SkinPens {
  Gdiplus::Font *font8{}, *font11{}, *font12{}, *font13{}, *font15{};
  Gdiplus::Pen *penSilver1{}, *penWhite1{}, *penGrey1{}, *penOrange2{}, *penBlack2{}, *penShadow4{}, *penPink2{},
      *penSky1{}, *penSky2{}, *penAmber2{};
  Gdiplus::SolidBrush *brushBlack{}, *brushShade{}, *brushWhite{}, *brushTeal{}, *brushPale{}, *brushGrey{},
      *brushMidGrey{}, *brushLime{}, *brushRed{}, *brushDarkGrey{}, *brushAmber{};
  Gdiplus::StringFormat *formatNear{}, *formatCenter{}, *formatFar{};
};

// Creates every entry of the set once; later calls change nothing.
void CreateSkinPens(SkinPens& pens);
// Deletes every entry and empties the set (tests and tools; the program's set lives for the whole run).
void FreeSkinPens(SkinPens& pens);

// A font of the family at a pixel size, in the generic sans-serif family when the family is not
// installed.
Gdiplus::Font* MakeSkinFont(const wchar_t* family, float pixels);
