// The one palette of the skin. The frame's colour themes add fixed offsets to the six theme
// pictures (blue +64; red +210/-130/-58; green blue -140; violet +132/-153/-80; yellow +166/+7/-206),
// so the base of those pictures is a mid teal blue whose blue stays below 225: the sea-blue theme
// (+64 blue) still shows, and none of the offsets clips a picture flat.
#pragma once
#include "platform/gdiplus/Gdiplus.h"

namespace assets::skins::theme {

using Gdiplus::Color;

// Frame (theme pictures) and the dialogs' caption strips.
inline const Color kCaptionTop(255, 96, 178, 220);
inline const Color kCaptionBottom(255, 52, 140, 196);
inline const Color kSky(255, 64, 156, 210);
inline const Color kSkyDeep(255, 38, 118, 180);
inline const Color kSkyLight(255, 124, 190, 228);
inline const Color kSkyPale(255, 224, 240, 248);
inline const Color kSkyMist(255, 240, 247, 250);

// Accent of the make-up controls: selected plates, filled tracks, check marks.
inline const Color kRose(255, 236, 76, 132);
inline const Color kRoseDeep(255, 206, 48, 106);
inline const Color kRoseLight(255, 246, 150, 182);
inline const Color kRosePale(255, 253, 232, 240);

// Neutral plates and text.
inline const Color kWhite(255, 255, 255, 255);
inline const Color kInk(255, 62, 68, 80);
inline const Color kInkSoft(255, 118, 124, 136);
inline const Color kLine(255, 208, 214, 222);
inline const Color kLineSoft(255, 228, 232, 238);
inline const Color kPlateTop(255, 255, 255, 255);
inline const Color kPlateBottom(255, 236, 239, 243);
inline const Color kPanel(255, 247, 249, 251);

// Guides and warnings.
inline const Color kOrange(255, 255, 102, 0);
inline const Color kRed(255, 232, 72, 72);
inline const Color kGreen(255, 64, 176, 96);

inline Color WithAlpha(const Color& c, BYTE a) { return Color(a, c.GetR(), c.GetG(), c.GetB()); }

}  // namespace assets::skins::theme
