/*
 * Works out lip shapes and the values that go with a template. Build turns two eight-point
 * outlines into regions, and PaintAllowed answers from those regions alone, so Build must run
 * again after an outline moves. In both outlines point 0 is the left corner, 4 the right, 1 to 3
 * the upper edge and 5 to 7 the lower edge coming back.
 */
#include "kalyra/panels/LipOutline.h"

#include <memory>

#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

// x and y steps of the opening's points in 263ths of the mouth width (points 0 and 4 are the
// corners themselves).
constexpr int kInnerSteps[kLipOutlinePoints][2] = {{0, 0},     {77, -12}, {131, 4}, {199, -12},
                                                   {0, 0},     {206, 24}, {131, 31}, {70, 26}};

// The buffer holds five points, so count must not exceed 5.
void AddOpenCurve(Gdiplus::GraphicsPath& path, const POINT* const* points, int count) {
  Gdiplus::Point p[5];
  for (int i = 0; i < count; ++i) p[i] = Gdiplus::Point(points[i]->x, points[i]->y);
  path.AddCurve(p, count);
}

// One lip as a figure: the open curve through the first five points, then through the next five.
std::unique_ptr<Gdiplus::GraphicsPath> LipFigure(const POINT* const first[5], const POINT* const second[5]) {
  // Both curves go into one figure, so GDI+ joins the end of the first to the start of the second
  // with a straight line.
  auto path = std::make_unique<Gdiplus::GraphicsPath>();
  AddOpenCurve(*path, first, 5);
  AddOpenCurve(*path, second, 5);
  return path;
}

// A missing region holds no point, which is what makes PaintAllowed false before Build.
bool Holds(const Gdiplus::Region* r, POINT p) { return r && r->IsVisible(static_cast<INT>(p.x), static_cast<INT>(p.y)); }

}  // namespace

// Both steps scale with the horizontal corner distance alone. With corners (100,200) and
// (363,200), w is 263, so point 1 is (177,188) and point 6 is (231,231).
std::array<POINT, kLipOutlinePoints> DefaultInnerLipOutline(POINT left, POINT right) {
  const long w = right.x - left.x;
  std::array<POINT, kLipOutlinePoints> out{};
  for (int i = 0; i < kLipOutlinePoints; ++i)
    out[i] = POINT{static_cast<LONG>(left.x + w * kInnerSteps[i][0] / 263),
                   static_cast<LONG>(left.y + w * kInnerSteps[i][1] / 263)};
  // The table has zeros for point 4, which would put it on the left corner.
  out[4] = right;
  return out;
}

int LipTemplateStrength(int k) {
  switch (k) {
    case 0:
    case 3:
      return 255;
    case 1:
      return 100;
    case 2:
      return 150;
    default:
      return -1;
  }
}

int LipBlendModeFor(int lastTemplate, int flag) {
  if (flag != 0) return -1;
  switch (lastTemplate) {
    case 0:
      return 3;
    case 1:
      return 0;
    case 2:
      return 2;
    default:
      return -1;
  }
}

int LipRecordSlot(int lipMode, int useInnerOutline) {
  if (lipMode == 1) return 2;
  return useInnerOutline == 1 ? 1 : 0;
}

LipRegions::LipRegions() = default;
LipRegions::~LipRegions() = default;
LipRegions::LipRegions(LipRegions&&) noexcept = default;
LipRegions& LipRegions::operator=(LipRegions&&) noexcept = default;

// Assigning an empty object releases the regions held so far, and Built turns false.
void LipRegions::Free() { *this = LipRegions(); }

bool LipRegions::Build(const std::vector<POINT>& o, const std::vector<POINT>& in, int penWidth) {
  if (o.size() != kLipOutlinePoints || in.size() != kLipOutlinePoints) return false;
  outer.reset(ClosedCurveRegion(o.data(), kLipOutlinePoints));
  hit.reset(ClosedCurveRegion(o.data(), kLipOutlinePoints));
  // Each lip runs out along one edge and back along the other, so its two curves enclose the lip.
  // Listing both edges left to right would make the joining line cross it.
  const POINT* upperOuter[5] = {&o[0], &o[1], &o[2], &o[3], &o[4]};
  const POINT* upperInner[5] = {&in[4], &in[3], &in[2], &in[1], &in[0]};
  const POINT* lowerInner[5] = {&in[4], &in[5], &in[6], &in[7], &in[0]};
  const POINT* lowerOuter[5] = {&o[0], &o[7], &o[6], &o[5], &o[4]};
  const auto up = LipFigure(upperOuter, upperInner);
  const auto down = LipFigure(lowerInner, lowerOuter);
  upper = std::make_unique<Gdiplus::Region>(up.get());
  lower = std::make_unique<Gdiplus::Region>(down.get());
  upperOutline.reset(WidenedPathRegion(*up, static_cast<float>(penWidth)));
  lowerOutline.reset(WidenedPathRegion(*down, static_cast<float>(penWidth)));
  return true;
}

bool LipRegions::PaintAllowed(POINT p, bool useInnerOutline) const {
  if (!useInnerOutline) return Holds(hit.get(), p);
  // Each lip is tested against its own band only, so a point in the upper lip's band still passes
  // if it lies in the lower lip clear of the lower band.
  return (Holds(upper.get(), p) && !Holds(upperOutline.get(), p)) ||
         (Holds(lower.get(), p) && !Holds(lowerOutline.get(), p));
}
