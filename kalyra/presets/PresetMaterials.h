// Which material files a preset's eye components load, from the material names it stores.
#pragma once
#include <vector>

#include "platform/core/CString.h"

// Eye-shadow part pictures: "Yanying\png\" + the name without its extension + "-i.png", one to
// three parts by the name's "dan-", "-d-" or "-t-" (tested in that order, the last match wins);
// a name with none of them is one part.
std::vector<CString> EyeShadowPartPaths(const CString& name);
// Eyeliner parts 1 to 4 in "Yanxian\LayerYanXian\", eyelash parts 1 and 2 in
// "Jiemaogao\LayerJieMao\": the name's "-l.jpg" becomes "-" + k + "-l.png".
std::vector<CString> EyelinerPartPaths(const CString& name);
std::vector<CString> EyelashPartPaths(const CString& name);
// The lens picture in "Tongkong\".
CString LensPicturePath(const CString& name);
// Lens radius in template pixels from the lens-size slider's position, unclamped: a preset
// rendered with a position under 10 draws no lens.
inline int PresetLensRadius(int sliderPosition) { return sliderPosition * 10 / 100; }
