// The arithmetic and pixel steps of the lip renderer, usable without a view.
#pragma once
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus
class CKalyraView;
struct MakeupLayer;
class CChildDlgMouth;

struct LipBox {
  int minX, minY, maxX, maxY;
};
struct LipColor {
  BYTE red, green, blue;
};

// The lip shape from the points of the outer outline (lip) and of the opening (open): the lip area
// and its 8-pixel edge band on lip, the 3-pixel liner band on liner and, for an open mouth, the
// lip area without the opening on open. The regions these held are deleted.
void BuildLipRegions(MakeupLayer& lip, MakeupLayer& open, MakeupLayer& liner, bool openMouth);
// The box of the first eight points.
LipBox LipBoxOf(const std::vector<POINT>& points);
// The lip colour block: half the lip width beside the lips, twice the lip height above and below,
// clipped to the photo (may come out empty).
RECT LipColorBlock(const LipBox& box, int photoWidth, int photoHeight);
// The liner and lipstick block: 2w x 4h from half a width left of and two heights above the box,
// not clipped.
RECT LipPaintBlock(const LipBox& box);
LipColor LipColorFrom(COLORREF color);
// Hue in whole degrees of the tint rule (truncated).
int TintHueDegrees(int red, int green, int blue);
// The photo under rect re-coloured by texture treatment style (1: a copy of the flat image;
// 4 and above: the photo as it is); the open-mouth pass uses its own settings. Null when the
// rectangle leaves the photo.
Gdiplus::Bitmap* LipTexturePiece(Gdiplus::Bitmap* photo, const RECT& rect, Gdiplus::Bitmap* flatImage, int style,
                                 const LipColor& color, bool openMouth);

// Cuts the highlights (block-sized, null entries skipped) to the lip area: halved inside it
// (0.3 with an open mouth), cleared on the liner band (closed mouth only) and outside.
void CutLipHighlights(Gdiplus::Bitmap* highlights[4], const Gdiplus::Region* area, const Gdiplus::Region* linerBand,
                      const RECT& block, bool openMouth);
// Alpha after the cut for a highlight pixel inside the lip area and off the liner band.
BYTE CutHighlightAlpha(BYTE alpha, bool openMouth);
// The pearl layer rebuilt from the highlights and the two sliders replayed. The highlight sources
// are refreshed only when refreshSources is set: only a lip colour render makes new highlights.
void RebuildPearlLayer(CKalyraView& view, CChildDlgMouth& panel, bool refreshSources);
