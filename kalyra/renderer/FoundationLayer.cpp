/*
 * Builds the foundation makeup for a face as a bitmap of one colour whose alpha alone varies.
 * BuildFoundationRegion runs first: it makes the region and an empty image, and moves the region
 * from photo to layer coordinates by the origin it hands back. BuildFoundationLayer needs that
 * same origin to bring the face region and anchor areas into the same coordinates, then fills the
 * image through FillLayerSpans and blurs it. The blurred result replaces the layer's image, and a
 * copy goes to its sourceImage.
 */
#include "kalyra/renderer/FoundationLayer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlur.h"
#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/SpanSet.h"

namespace {

// Anchor groups 1 to 6 as (first, count) in the anchor set.
constexpr int kAnchorGroups[6][2] = {
    {anchor::kLeftCheek, anchor::kCheekCount},   {anchor::kRightCheek, anchor::kCheekCount},
    {anchor::kForehead, anchor::kForeheadCount}, {anchor::kLeftEye, anchor::kEyeCount},
    {anchor::kRightEye, anchor::kEyeCount},      {anchor::kMouth, anchor::kMouthCount}};

// Alphas out of 255: base for skin outside the anchor groups, middle for groups 3 to 6, high for
// the two cheeks.
struct CoverageLevel {
  uint8_t base, middle, high;
};

CoverageLevel LevelValues(int level) {
  if (level == 1) return {90, 110, 120};
  if (level == 2) return {60, 80, 90};
  return {30, 50, 60};
}

}  // namespace

void ExcludeEyesBrowsMouth(Gdiplus::Region* region, const ControlPointSet& cp) {
  // LeftEye, RightEye, LeftBrow, RightBrow and Mouth, in that order.
  for (int first : {control::kLeftEye, control::kRightEye, control::kLeftBrow, control::kRightBrow, control::kMouth}) {
    // Passing a pointer to the first point relies on each group's points lying next to each other
    // in the set.
    std::unique_ptr<Gdiplus::Region> hole(ClosedCurveRegion(&cp[first], control::kGroupPointCount));
    region->Exclude(hole.get());
  }
}

bool FillLayerSpans(Gdiplus::Bitmap* bitmap, COLORREF color, std::initializer_list<AlphaSpans> sets) {
  imaging::BitmapLock lock(bitmap);
  if (!lock.ok()) return false;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  std::vector<BYTE> clear(static_cast<size_t>(w) * 4);
  for (size_t i = 0; i < clear.size(); i += 4) {
    // A COLORREF keeps red in its low byte while the bitmap's bytes run blue, green, red, alpha:
    // 0x00112233 is stored as 11, 22, 33, 0.
    clear[i] = (color >> 16) & 0xFF;
    clear[i + 1] = (color >> 8) & 0xFF;
    clear[i + 2] = color & 0xFF;
  }
  for (int y = 0; y < h; ++y) std::memcpy(lock.bits() + static_cast<size_t>(y) * lock.stride(), clear.data(), clear.size());
  for (const AlphaSpans& set : sets) {
    // Rows are clipped here because the row pointer is computed from y unchecked; columns are
    // limited by the 0 and w given to ForEachRun.
    const int top = std::max(set.spans->Top(), 0), bottom = std::min(set.spans->Bottom(), h);
    for (int y = top; y < bottom; ++y) {
      BYTE* row = lock.bits() + static_cast<size_t>(y) * lock.stride();
      set.spans->ForEachRun(y, 0, w, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) row[x * 4 + 3] = set.alpha;
      });
    }
  }
  return true;
}

// The box holds the extreme coordinates themselves, so a single point gives width and height 0.
// With no points, box is left unwritten.
bool PointBox(const POINT* points, int count, RECT& box) {
  if (count <= 0) return false;
  box = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return true;
}

void BuildFoundationRegion(MakeupLayer& layer, POINT& origin, const ControlPointSet& cp) {
  RECT box;
  PointBox(cp.data(), control::kOutlineCount, box);
  // An outline without width or height gives no layer; the old one stays.
  if (box.right - box.left <= 0 || box.bottom - box.top <= 0) return;

  layer.region.reset(ClosedCurveRegion(cp.data(), control::kOutlineCount));
  ExcludeEyesBrowsMouth(layer.region.get(), cp);

  layer.image.reset();
  const int w = 2 * (box.right - box.left), h = 4 * (box.bottom - box.top);
  layer.image.reset(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  // Centres the outline across the layer and puts two outline heights above it, one below. An
  // outline box of x 100 to 300 and y 200 to 500 gives a 400 by 1200 image at origin (0, -400),
  // with the outline at x 100 to 300, y 600 to 900.
  origin.x = box.left - w / 4;
  origin.y = box.top - h / 2;
  layer.region->Translate(-origin.x, -origin.y);
}

void BuildFoundationLayer(MakeupLayer& layer, POINT origin, const ControlPointSet& cp,
                          const Gdiplus::Region* faceRegion, int level) {
  if (!layer.image) return;
  const int w = static_cast<int>(layer.image->GetWidth()), h = static_cast<int>(layer.image->GetHeight());
  const int ox = origin.x, oy = origin.y;

  POINT anchors[kMakeupAnchorCount];
  ComputeMakeupAnchors(cp.data(), anchors, 0, 0, 1.0);
  // Foundation region (layer coordinates) within the face region; no face region limits nothing.
  const Gdiplus::Rect whole(0, 0, w, h);
  Gdiplus::SpanSet skin = layer.region ? layer.region->GetSpans(whole) : Gdiplus::SpanSet();
  if (faceRegion) {
    // The caller's region is const and in photo coordinates, so a copy is moved.
    std::unique_ptr<Gdiplus::Region> face(faceRegion->Clone());
    face->Translate(-ox, -oy);
    skin = Gdiplus::SpanSet::Combine(skin, face->GetSpans(whole), Gdiplus::CombineModeIntersect);
  }
  Gdiplus::SpanSet groups[2];  // [0] Groups 3-6, [1] Groups 1 and 2
  for (int g = 0; g < 6; ++g) {
    std::unique_ptr<Gdiplus::Region> area(ClosedCurveRegion(&anchors[kAnchorGroups[g][0]], kAnchorGroups[g][1]));
    area->Translate(-ox, -oy);
    Gdiplus::SpanSet& into = groups[g < 2 ? 1 : 0];
    into = Gdiplus::SpanSet::Combine(into, area->GetSpans(whole), Gdiplus::CombineModeUnion);
  }
  // Anchor areas can reach over the eyes, the mouth or the face's edge; intersecting with skin
  // keeps those parts uncovered.
  for (Gdiplus::SpanSet& set : groups) set = Gdiplus::SpanSet::Combine(set, skin, Gdiplus::CombineModeIntersect);
  const CoverageLevel values = LevelValues(level);
  // The order matters: where a cheek overlaps another group, the cheek's alpha is written last and
  // stays, at level 1 120 over 110 over 90.
  FillLayerSpans(layer.image.get(), layer.colors[0],
                 {{&skin, values.base}, {&groups[0], values.middle}, {&groups[1], values.high}});

  Gdiplus::Bitmap* blurred = GaussianBlur(layer.image.get(), 3.0);
  // Without a blurred bitmap the unblurred fill stays in image and sourceImage keeps its earlier
  // content.
  if (!blurred) return;
  layer.image.reset(blurred);
  layer.sourceImage.reset(CloneWholeBitmap(layer.image));
}
